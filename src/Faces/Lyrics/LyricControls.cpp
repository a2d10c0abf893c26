/*
 * Places, hit-tests and paints a centred row of three transport buttons. `hit` and `draw` both
 * take their frames from `buttons`, so what is pressed always matches what is seen. Nothing is
 * kept between calls; the caller passes the same bounds to both.
 */
#include "Faces/Lyrics/LyricControls.h"

#include "Faces/Kit/SoftBlur.h"
#include "Faces/Kit/Symbols.h"

#include <QImage>
#include <QPainter>

namespace LyricControls {

namespace {

constexpr double Width = 56;
constexpr double Height = 52;
constexpr double Spacing = 26;
constexpr double Bottom = 54;

} // namespace

std::array<QRectF, 3> buttons(const QRectF &bounds)
{
    // In bounds 1000 by 600 from the origin the row is 220 wide, so the frames start at x = 390,
    // 472 and 554, with their top at 494. Bounds narrower than 220 are not handled specially: the
    // row runs over both sides.
    const double row = 3 * Width + 2 * Spacing;
    const double left = bounds.center().x() - row / 2;
    const double top = bounds.bottom() - Bottom - Height;
    std::array<QRectF, 3> frames;
    for (int i = 0; i < 3; ++i)
        frames[i] = QRectF(left + i * (Width + Spacing), top, Width, Height);
    return frames;
}

std::optional<NowPlayingCommand> hit(const QRectF &bounds, const QPointF &point)
{
    const std::array<QRectF, 3> frames = buttons(bounds);
    // Must stay in the order of the frames, as must the symbols in `draw`.
    const std::array<NowPlayingCommand, 3> commands{NowPlayingCommand::Previous,
                                                    NowPlayingCommand::TogglePlayPause,
                                                    NowPlayingCommand::Next};
    for (int i = 0; i < 3; ++i) {
        // The whole frame counts, not just the smaller symbol in it; the gaps between frames give
        // no command.
        if (frames[i].contains(point))
            return commands[i];
    }
    return std::nullopt;
}

void draw(QPainter &painter, const QRectF &bounds, bool playing, const QColor &ink)
{
    const std::array<QRectF, 3> frames = buttons(bounds);
    const std::array<QString, 3> symbols{QStringLiteral("backward.fill"),
                                         playing ? QStringLiteral("pause.fill")
                                                 : QStringLiteral("play.fill"),
                                         QStringLiteral("forward.fill")};
    const std::array<double, 3> sizes{24, 34, 24};
    const auto drawRow = [&](QPainter &p, const QColor &colour, QPointF offset) {
        for (int i = 0; i < 3; ++i) {
            const QPointF centre = frames[i].center() + offset;
            const double s = sizes[i];
            Symbols::draw(p,
                          QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s),
                          symbols[i],
                          colour);
        }
    };
    // A soft shadow under the row: black at 0.45, 10 wide, 3 down.
    const QRectF area = QRectF(frames[0].topLeft(), frames[2].bottomRight())
                            .adjusted(-20, -20, 20, 20);
    QImage shadow(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        // Lets `drawRow` use the same coordinates here as on the real painter.
        p.translate(-area.topLeft());
        drawRow(p, QColor::fromRgbF(0, 0, 0, 0.45f), QPointF(0, 3));
    }
    // Blurred only after the inner painter has ended with its block; the margin of 20 leaves room
    // to spread.
    SoftBlur::apply(shadow, 10);
    painter.drawImage(area.topLeft(), shadow);
    drawRow(painter, ink, QPointF());
}

} // namespace LyricControls
