/*
 * Draws a round dial of ticks and three hands with a date line beneath, and works out how little
 * of it must be repainted as time passes. Painting takes one entry from the timeline, looks up the
 * day's geometry, then draws ticks, hands and date in that order. The dirty methods rebuild the
 * same geometry and angles from the same entry, so a change to what is painted must be matched
 * there. The const methods share two caches: the layout, keyed by bounds, type scale and day, and
 * an image of the ticks with the hour hand beneath the other two.
 */
#include "Faces/Clocks/AnalogClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace {

// Both are shares of the dial's side, while the strokes below are shares of its radius.
constexpr qreal StackSpacing = 0.06;
constexpr qreal DateSize = 0.07;

// A stroke of the dial: a radial line from one distance to another.
struct Stroke
{
    // All three are shares of the dial's radius, with distances counted from the centre. A
    // negative start lies behind the centre and gives a hand its tail.
    qreal width;
    qreal from;
    qreal to;
};

// The round cap adds half the width at each end, so an hour tick reaches 0.97 + 0.0125 = 0.9825 of
// the radius and is not clipped by the edge of the ticks image.
constexpr Stroke HourTick{0.025, 0.86, 0.97};
constexpr Stroke MinuteTick{0.008, 0.92, 0.97};
// On a dial of radius 100 this hand is 5 wide and runs from 8 behind the centre to 50 out.
constexpr Stroke HourHand{0.05, -0.08, 0.5};
constexpr Stroke MinuteHand{0.035, -0.08, 0.78};
constexpr Stroke SecondHand{0.012, -0.15, 0.85};
constexpr qreal CapRadius = 0.035;

QColor colour(const RGB &rgb, qreal opacity)
{
    QColor result = rgb.toColor();
    result.setAlphaF(float(opacity));
    return result;
}

QPen pen(const QColor &color, qreal width)
{
    QPen result(color, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    result.setMiterLimit(10);
    return result;
}

// The point at a distance along an angle in degrees clockwise from 12, in a
// dial of radius r about (r, r) with y growing downward.
QPointF along(const QPointF &centre, qreal angle, qreal distance)
{
    // Taking off 90 degrees turns the zero from 3 o'clock to 12. An angle of 0 gives a sine of -1,
    // a point straight up since y grows downward; an angle of 90 gives a cosine of 1, a point to
    // the right.
    const qreal theta = (angle - 90) * std::numbers::pi / 180;
    return centre + QPointF(distance * std::cos(theta), distance * std::sin(theta));
}

void stroke(
    QPainter &painter, const QPointF &centre, qreal r, qreal angle, const Stroke &s, const QColor &c)
{
    painter.setPen(pen(c, s.width * r));
    painter.drawLine(along(centre, angle, s.from * r), along(centre, angle, s.to * r));
}

// What a stroke's paint may touch: its line out by half the pen, its round
// cap, and a pixel of anti-aliasing.
QRectF strokeBounds(const QPointF &centre, qreal r, qreal angle, const Stroke &s)
{
    // For the hour hand at radius 100 this is 5 / 2 + 1.5 = 4. A change of cap or width in the pen
    // must be carried over here, or moved hands leave traces behind.
    const qreal reach = s.width * r / 2 + 1.5;
    // The two ends come in any order, so the rectangle may have negative sides. It is normalized
    // before it is widened, as the outward adjustment would otherwise shrink it.
    return QRectF(along(centre, angle, s.from * r), along(centre, angle, s.to * r))
        .normalized()
        .adjusted(-reach, -reach, reach, reach);
}

} // namespace

AnalogClockFace::AnalogClockFace(bool sweep)
    : m_sweep(sweep)
{
    Fonts::registerAll();
}

// Neither cache needs clearing here: the layout does not depend on the sweep, and the hour angle
// in the ticks key is built from hours and minutes alone.
bool AnalogClockFace::setSweep(bool sweep)
{
    if (m_sweep == sweep)
        return false;
    m_sweep = sweep;
    return true;
}

AnalogClockFace::HandAngles AnalogClockFace::handAngles(const QDateTime &at,
                                                        bool sweep,
                                                        const QTimeZone &zone)
{
    // An invalid time leaves all the hands at 12.
    if (!at.isValid())
        return {};
    // An invalid zone falls back to the time as the value itself carries it.
    const QTime time = zone.isValid() ? at.toTimeZone(zone).time() : at.time();
    const double s = time.second() + (sweep ? time.msec() / 1000.0 : 0.0);
    const double m = time.minute();
    const double h = time.hour() % 12;
    // At 15:30:20 the hour hand stands at (3 + 0.5) * 30 = 105 degrees, the minute hand at (30 +
    // 20 / 60) * 6 = 182 and the second hand at 120. Seconds are left out of the hour angle so
    // that it holds still for a minute, which lets the hour hand be kept in the ticks image; the
    // minute hand creeps 0.1 degree a second.
    return {(h + m / 60) * 30, (m + s / 60) * 6, s * 6};
}

qreal AnalogClockFace::side(const QSizeF &size, qreal typeScale)
{
    // A face of 400 by 300 gets a dial of 216 at type scale 1. At 1.2 the product 0.864 is capped
    // to 0.78, which gives 234 and leaves height for the date.
    return qMin(size.width(), size.height()) * qMin(0.78, typeScale * 0.72);
}

ClockTimeline AnalogClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::handsTimeline(m_sweep, env.isCurrentFace);
}

Redraw AnalogClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF AnalogClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    if (line.period != ClockTimeline::Period::Second)
        return bounds;
    // An entry of 23:59:59 falls on another date one second later, so the whole face is given back
    // then, as it is for an invalid entry.
    const QDateTime entry = line.entry(env.moment());
    // The date beneath turns at midnight.
    if (!entry.isValid() || entry.addSecs(1).date() != entry.date())
        return bounds;
    const QRectF dial = dayLayout(bounds, env.faceTypeScale, entry.date()).dial;
    // The hands stay inside the ticks; the slack covers anti-aliased edges.
    return dial.adjusted(-2, -2, 2, 2).intersected(bounds);
}

QRegion AnalogClockFace::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    // Past the test below the entry is valid and the period is a second, because dirtyRect answers
    // with the whole bounds in the other cases.
    const QRectF part = dirtyRect(bounds, env);
    if (part == bounds)
        return QRegion(bounds.toAlignedRect());
    // A second turns the hands alone: what they covered and will cover.
    const QDateTime entry = timeline(env).entry(env.moment());
    const HandAngles from = handAngles(entry, m_sweep, entry.timeZone());
    const HandAngles to = handAngles(entry.addSecs(1), m_sweep, entry.timeZone());
    const QRectF dial = dayLayout(bounds, env.faceTypeScale, entry.date()).dial;
    const QPointF centre = dial.center();
    const qreal r = dial.width() / 2;
    QRegion region;
    // Within a minute both hour angles come from the same hour and minute, so they compare exactly
    // equal and the hour hand adds nothing.
    const auto hand = [&](double before, double after, const Stroke &stroke) {
        if (before == after)
            return;
        // One rect a hand: each is a request to the display server, and a
        // hand's two places lie side by side.
        region += strokeBounds(centre, r, before, stroke)
                      .united(strokeBounds(centre, r, after, stroke))
                      .toAlignedRect();
    };
    hand(from.hour, to.hour, HourHand);
    hand(from.minute, to.minute, MinuteHand);
    hand(from.second, to.second, SecondHand);
    if (!region.isEmpty()) {
        // The cap is drawn over whichever hand moved.
        const qreal cap = CapRadius * r + 1.5;
        region += QRectF(centre - QPointF(cap, cap), centre + QPointF(cap, cap)).toAlignedRect();
    }
    return region & part.toAlignedRect();
}

std::chrono::milliseconds AnalogClockFace::frameHold(const QRectF &,
                                                     qreal,
                                                     const Environment &env) const
{
    return timeline(env).period == ClockTimeline::Period::Frame ? ClockTimeline::FrameInterval
                                                                : std::chrono::milliseconds(0);
}

// Keeps one layout, so the date is formatted and fitted again only when the size, scale or day
// changes. The reference points into that cache and a call with another key overwrites it; paint
// can hold on to it because its drawing steps do not call this method.
const AnalogClockFace::Layout &AnalogClockFace::dayLayout(const QRectF &bounds,
                                                          qreal typeScale,
                                                          const QDate &day) const
{
    LayoutKey key{bounds, typeScale, day};
    if (!m_layout || !(m_layout->first == key))
        m_layout = std::pair(std::move(key),
                             layout(bounds, typeScale, ClockTimeline::longDate(day)));
    return m_layout->second;
}

AnalogClockFace::Layout AnalogClockFace::layout(const QRectF &bounds,
                                                qreal typeScale,
                                                const QString &date) const
{
    const qreal s = side(bounds.size(), typeScale);
    QFont font(Fonts::Rounded);
    // A font's pixel size must be above zero, so a tiny face still asks for 1.
    font.setPixelSize(qMax(1, qRound(DateSize * s)));
    font.setWeight(QFont::Medium);
    Layout result;
    // One line; a date wider than the face is cut short.
    result.date = ClockTextLine::fit(font, date, qMax<qreal>(0, bounds.width() - 2), 1.0);
    // Dial, gap and date are centred as one block, so a taller date line pushes the dial up.
    const qreal height = s + StackSpacing * s + result.date.height();
    const qreal top = bounds.center().y() - height / 2;
    // Whole pixels keep the cached ticks a plain copy.
    result.dial = QRectF(std::round(bounds.center().x() - s / 2), std::round(top), s, s);
    // The date is placed from the unrounded top while the dial is rounded, so the gap between them
    // can differ from the spacing by up to half a pixel.
    result.dateBaselineStart = QPointF(bounds.center().x() - result.date.width / 2,
                                       top + s + StackSpacing * s + result.date.ascent);
    return result;
}

QString AnalogClockFace::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    return moment.isValid() ? QLocale().toString(moment.time(), QLocale::ShortFormat) : QString();
}

void AnalogClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid() || bounds.isEmpty())
        return;
    const Layout &shape = dayLayout(bounds, env.faceTypeScale, entry.date());
    const HandAngles angles = handAngles(entry, m_sweep, entry.timeZone());
    // The answer tells drawHands whether the hour hand is already there; either way it ends up
    // below the minute and second hands.
    const bool hourDrawn = drawTicks(painter, shape.dial, env.theme, angles.hour);
    drawHands(painter, shape.dial, angles, env.theme, hourDrawn);
    drawDate(painter, shape, env.theme);
}

bool AnalogClockFace::drawTicks(QPainter &painter,
                                const QRectF &dial,
                                const Theme &theme,
                                double hour) const
{
    // A scaled or rotated painter would resample the image and blur it, so the ticks are drawn
    // directly then, and the hour hand is left to drawHands.
    if (painter.transform().type() > QTransform::TxTranslate) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal r = dial.width() / 2;
        for (int i = 0; i < 60; ++i) {
            // This flag hides the parameter of the same name, which is the hour hand's angle.
            const bool hour = i % 5 == 0;
            stroke(painter,
                   dial.center(),
                   r,
                   6.0 * i,
                   hour ? HourTick : MinuteTick,
                   hour ? colour(theme.primary, 0.9) : colour(theme.secondary, 0.6));
        }
        painter.restore();
        return false;
    }
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A side of 216 at a ratio of 1.5 makes 324 pixels. The floor of 1 keeps a vanishing dial from
    // making a null image.
    const int pixels = qMax(1, int(std::lround(dial.width() * ratio)));
    const TicksKey key{QSize(pixels, pixels),
                       ratio,
                       theme.primary,
                       theme.secondary,
                       dial.width(),
                       hour};
    // The null test covers the first paint, and an image that could not be allocated is tried
    // again at the next one.
    if (!(key == m_ticksKey) || m_ticks.isNull())
        renderTicks(key);
    painter.drawImage(dial.topLeft(), m_ticks);
    return true;
}

void AnalogClockFace::renderTicks(const TicksKey &key) const
{
    // A new image holds undefined pixels, so it is cleared before drawing. The pixel ratio is set
    // before the painter starts, so the strokes below are in the dial's own units.
    m_ticks = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
    m_ticks.setDevicePixelRatio(key.pixelRatio);
    m_ticks.fill(Qt::transparent);
    QPainter painter(&m_ticks);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = key.pixels.width() / key.pixelRatio / 2;
    const QPointF centre(r, r);
    const QColor hourColour = colour(key.primary, 0.9);
    const QColor minuteColour = colour(key.secondary, 0.6);
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        stroke(painter,
               centre,
               r,
               6.0 * i,
               hour ? HourTick : MinuteTick,
               hour ? hourColour : minuteColour);
    }
    // The hour hand moves once a minute: it is kept with the ticks, below
    // the hands that move each second.
    const qreal hand = key.side / 2;
    // The hand uses the exact side rather than the rounded pixels, to match the radius used for
    // the other hands and for dirtyRegion. With a side of 100.3 at ratio 1 the ticks use a radius
    // of 50, the hand 50.15.
    stroke(painter, QPointF(hand, hand), hand, key.hour, HourHand, colour(key.primary, 1));
    painter.end();
    m_ticksKey = key;
}

void AnalogClockFace::drawHands(QPainter &painter,
                                const QRectF &dial,
                                const HandAngles &angles,
                                const Theme &theme,
                                bool hourDrawn) const
{
    // The saved state keeps the pen, brush and render hint set here from reaching the date, which
    // is drawn next.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal r = dial.width() / 2;
    const QPointF centre = dial.center();
    const QColor primary = colour(theme.primary, 1);
    const QColor accent = colour(theme.accent, 1);
    if (!hourDrawn)
        stroke(painter, centre, r, angles.hour, HourHand, primary);
    stroke(painter, centre, r, angles.minute, MinuteHand, primary);
    stroke(painter, centre, r, angles.second, SecondHand, accent);
    // The cap covers where the three hands meet.
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    // With no pen the disc ends exactly at CapRadius, the reach that dirtyRegion allows for.
    painter.drawEllipse(centre, CapRadius * r, CapRadius * r);
    painter.restore();
}

void AnalogClockFace::drawDate(QPainter &painter, const Layout &layout, const Theme &theme) const
{
    m_date.draw(painter, layout.dateBaselineStart, layout.date, theme.secondary.toColor());
}
