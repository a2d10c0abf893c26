/*
 * Draws an analogue dial with ticks, four numerals, an optional text and three hands, centred in a
 * given rectangle. Every measure is a fraction of the radius, and one polar helper turns angles
 * into points for ticks, numerals and hands alike. Later parts cover earlier ones, so the drawing
 * order matters.
 */
#include "Faces/Widgets/Time/WidgetDial.h"

#include "Core/Look/Theme.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

// Angles run clockwise from twelve o'clock: taking off 90 makes 0 point up, and 90 gives a point
// straight to the right. A negative distance lands on the opposite side, which the hands use for
// their tails.
QPointF at(const QPointF &centre, double degrees, qreal distance)
{
    const double theta = (degrees - 90) * std::numbers::pi / 180;
    return {centre.x() + distance * std::cos(theta), centre.y() + distance * std::sin(theta)};
}

void stroke(QPainter &painter, const QColor &colour, qreal width)
{
    QPen pen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.setPen(pen);
}

} // namespace

QRectF WidgetDial::square(const QRectF &rect)
{
    const qreal side = std::max<qreal>(0, std::min(rect.width(), rect.height()));
    return {rect.center().x() - side / 2, rect.center().y() - side / 2, side, side};
}

void WidgetDial::paint(QPainter &painter, const QRectF &rect, const Theme &theme) const
{
    const QRectF box = square(rect);
    const qreal r = box.width() / 2;
    // Checked before the painter's state is saved, so the early return leaves no unmatched save.
    if (r < 1 || !date.isValid())
        return;
    const QPointF c = box.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Minute ticks first, then hour ticks, one pen change each.
    stroke(painter, TimeText::withAlpha(theme.secondary, 0.55), 0.012 * r);
    for (int i = 0; i < 60; ++i) {
        if (i % 5 != 0)
            painter.drawLine(at(c, 6 * i, 0.93 * r), at(c, 6 * i, 0.98 * r));
    }
    stroke(painter, TimeText::withAlpha(theme.primary, 0.85), 0.028 * r);
    // Starts at 5 and skips multiples of 15, leaving the quarter hours free for the numerals.
    for (int i = 5; i < 60; i += 5) {
        if (i % 15 != 0)
            painter.drawLine(at(c, 6 * i, 0.86 * r), at(c, 6 * i, 0.98 * r));
    }
    painter.setFont(TimeText::rounded(0.26 * r, QFont::DemiBold));
    painter.setPen(theme.primary.toColor());
    // Half the side of the box each numeral is centred in.
    const qreal box26 = 0.4 * r;
    for (const auto &[number, angle] : {std::pair{12, 0}, {3, 90}, {6, 180}, {9, 270}}) {
        const QPointF p = at(c, angle, 0.8 * r);
        painter.drawText(QRectF(p.x() - box26, p.y() - box26, 2 * box26, 2 * box26),
                         Qt::AlignCenter,
                         QString::number(number));
    }
    if (!complication.isEmpty()) {
        painter.setFont(TimeText::rounded(0.15 * r, QFont::Bold));
        painter.setPen(theme.accent.toColor());
        const QPointF p(c.x(), c.y() + 0.4 * r);
        painter.drawText(QRectF(p.x() - r, p.y() - 0.15 * r, 2 * r, 0.3 * r),
                         Qt::AlignCenter | Qt::TextDontClip,
                         complication);
    }
    const AnalogClockFace::HandAngles hands = AnalogClockFace::handAngles(date, false, zone);
    // Tail, tip and width are fractions of the radius: at a radius of 100 the second hand runs
    // from 16 behind the centre to 86 ahead.
    const struct
    {
        double angle;
        qreal tail;
        qreal tip;
        qreal width;
        QColor colour;
    } drawn[] = {
        {hands.hour, -0.08, 0.5, 0.065, theme.primary.toColor()},
        {hands.minute, -0.08, 0.8, 0.045, theme.primary.toColor()},
        {hands.second, -0.16, 0.86, 0.016, theme.accent.toColor()},
    };
    for (const auto &hand : drawn) {
        stroke(painter, hand.colour, hand.width * r);
        painter.drawLine(at(c, hand.angle, hand.tail * r), at(c, hand.angle, hand.tip * r));
    }
    // The hub comes last to cover the crossing hands; without clearing the pen it would be
    // outlined with the second hand's stroke.
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.accent.toColor());
    painter.drawEllipse(c, 0.045 * r, 0.045 * r);
    painter.restore();
}
