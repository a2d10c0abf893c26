/*
 * Tells the time as a grid of words in which the current ones are lit and glowing, with four dots
 * for the minutes in between. Painting starts with layout, which never looks at the time, so cells
 * stay put while the lit words change. The words lit at the moment are matched to the cells by id,
 * and glow and words go into m_layer as one picture, while the dots are painted straight onto the
 * face. cellFont serves both measuring and drawing, so text and cell rectangles agree.
 */
#include "Faces/Clocks/WordClockFace.h"

#include "Core/Clocks/ClockOptions.h"
#include "Core/Clocks/WordClock.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/SoftBlur.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <cmath>

namespace {

// Gaps, tracking and glow are multiples of a size, not pixels: RowGap and GlowRadius of the
// layout's unit, CellGap and Tracking of the font size after shrinking. GlowScale is the glow
// image's share of the device pixels.
constexpr qreal RowGap = 0.55;
constexpr qreal CellGap = 0.8;
constexpr qreal Tracking = 0.22;
constexpr qreal GlowRadius = 0.35;
constexpr qreal GlowScale = 0.25;

} // namespace

WordClockFace::WordClockFace(ClockFont font)
    : m_font(font)
{
    Fonts::registerAll();
}

bool WordClockFace::readSettings(const Defaults &defaults)
{
    return setFont(ClockOptions::read(defaults).font);
}

bool WordClockFace::setFont(ClockFont font)
{
    if (m_font == font)
        return false;
    m_font = font;
    return true;
}

qreal WordClockFace::unit(const QSizeF &size, qreal typeScale)
{
    // The tighter side decides: 1000 by 500 at type scale 1 gives min(50, 27) = 27.
    return typeScale * qMin(0.05 * size.width(), 0.054 * size.height());
}

QSet<QString> WordClockFace::litWords(const Environment &env) const
{
    const QTime time = env.moment().time();
    return time.isValid() ? WordClock::lit(time.hour(), time.minute()) : QSet<QString>();
}

int WordClockFace::dotsOn(const Environment &env)
{
    const QTime time = env.moment().time();
    // What is left past a multiple of five, 0 to 4: at 10:23 three dots are on, at 10:25 none.
    return time.isValid() ? time.minute() % 5 : 0;
}

QFont WordClockFace::cellFont(qreal size, bool lit) const
{
    QFont font = clockFont(m_font,
                           ClockTextRole::Detail,
                           size,
                           lit ? QFont::ExtraBold : QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, Tracking * size);
    return font;
}

WordClockFace::Layout WordClockFace::layout(const QRectF &bounds, qreal typeScale) const
{
    Layout result;
    const qreal u = unit(bounds.size(), typeScale);
    result.unit = u;
    const qreal room = bounds.width() * 0.92;
    // Every row is measured in its heavier weight, so lighting a word never
    // moves its neighbours.
    const auto rowWidth = [&](const QList<WordClock::Entry> &row, qreal size) {
        const QFontMetricsF metrics(cellFont(size, true));
        qreal width = CellGap * size * (row.size() - 1);
        for (const WordClock::Entry &cell : row)
            width += metrics.horizontalAdvance(cell.word);
        return width;
    };
    qreal widest = 0;
    for (const auto &row : WordClock::rows())
        widest = qMax(widest, rowWidth(row, u));
    const int rowCount = int(WordClock::rows().size());
    const qreal dotSide = 0.25 * u;
    // The loop below steps one RowGap after every row, the last included, so rowCount gaps are
    // counted rather than one fewer. None of this shrinks with the scale.
    const qreal gaps = rowCount * RowGap * u + 0.3 * u + dotSide;
    // The stack also keeps inside the height, which a tall line box can
    // pass at the largest type.
    const qreal fullLines = rowCount * QFontMetricsF(cellFont(u, true)).height();
    // Solves rows * scale + gaps = 96 % of the height for the scale; the gaps come off first
    // because they keep their size.
    const qreal heightScale = (bounds.height() * 0.96 - gaps) / fullLines;
    // The stricter of the two limits wins, but the text is never set above the unit nor below half
    // of it.
    result.scale = qBound<qreal>(0.5, qMin(room / widest, heightScale), 1.0);
    const qreal size = u * result.scale;
    const QFontMetricsF metrics(cellFont(size, true));
    const qreal lineHeight = metrics.height();
    const qreal height = rowCount * lineHeight + gaps;
    qreal y = bounds.center().y() - height / 2;
    for (const auto &row : WordClock::rows()) {
        const qreal width = qMin(room, rowWidth(row, size));
        qreal x = bounds.center().x() - width / 2;
        QList<Cell> cells;
        for (const WordClock::Entry &entry : row) {
            const qreal w = metrics.horizontalAdvance(entry.word);
            cells.append({entry.id, entry.word, QRectF(x, y, w, lineHeight)});
            x += w + CellGap * size;
        }
        result.rows.append(cells);
        y += lineHeight + RowGap * u;
    }
    y += 0.3 * u;
    // Four dots of 0.25 u and three gaps of 0.5 u make 2.5 u, centred under the grid.
    const qreal dotsWidth = 4 * dotSide + 3 * 0.5 * u;
    for (int i = 0; i < 4; ++i) {
        result.dots.append(QRectF(bounds.center().x() - dotsWidth / 2 + i * (dotSide + 0.5 * u),
                                  y,
                                  dotSide,
                                  dotSide));
    }
    // Three blur radii are left around the grid for the glow to fade out in, then the area is cut
    // to the bounds.
    const qreal glow = 3 * GlowRadius * u;
    result.area = QRectF(bounds.center().x() - room / 2 - glow,
                         bounds.center().y() - height / 2 - glow,
                         room + 2 * glow,
                         height + 2 * glow)
                      .intersected(bounds);
    return result;
}

QString WordClockFace::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    if (!moment.isValid())
        return {};
    QStringList words = WordClock::sentence(moment.time().hour(), moment.time().minute())
                            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString &word : words)
        word = word.left(1).toUpper() + word.mid(1).toLower();
    return words.join(QLatin1Char(' '));
}

void WordClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    if (!env.moment().isValid() || bounds.isEmpty())
        return;
    const Layout shape = layout(bounds, env.faceTypeScale);
    const QSet<QString> lit = litWords(env);
    const Theme &theme = env.theme;
    const QColor litColour = colour(theme.primary);
    const QColor unlitColour = colour(theme.primary, theme.isLight() ? 0.13 : 0.10);
    const QColor glowColour = colour(theme.accent, theme.isNight ? 0.4 : 0.8);

    // The grid changes once a minute: it is kept as one image.
    QList<QRgb> key{litColour.rgba(), unlitColour.rgba(), glowColour.rgba(), QRgb(m_font)};
    // One flag per cell in row order joins the colours and the font, so the key changes when a
    // different word lights but not when only the dots do.
    for (const auto &row : shape.rows) {
        for (const Cell &cell : row)
            key.append(lit.contains(cell.id) ? 1 : 0);
    }
    const QPointF origin = shape.area.topLeft();
    const qreal size = shape.unit * shape.scale;
    m_layer.draw(painter, shape.area, 0, key, shape.unit, [&](QPainter &layer, const QSizeF &area) {
        // The glow: the lit words blurred small, under the words.
        const qreal ratio = layer.device() ? layer.device()->devicePixelRatioF() : 1.0;
        // At least one pixel each way, since a QImage without size is null and cannot be painted
        // on.
        const QSize small(qMax(1, int(area.width() * ratio * GlowScale)),
                          qMax(1, int(area.height() * ratio * GlowScale)));
        QImage glow(small, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels.
        glow.fill(Qt::transparent);
        {
            // The inner block ends this painter before the blur works on the image's pixels.
            QPainter g(&glow);
            g.setRenderHint(QPainter::TextAntialiasing);
            g.scale(small.width() / area.width(), small.height() / area.height());
            // Cells are in face coordinates: the origin is taken off first, then the scale brings
            // them down to the small image.
            g.translate(-origin);
            g.setPen(glowColour);
            g.setFont(cellFont(size, true));
            for (const auto &row : shape.rows) {
                for (const Cell &cell : row) {
                    if (lit.contains(cell.id))
                        g.drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter, cell.word);
                }
            }
        }
        // The radius in the small image's pixels: a unit of 40 at ratio 2 gives 0.35 * 40 * 2 *
        // 0.25 = 7.
        SoftBlur::apply(glow, GlowRadius * shape.unit * ratio * GlowScale);
        layer.save();
        layer.setRenderHint(QPainter::SmoothPixmapTransform);
        layer.drawImage(QRectF(QPointF(), area), glow);
        layer.restore();

        layer.translate(-origin);
        for (const auto &row : shape.rows) {
            for (const Cell &cell : row) {
                const bool on = lit.contains(cell.id);
                layer.setFont(cellFont(size, on));
                layer.setPen(on ? litColour : unlitColour);
                layer.drawText(cell.rect, Qt::AlignLeft | Qt::AlignVCenter, cell.word);
            }
        }
    });

    // The dots are not part of the key, so they are drawn afresh on each paint.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int on = dotsOn(env);
    for (int i = 0; i < shape.dots.size(); ++i) {
        painter.setBrush(colour(theme.primary, i < on ? 0.9 : 0.12));
        painter.drawEllipse(shape.dots[i]);
    }
    painter.restore();
}

Redraw WordClockFace::nextRedraw(const Environment &) const
{
    return Redraw::NextMinute;
}
