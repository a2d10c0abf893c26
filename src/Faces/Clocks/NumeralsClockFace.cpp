/*
 * Paints an analog dial in two parts: the disc, dots and numerals go through the dial layer, and
 * the hands and cap are drawn over it on each paint. The sweep setting feeds both the timeline,
 * which picks the entry and the redraw pace, and the hand angles, so the two agree. dialRect() is
 * the one source of the dial's place, used for painting and for the area to repaint.
 */
#include "Faces/Clocks/NumeralsClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace {

// Length and stroke width as fractions of the dial's radius. At a radius of 200 the hour hand
// reaches 92 from the centre and is 15 thick.
struct Hand
{
    qreal length;
    qreal width;
};

// A negative radius, which puts the start of each hand a little beyond the centre on the side
// opposite its tip.
constexpr qreal Tail = -0.06;
constexpr Hand HourHand{0.46, 0.075};
constexpr Hand MinuteHand{0.7, 0.05};
constexpr Hand SecondHand{0.82, 0.016};

// Draws the parts that do not depend on the time, in a square of side 2r with its corner at the
// origin.
void drawStill(QPainter &painter, qreal r, const Theme &theme)
{
    const QPointF centre(r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ClockLook::colour(theme.primary, 0.06));
    painter.drawEllipse(centre, r, r);
    painter.setBrush(ClockLook::colour(theme.secondary, 0.5));
    for (int i = 0; i < 60; ++i) {
        // Every fifth mark is left out where a numeral's angle falls, which leaves 48 dots.
        if (i % 5 != 0)
            painter.drawEllipse(ClockLook::polar(centre, 6.0 * i, 0.93 * r), 0.016 * r, 0.016 * r);
    }
    painter.setFont(ClockLook::font(Fonts::Rounded, 0.22 * r, QFont::Bold));
    painter.setPen(ClockLook::colour(theme.primary));
    for (int n = 1; n <= 12; ++n) {
        const QPointF at = ClockLook::polar(centre, 30.0 * n, 0.74 * r);
        // Centring each number in a box around its point keeps one and two digit numerals on the
        // same circle.
        painter.drawText(QRectF(at.x() - 0.3 * r, at.y() - 0.2 * r, 0.6 * r, 0.4 * r),
                         Qt::AlignCenter,
                         QString::number(n));
    }
}

} // namespace

NumeralsClockFace::NumeralsClockFace(bool sweep)
    : m_sweep(sweep)
{
    Fonts::registerAll();
}

bool NumeralsClockFace::readSettings(const Defaults &defaults)
{
    return setSweep(defaults.boolValue(SettingKey::analogSweep));
}

bool NumeralsClockFace::setSweep(bool sweep)
{
    // Returns whether the setting changed, which readSettings() passes on to its caller.
    if (m_sweep == sweep)
        return false;
    m_sweep = sweep;
    return true;
}

qreal NumeralsClockFace::side(const QSizeF &size, qreal typeScale)
{
    // The type scale enlarges the dial only up to 0.9 of the shorter side: scale 1 gives 0.86, and
    // 1.2 would give 1.03 but is capped.
    return qMin(size.width(), size.height()) * qMin(0.9, 0.86 * typeScale);
}

ClockTimeline NumeralsClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::handsTimeline(m_sweep, env.isCurrentFace);
}

QRectF NumeralsClockFace::dialRect(const QRectF &bounds, qreal typeScale) const
{
    const qreal s = side(bounds.size(), typeScale);
    // The corner is rounded to whole units; the side keeps its fraction.
    return QRectF(std::round(bounds.center().x() - s / 2),
                  std::round(bounds.center().y() - s / 2),
                  s,
                  s);
}

void NumeralsClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid() || bounds.isEmpty())
        return;
    const QRectF dial = dialRect(bounds, env.faceTypeScale);
    const qreal r = dial.width() / 2;
    const Theme &theme = env.theme;
    // The two colours handed over are the ones drawStill() paints with. The accent is used by the
    // second hand and the cap alone, which are drawn below.
    m_layer.draw(painter,
                 dial,
                 0,
                 {theme.primary.toColor().rgb(), theme.secondary.toColor().rgb()},
                 0,
                 [&](QPainter &layer, const QSizeF &size) {
                     drawStill(layer, size.width() / 2, theme);
                 });

    const AnalogClockFace::HandAngles angles = AnalogClockFace::handAngles(entry,
                                                                           m_sweep,
                                                                           entry.timeZone());
    const QPointF centre = dial.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const auto hand = [&](qreal angle, const Hand &h, const QColor &c) {
        QPen pen(c, h.width * r, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawLine(polar(centre, angle, Tail * r), polar(centre, angle, h.length * r));
    };
    // Later hands cover earlier ones, and the cap comes last to hide where they cross.
    hand(angles.hour, HourHand, colour(theme.primary));
    hand(angles.minute, MinuteHand, colour(theme.primary));
    hand(angles.second, SecondHand, colour(theme.accent));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour(theme.accent));
    painter.drawEllipse(centre, 0.05 * r, 0.05 * r);
    painter.restore();
}

Redraw NumeralsClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF NumeralsClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    // Two units of margin take in the soft edge of the disc, clipped so that the area never leaves
    // the face.
    return dialRect(bounds, env.faceTypeScale).adjusted(-2, -2, 2, 2).intersected(bounds);
}
