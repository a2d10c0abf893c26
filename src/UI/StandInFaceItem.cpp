/*
 * Paints a plain face: a background, a title near the top and, if the state asks for it, a digital
 * time in the centre. The time is laid out in cells, with the same width for every digit, so it
 * does not shift as it counts and timeRect() can give its area without knowing the time. Digits
 * and colons are drawn from cached images, which glyph() makes on first use. nextRedraw() follows
 * the same state, so the face is repainted no more often than its text changes.
 */
#include "UI/StandInFaceItem.h"

#include "Faces/Environment.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

const QString s_digits = QStringLiteral("0123456789");

// Digits all get the width of the widest digit in the font, so a 1 takes as much room as an 8.
// Other characters, such as the colon, keep their own width.
qreal cellWidth(const QFontMetricsF &metrics, QChar character)
{
    if (!character.isDigit())
        return metrics.horizontalAdvance(character);
    qreal widest = 0;
    for (const QChar digit : s_digits)
        widest = qMax(widest, metrics.horizontalAdvance(digit));
    return widest;
}

qreal lineWidth(const QFontMetricsF &metrics, const QString &text)
{
    qreal width = 0;
    for (const QChar character : text)
        width += cellWidth(metrics, character);
    return width;
}

} // namespace

// Returns true only when the state differs, which lets the caller skip a repaint for an equal one.
bool StandInFaceItem::setState(const State &state)
{
    if (m_state == state)
        return false;
    m_state = state;
    return true;
}

void StandInFaceItem::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    painter.fillRect(bounds, env.theme.background.toColor());
    drawTitle(painter, bounds, env);
    if (m_state.showsTime)
        drawTime(painter, bounds, env);
    painter.restore();
}

void StandInFaceItem::drawTitle(QPainter &painter,
                                const QRectF &bounds,
                                const Environment &env) const
{
    painter.save();
    // Sizes follow the shorter side. For bounds of 1000 by 600 the unit is 600, which gives a 36
    // pixel font in a band that starts 60 below the top and is 60 high.
    const qreal unit = qMin(bounds.width(), bounds.height());
    QFont font = painter.font();
    font.setPixelSize(qMax(1, int(unit * 0.06)));
    painter.setFont(font);
    painter.setPen(env.theme.secondary.toColor());
    const QRectF line(bounds.left(), bounds.top() + unit * 0.1, bounds.width(), unit * 0.1);
    painter.drawText(line, Qt::AlignCenter | Qt::TextDontClip, m_state.title);
    painter.restore();
}

QFont StandInFaceItem::timeFont(const QRectF &bounds) const
{
    const qreal unit = qMin(bounds.width(), bounds.height());
    QFont font;
    // The longer text with seconds gets a smaller font: a unit of 600 gives 132 pixels with
    // seconds and 180 without. The minimum of 1 covers tiny or empty bounds, since QFont does not
    // accept a pixel size of zero.
    font.setPixelSize(qMax(1, int(unit * (m_state.seconds ? 0.22 : 0.3))));
    return font;
}

static QString timeText(const QDateTime &moment, bool seconds)
{
    return moment.time().toString(seconds ? QStringLiteral("HH:mm:ss") : QStringLiteral("HH:mm"));
}

// Measures zeros in place of the real time, which is enough because digits share one cell width.
// It must use the same font and centring as drawTime(), or the two would drift apart. Without a
// time the rectangle is null.
QRectF StandInFaceItem::timeRect(const QRectF &bounds) const
{
    if (!m_state.showsTime)
        return {};
    const QFontMetricsF metrics(timeFont(bounds));
    const QSizeF size(lineWidth(metrics,
                                m_state.seconds ? QStringLiteral("00:00:00")
                                                : QStringLiteral("00:00")),
                      metrics.height());
    QRectF rect(QPointF(), size);
    rect.moveCenter(bounds.center());
    // Glyph images are up to 1.5 pixels wider than their cell on either side, so the margin of 2
    // takes in those edges as well.
    return rect.adjusted(-2, -2, 2, 2);
}

void StandInFaceItem::drawTime(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QFont font = timeFont(bounds);
    const QFontMetricsF metrics(font);
    const QColor ink = env.theme.primary.toColor();
    const QString text = timeText(env.moment(), m_state.seconds);
    QRectF line(QPointF(), QSizeF(lineWidth(metrics, text), metrics.height()));
    line.moveCenter(bounds.center());
    qreal x = line.left();
    for (const QChar character : text) {
        const qreal cell = cellWidth(metrics, character);
        // The reference points into the cache, which the next glyph() call may clear or add to, so
        // the image is drawn before moving on.
        const QImage &image = glyph(character, font, ink);
        const qreal ratio = image.devicePixelRatio();
        // Centres the image in its cell, so a narrow digit sits in the middle of the common width.
        const QPointF at(x + (cell - image.width() / ratio) / 2, line.top());
        painter.drawImage(at, image);
        x += cell;
    }
}

// Looks the character up in the cache and renders it on a miss. The key joins pixel size and
// colour, as in 180#ffffffff, and a change in either empties the whole cache, so images for only
// one size and colour are held at a time.
const QImage &StandInFaceItem::glyph(QChar character, const QFont &font, const QColor &ink) const
{
    const QString key = QString::number(font.pixelSize()) + ink.name(QColor::HexArgb);
    if (key != m_glyphsKey) {
        m_glyphs.clear();
        m_glyphsKey = key;
    }
    auto found = m_glyphs.find(character);
    if (found != m_glyphs.end())
        return *found;
    const QFontMetricsF metrics(font);
    // The extra 2 pixels leave one free column on each side for strokes that reach past the
    // advance width, which is why the text is drawn from x = 1.
    const QSize size(qCeil(metrics.horizontalAdvance(character)) + 2, qCeil(metrics.height()));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(QPointF(1, metrics.ascent()), QString(character));
    // Ended before the image goes into the cache, because QImage makes a deep copy of an image
    // that is still being painted on.
    painter.end();
    return *m_glyphs.insert(character, image);
}

// Matches the formats in timeText(): a time with seconds changes each second, one without changes
// each minute, and a title alone needs no timed repaint.
Redraw StandInFaceItem::nextRedraw(const Environment &) const
{
    if (!m_state.showsTime)
        return Redraw::Never;
    return m_state.seconds ? Redraw::NextSecond : Redraw::NextMinute;
}
