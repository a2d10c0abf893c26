/*
 * Draws the time as a board of round dots with a glow around the lit ones, and the date as a line
 * of text below. The text decides the number of columns, the columns and the face size decide the
 * dot pitch, and the pitch sizes everything else. Dots and glow are rendered into one image, which
 * painting copies until its key changes; the date is drawn separately on top of that. A tick
 * redraws the board alone as long as its column count and the date stay the same.
 */
#include "Faces/Clocks/DotMatrixClockFace.h"

#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/SoftBlur.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Seven font rows plus a border of two at top and bottom make 11.
constexpr int Rows = 7 + 2 * DotMatrixClockFace::Border;
// A dot's diameter as a share of its cell. The 0.12 offset in renderBoard is half of what remains,
// so the two must change together to keep dots centred.
constexpr qreal DotShare = 0.76;
// Measured in dot pitches.
constexpr qreal GlowRadius = 0.35;
// The glow is blurred at a quarter of the board's resolution.
constexpr qreal GlowScale = 0.25;

} // namespace

DotMatrixClockFace::DotMatrixClockFace(const ClockOptions &options)
    : OptionsClockLook(options)
{}

// The type scale acts on the second limit only, and the first caps it. For 330 by 220 and 29 board
// columns, n is 33: the cap is min(12, 9.2) = 9.2 and the normal pitch min(10, 8.8) = 8.8. A type
// scale of 1.2 asks for 10.56 and gets 9.2.
qreal DotMatrixClockFace::pitch(const QSizeF &size, qreal typeScale, int boardColumns)
{
    const qreal n = boardColumns + 2 * Border;
    const qreal w = size.width();
    const qreal h = size.height();
    return qMin(qMin(0.6 * h / Rows, 0.92 * w / n), typeScale * qMin(0.5 * h / Rows, 0.88 * w / n));
}

ClockTimeline DotMatrixClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::clockTimeline(options().seconds && env.isCurrentFace);
}

QString DotMatrixClockFace::text(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return {};
    return reading(entry, options().hours).text(options().seconds);
}

QString DotMatrixClockFace::date(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    const QLocale locale;
    return entry.isValid() ? locale.toUpper(ClockTimeline::longDate(entry.date(), locale))
                           : QString();
}

DotMatrixClockFace::Layout DotMatrixClockFace::layout(const QRectF &bounds,
                                                      qreal typeScale,
                                                      const QString &text,
                                                      const QString &date) const
{
    Layout result;
    const int board = int(DotFont::columns(text).size());
    result.columns = board + 2 * Border;
    const qreal p = pitch(bounds.size(), typeScale, board);
    result.pitch = p;
    QFont font = ClockLook::font(Fonts::Mono, 0.9 * p, QFont::DemiBold, 0.2 * p);
    result.date = ClockTextLine::fit(font, date, bounds.width() * 0.96, 0.5);
    // The board, a gap of 1.2 pitches and the date are centred together as one stack.
    const qreal height = Rows * p + 1.2 * p + result.date.height();
    const qreal top = bounds.center().y() - height / 2;
    const qreal width = result.columns * p;
    // Whole pixels keep the cached board a plain copy.
    result.canvas = QRectF(std::round(bounds.center().x() - width / 2),
                           std::round(top),
                           width,
                           Rows * p);
    result.dateBaseline = QPointF(bounds.center().x() - result.date.width / 2,
                                  top + Rows * p + 1.2 * p + result.date.ascent);
    return result;
}

// Columns and rows count from the canvas corner, border included: at pitch 10 the first font dot,
// cell (2, 2), has its centre at (25, 25).
QPointF DotMatrixClockFace::dotCentre(const QRectF &canvas, qreal pitch, int column, int row)
{
    return canvas.topLeft() + QPointF((column + 0.5) * pitch, (row + 0.5) * pitch);
}

void DotMatrixClockFace::renderBoard(const BoardKey &key) const
{
    const QList<DotFont::Column> board = DotFont::columns(key.text);
    const int columns = int(board.size()) + 2 * Border;
    const qreal p = key.pitch;
    const QSize pixels(qMax(1, int(std::ceil(columns * p * key.pixelRatio))),
                       qMax(1, int(std::ceil(Rows * p * key.pixelRatio))));
    QPainterPath unlit;
    QPainterPath lit;
    const qreal d = DotShare * p;
    for (int x = 0; x < columns; ++x) {
        for (int y = 0; y < Rows; ++y) {
            const int bx = x - Border;
            const int by = y - Border;
            // Border cells lie outside the font's columns and rows, so the range tests must come
            // before the lookup; those cells become unlit dots.
            const bool on = bx >= 0 && bx < board.size() && by >= 0 && by < 7 && board[bx][by];
            (on ? lit : unlit).addEllipse(QRectF(x * p + 0.12 * p, y * p + 0.12 * p, d, d));
        }
    }
    const QColor litColour = key.lit.toColor();

    // The glow: the lit dots blurred, small, then scaled up.
    const QSize small(qMax(1, int(std::ceil(pixels.width() * GlowScale))),
                      qMax(1, int(std::ceil(pixels.height() * GlowScale))));
    QImage glow(small, QImage::Format_ARGB32_Premultiplied);
    glow.fill(Qt::transparent);
    {
        QPainter painter(&glow);
        painter.setRenderHint(QPainter::Antialiasing);
        // The paths are in logical units, so this scale takes them straight to the small image's
        // pixels: 0.5 at pixel ratio 2.
        painter.scale(key.pixelRatio * GlowScale, key.pixelRatio * GlowScale);
        painter.fillPath(lit, litColour);
    }
    // The radius is converted to the small image's pixels as well: pitch 8 at ratio 2 gives 0.35 *
    // 8 * 2 * 0.25 = 1.4. The block above ends its painter before the blur touches the pixels.
    SoftBlur::apply(glow, GlowRadius * p * key.pixelRatio * GlowScale);

    m_board = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_board.setDevicePixelRatio(key.pixelRatio);
    m_board.fill(Qt::transparent);
    QPainter painter(&m_board);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The order matters: the glow falls over the unlit dots, and the lit dots go on last so they
    // stay crisp.
    painter.fillPath(unlit, ClockLook::colour(key.unlit, key.light ? 0.07 : 0.06));
    painter.setOpacity(key.night ? 0.4 : 0.7);
    painter.drawImage(QRectF(0, 0, columns * p, Rows * p), glow);
    painter.setOpacity(1);
    painter.fillPath(lit, litColour);
    painter.end();
    m_key = key;
}

void DotMatrixClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QString shown = text(env);
    if (shown.isEmpty() || bounds.isEmpty())
        return;
    const Layout shape = layout(bounds, env.faceTypeScale, shown, date(env));
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Everything renderBoard reads comes from this key, so a new input to the board needs a field
    // here or the old image would be kept. At night the lit dots take the primary colour instead
    // of the accent.
    const BoardKey key{shown,
                       shape.pitch,
                       ratio,
                       env.theme.primary,
                       env.theme.isNight ? env.theme.primary : env.theme.accent,
                       env.theme.isLight(),
                       env.theme.isNight};
    if (!(key == m_key) || m_board.isNull())
        renderBoard(key);
    painter.drawImage(shape.canvas.topLeft(), m_board);
    m_date.draw(painter, shape.dateBaseline, shape.date, colour(env.theme.secondary));
}

Redraw DotMatrixClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF DotMatrixClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (line.period != ClockTimeline::Period::Second || !entry.isValid())
        return bounds;
    Environment later = env;
    later.now = entry.addSecs(1);
    // A new width or date moves everything.
    if (DotFont::columns(text(env)).size() != DotFont::columns(text(later)).size()
        || date(env) != date(later))
        return bounds;
    // The image is rounded up to whole device pixels and can reach slightly past the canvas, which
    // the extra pixel on each side covers.
    return layout(bounds, env.faceTypeScale, text(env), date(env))
        .canvas.adjusted(-1, -1, 1, 1)
        .intersected(bounds);
}
