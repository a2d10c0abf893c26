/*
 * Draws an analog dial whose ticks and numerals follow the edges of a rectangle instead of a
 * circle, with hands turning around the centre. The still part goes through a cached layer, and
 * the hands are drawn over it on every paint from the angles of the current timeline entry. Tick,
 * numeral and hand sizes are fractions of half the shorter side. Since only the hands move, a
 * redraw is limited to the square around their circle.
 */
#include "Faces/Clocks/EdgeClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QPainter>
#include <QTimeZone>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Distances along the hand's direction and its pen width, as fractions of the radius R. A negative
// tail starts behind the centre: with R = 100 the minute hand runs from -8 to 82 and is 4.2 wide.
struct Hand
{
    qreal tail;
    qreal length;
    qreal width;
};

constexpr Hand HourHand{-0.08, 0.5, 0.06};
constexpr Hand MinuteHand{-0.08, 0.82, 0.042};
constexpr Hand SecondHand{-0.16, 0.9, 0.012};

QPen roundPen(const QColor &c, qreal width)
{
    QPen pen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

// Uses only the size, the primary colour and the type scale, the same inputs that paint hands to
// the layer for its key.
void drawStill(QPainter &painter, const QSizeF &size, const Theme &theme, qreal typeScale)
{
    const QPointF c(size.width() / 2, size.height() / 2);
    const qreal R = qMin(size.width(), size.height()) / 2;
    for (int i = 0; i < 60; ++i) {
        // The four quarter positions are left free for the numerals.
        if (i % 15 == 0)
            continue;
        const qreal a = 6.0 * i;
        const bool five = i % 5 == 0;
        // Each tick ends a fixed distance inside the edge along its own angle. On 200 by 100, R is
        // 50 and the edge at 30 degrees is 57.7 away, so that five-minute tick runs from 37.7 to
        // 54.7.
        const qreal outer = EdgeClockFace::edgeDistance(size.width(), size.height(), a) - 0.06 * R;
        const qreal inner = outer - (five ? 0.34 : 0.2) * R;
        painter.setPen(roundPen(ClockLook::colour(theme.primary, five ? 0.9 : 0.45),
                                (five ? 0.028 : 0.012) * R));
        painter.drawLine(ClockLook::polar(c, a, inner), ClockLook::polar(c, a, outer));
    }
    QFont font = ClockLook::font(Fonts::Standard, typeScale * 0.34 * R, QFont::ExtraBold);
    font.setStretch(QFont::Expanded);
    painter.setFont(font);
    painter.setPen(ClockLook::colour(theme.primary));
    const std::pair<int, qreal> numerals[] = {{12, 0}, {3, 90}, {6, 180}, {9, 270}};
    for (const auto &[n, a] : numerals) {
        const QPointF at = ClockLook::polar(c,
                                            a,
                                            EdgeClockFace::edgeDistance(size.width(),
                                                                        size.height(),
                                                                        a)
                                                - 0.44 * R);
        // The box serves only to centre the text on its point.
        painter.drawText(QRectF(at.x() - R, at.y() - R, 2 * R, 2 * R),
                         Qt::AlignCenter,
                         QString::number(n));
    }
}

} // namespace

EdgeClockFace::EdgeClockFace(bool sweep)
    : m_sweep(sweep)
{
    Fonts::registerAll();
}

bool EdgeClockFace::readSettings(const Defaults &defaults)
{
    return setSweep(defaults.boolValue(SettingKey::analogSweep));
}

bool EdgeClockFace::setSweep(bool sweep)
{
    if (m_sweep == sweep)
        return false;
    m_sweep = sweep;
    return true;
}

// Distance from the centre of a rectangle to its edge, with the angle in degrees clockwise from
// the top. The nearer of the vertical and horizontal sides wins: 300 by 200 gives 100 at 0
// degrees, 150 at 90 and about 141 at 45. A direction parallel to a pair of sides never meets
// them, so that division is skipped.
qreal EdgeClockFace::edgeDistance(qreal width, qreal height, qreal angle)
{
    const qreal theta = (angle - 90) * std::numbers::pi / 180;
    const qreal c = std::abs(std::cos(theta));
    const qreal s = std::abs(std::sin(theta));
    qreal result = std::numeric_limits<qreal>::infinity();
    if (c > 1e-9)
        result = qMin(result, width / 2 / c);
    if (s > 1e-9)
        result = qMin(result, height / 2 / s);
    return result;
}

ClockTimeline EdgeClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::handsTimeline(m_sweep, env.isCurrentFace);
}

void EdgeClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid() || bounds.isEmpty())
        return;
    const Theme &theme = env.theme;
    const qreal typeScale = env.faceTypeScale;
    // The bleed is 0, so drawStill has to keep inside the bounds. Another colour or setting used
    // there must be added to these arguments, or the cached image won't follow it.
    m_layer.draw(painter,
                 bounds,
                 0,
                 {theme.primary.toColor().rgb()},
                 typeScale,
                 [&](QPainter &layer, const QSizeF &size) {
                     drawStill(layer, size, theme, typeScale);
                 });

    const AnalogClockFace::HandAngles angles = AnalogClockFace::handAngles(entry,
                                                                           m_sweep,
                                                                           entry.timeZone());
    const QPointF c = bounds.center();
    const qreal R = qMin(bounds.width(), bounds.height()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto hand = [&](qreal angle, const Hand &h, const QColor &colour) {
        painter.setPen(roundPen(colour, h.width * R));
        painter.drawLine(polar(c, angle, h.tail * R), polar(c, angle, h.length * R));
    };
    // Later hands cover earlier ones, and the accent disc goes on last to hide where they cross.
    hand(angles.hour, HourHand, colour(theme.primary));
    hand(angles.minute, MinuteHand, colour(theme.primary));
    hand(angles.second, SecondHand, colour(theme.accent));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(theme.accent));
    painter.drawEllipse(c, 0.04 * R, 0.04 * R);
    painter.restore();
}

Redraw EdgeClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF EdgeClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    Q_UNUSED(env);
    // The hands turn inside a circle about the centre; the border stays.
    const qreal R = qMin(bounds.width(), bounds.height()) / 2;
    // The second hand reaches farthest: 0.9 plus half its width for the round cap is 0.906, just
    // inside 0.92. A longer or thicker hand needs a larger reach here, or it leaves traces behind.
    const qreal reach = 0.92 * R;
    return QRectF(bounds.center() - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach))
        .intersected(bounds);
}
