/*
 * Draws an analog clock in two parts: a still plate with shadow, ticks and numerals, kept in
 * m_layer, and hands drawn afresh over it at each paint. paint and nextRedraw both go through
 * timeline, so the moment shown and the wait for the next one follow the same rule. dialRect
 * places the plate for paint and dirtyRect alike. Lengths are fractions of the dial's radius r,
 * which lets the whole face scale together.
 */
#include "Faces/Clocks/BraunClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/SoftBlur.h"

#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace {

// The flat cap ends a stroke exactly at its end points, so ticks and hands keep the radii they are
// given.
QPen line(const QColor &colour, qreal width, Qt::PenCapStyle cap = Qt::FlatCap)
{
    QPen pen(colour, width, Qt::SolidLine, cap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    return pen;
}

RGB rgb255(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

void drawStill(QPainter &painter, qreal r, const BraunClockFace::Colours &c, bool lightTheme)
{
    const QPointF centre(r, r);
    // The shadow: the plate's disc blurred small and scaled up.
    const int small = qMax(8, int(2 * r / 6));
    // The image stands for a square of 2.4 r, the disc plus room for the blur to spread. With r =
    // 240 it is 80 pixels across 576 units, so the blur costs far less than at full size.
    QImage shadow(small, small, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        // The inner block ends this painter before SoftBlur works on the image.
        QPainter disc(&shadow);
        disc.setRenderHint(QPainter::Antialiasing);
        const qreal scale = small / (2.4 * r);
        disc.scale(scale, scale);
        disc.setPen(Qt::NoPen);
        disc.setBrush(QColor(0, 0, 0, int(255 * (lightTheme ? 0.18 : 0.5))));
        disc.drawEllipse(QPointF(1.2 * r, 1.2 * r), 0.98 * r, 0.98 * r);
    }
    // The blur of 0.05 r is converted to image pixels: 12 units become about 1.67 for r = 240.
    SoftBlur::apply(shadow, 0.05 * r * small / (2.4 * r));
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Starting at -0.2 r puts the disc's centre back on the plate's; the added 0.02 r drops the
    // shadow slightly below it.
    painter.drawImage(QRectF(-0.2 * r, -0.2 * r + 0.02 * r, 2.4 * r, 2.4 * r), shadow);
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(c.plate.toColor());
    painter.drawEllipse(centre, 0.98 * r, 0.98 * r);

    const QColor ink = c.ink.toColor();
    for (int i = 0; i < 60; ++i) {
        const bool hour = i % 5 == 0;
        painter.setPen(line(ClockLook::colour(c.ink, hour ? 1.0 : 0.7), (hour ? 0.022 : 0.007) * r));
        // Ticks share their outer end at 0.9 r; the hour ticks only reach further in.
        painter.drawLine(ClockLook::polar(centre, 6.0 * i, (hour ? 0.78 : 0.84) * r),
                         ClockLook::polar(centre, 6.0 * i, 0.9 * r));
    }
    painter.setFont(ClockLook::font(Fonts::Standard, 0.1 * r, QFont::Medium));
    painter.setPen(ink);
    for (int n = 1; n <= 12; ++n) {
        const QPointF at = ClockLook::polar(centre, 30.0 * n, 0.64 * r);
        painter.drawText(QRectF(at.x() - 0.2 * r, at.y() - 0.1 * r, 0.4 * r, 0.2 * r),
                         Qt::AlignCenter,
                         QString::number(n));
    }
}

} // namespace

BraunClockFace::BraunClockFace(bool sweep, BraunDial dial)
    : m_sweep(sweep)
    , m_dial(dial)
{
    Fonts::registerAll();
}

bool BraunClockFace::readSettings(const Defaults &defaults)
{
    // The result is stored first so that the || below cannot skip setDial: both settings are
    // applied even when the first has changed.
    const bool sweep = setSweep(defaults.boolValue(SettingKey::analogSweep));
    return setDial(braunDial(defaults)) || sweep;
}

bool BraunClockFace::setSweep(bool sweep)
{
    if (m_sweep == sweep)
        return false;
    m_sweep = sweep;
    return true;
}

bool BraunClockFace::setDial(BraunDial dial)
{
    if (m_dial == dial)
        return false;
    m_dial = dial;
    return true;
}

qreal BraunClockFace::side(const QSizeF &size, qreal typeScale)
{
    // The dial takes 0.8 of the shorter side at scale 1 and stops growing at 0.88, reached at
    // scale 1.1.
    return qMin(size.width(), size.height()) * qMin(0.88, 0.8 * typeScale);
}

BraunClockFace::Colours BraunClockFace::colours(BraunDial dial, const Theme &theme)
{
    // The night palette wins over the dial setting. Mixing 8 % of the primary colour into the
    // background lifts the plate just off it: 0 and 0.5 give 0.04.
    if (theme.isNight) {
        const RGB &bg = theme.background;
        const RGB &fg = theme.primary;
        return {{0.92 * bg.r + 0.08 * fg.r, 0.92 * bg.g + 0.08 * fg.g, 0.92 * bg.b + 0.08 * fg.b},
                theme.primary,
                theme.accent};
    }
    if (dial == BraunDial::Light)
        return {rgb255(237, 237, 232), rgb255(21, 21, 21), rgb255(245, 161, 0)};
    return {rgb255(22, 22, 22), rgb255(244, 244, 242), rgb255(245, 161, 0)};
}

ClockTimeline BraunClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::handsTimeline(m_sweep, env.isCurrentFace);
}

QRectF BraunClockFace::dialRect(const QRectF &bounds, qreal typeScale) const
{
    const qreal s = side(bounds.size(), typeScale);
    // Whole pixels keep the cached plate a plain copy.
    return QRectF(std::round(bounds.center().x() - s / 2),
                  std::round(bounds.center().y() - s / 2),
                  s,
                  s);
}

void BraunClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid() || bounds.isEmpty())
        return;
    const QRectF dial = dialRect(bounds, env.faceTypeScale);
    const qreal r = dial.width() / 2;
    const Colours c = colours(m_dial, env.theme);
    const bool light = env.theme.isLight();
    // The listed values are what drawStill varies by besides the size. c.second is left out
    // because only the hands use it; anything new that drawStill depends on belongs in this list.
    m_layer.draw(painter,
                 dial,
                 0.2 * r,
                 {c.plate.toColor().rgb(), c.ink.toColor().rgb(), QRgb(light)},
                 0,
                 [&](QPainter &layer, const QSizeF &size) {
                     drawStill(layer, size.width() / 2, c, light);
                 });

    const AnalogClockFace::HandAngles angles = AnalogClockFace::handAngles(entry,
                                                                           m_sweep,
                                                                           entry.timeZone());
    const QPointF centre = dial.center();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = c.ink.toColor();
    const QColor second = c.second.toColor();
    painter.setPen(line(ink, 0.06 * r));
    // A negative distance lands on the far side of the centre, which gives each hand its short
    // tail.
    painter.drawLine(polar(centre, angles.hour, -0.05 * r), polar(centre, angles.hour, 0.46 * r));
    painter.setPen(line(ink, 0.045 * r));
    painter.drawLine(polar(centre, angles.minute, -0.05 * r),
                     polar(centre, angles.minute, 0.76 * r));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ink);
    painter.drawEllipse(centre, 0.065 * r, 0.065 * r);
    // The second hand comes after the ink hub, so it crosses above it. The smaller cap drawn last
    // leaves a ring of ink 0.02 r wide around itself.
    painter.setPen(line(second, 0.014 * r, Qt::RoundCap));
    painter.drawLine(polar(centre, angles.second, -0.16 * r),
                     polar(centre, angles.second, 0.84 * r));
    painter.setPen(Qt::NoPen);
    painter.setBrush(second);
    const qreal weight = 0.063 * r / 2;
    painter.drawEllipse(polar(centre, angles.second, -0.16 * r), weight, weight);
    painter.drawEllipse(centre, 0.045 * r, 0.045 * r);
    painter.restore();
}

Redraw BraunClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

// The longest reach is the second hand's 0.84 r plus its round cap. The shadow does spread past
// this rect, but it does not move with the time; the 2 extra units leave room for soft edges.
QRectF BraunClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    // The hands stay inside the plate.
    return dialRect(bounds, env.faceTypeScale).adjusted(-2, -2, 2, 2).intersected(bounds);
}
