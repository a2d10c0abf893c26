/*
 * Paints a clock over a horizon scene and supplies its text and redraw timing. Settings enter
 * through readSettings, and the setters report whether anything changed. Painting starts from the
 * environment's moment: sun combines it with the stored place into day or night and a progress
 * along the arc, geometry turns that progress into positions, and drawSky paints the scene through
 * the m_sky layer. The time and caption are then drawn on top. Where a picture is missing, a flat
 * colour takes its place.
 */
#include "Faces/Clocks/SolarClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Sky/MoonPhase.h"
#include "Core/Sky/SolarPosition.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/SkyImages.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace {

const QString PlaceKey = SettingKey::weatherPlace;
const QString LatitudeKey = SettingKey::weatherLatitude;
const QString LongitudeKey = SettingKey::weatherLongitude;

// At night a picture layer turns grey and takes the palette's text colour.
QColor nightDimmed(const QColor &c, const Theme &theme)
{
    if (!theme.isNight)
        return c;
    // Rec. 709 luma weights, which sum to 1, so white becomes the primary colour itself and darker
    // inputs a fraction of it: an orange of 1, 0.55, 0.2 gives a grey of about 0.62.
    const qreal grey = 0.2126 * c.redF() + 0.7152 * c.greenF() + 0.0722 * c.blueF();
    QColor result = QColor::fromRgbF(float(grey * theme.primary.r),
                                     float(grey * theme.primary.g),
                                     float(grey * theme.primary.b));
    result.setAlphaF(c.alphaF());
    return result;
}

QColor withAlpha(QColor c, qreal alpha)
{
    // Scales the alpha the colour already has instead of replacing it: 0.35 times 0.5 gives 0.175.
    c.setAlphaF(float(c.alphaF() * alpha));
    return c;
}

// A filled disc softened at its edge by about the blur radius.
void softDisc(QPainter &painter, const QPointF &centre, qreal radius, qreal blur, const QColor &c)
{
    // Stops are fractions of the outer radius. Radius 10 with blur 2 is full to 0.67, half at 0.83
    // and gone at 1. A blur wider than the radius would give a negative stop, hence the limit of 0
    // below.
    const qreal outer = radius + blur;
    QRadialGradient gradient(centre, outer);
    const qreal inner = qMax<qreal>(0, (radius - blur) / outer);
    gradient.setColorAt(0, c);
    gradient.setColorAt(inner, c);
    gradient.setColorAt(radius / outer, withAlpha(c, 0.5));
    gradient.setColorAt(1, withAlpha(c, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

// A picture as the look shows it: `lower` (0 to 1) taken off each channel,
// and at night grey in the palette's text colour, as the flat layers are.
QImage shown(const QImage *image, qreal lower, const Theme &theme)
{
    // The null image tells disc to use its fallback colour.
    if (!image)
        return {};
    if (lower <= 0 && !theme.isNight)
        return *image;
    // The loop reads scan lines as QRgb, which needs a 32-bit format. Writing through scanLine
    // detaches the copy, so the source picture keeps its pixels.
    QImage out = image->convertToFormat(QImage::Format_RGB32);
    // Darkening comes before the grey: a lower of 0.25 drops 64, so 200, 100, 50 becomes 136, 36,
    // 0, and at night a grey of about 55.
    const int drop = qRound(lower * 255);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            int r = qMax(0, qRed(line[x]) - drop);
            int g = qMax(0, qGreen(line[x]) - drop);
            int b = qMax(0, qBlue(line[x]) - drop);
            if (theme.isNight) {
                const qreal grey = 0.2126 * r + 0.7152 * g + 0.0722 * b;
                r = qRound(grey * theme.primary.r);
                g = qRound(grey * theme.primary.g);
                b = qRound(grey * theme.primary.b);
            }
            line[x] = qRgb(r, g, b);
        }
    }
    return out;
}

// The picture fills a circle of the frame, overhanging it by `bleed` so its
// own dark rim is cut off.
void disc(QPainter &painter,
          const QPointF &centre,
          qreal side,
          const QImage &image,
          const QColor &fallback,
          qreal bleed)
{
    if (!image.isNull()) {
        // At side 100 and bleed 1.012 the picture is 101.2 wide, so 0.6 is cut off on each side.
        // The clip intersects the one already set, which lets drawSky confine the moon to its lit
        // part.
        const qreal s = side * bleed;
        painter.save();
        QPainterPath circle;
        circle.addEllipse(centre, side / 2, side / 2);
        painter.setClipPath(circle, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(centre.x() - s / 2, centre.y() - s / 2, s, s), image);
        painter.restore();
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fallback);
    painter.drawEllipse(centre, side / 2, side / 2);
}

} // namespace

SolarClockFace::SolarClockFace(const ClockOptions &options)
    : m_options(options)
{
    Fonts::registerAll();
}

bool SolarClockFace::readSettings(const Defaults &defaults)
{
    // Both setters must run, so this result is stored first and setPlace stands on the left of the
    // or; swapped, a change of options would skip the new place.
    const bool options = setOptions(ClockOptions::read(defaults));
    return setPlace(defaults.string(PlaceKey),
                    defaults.doubleValue(LatitudeKey),
                    defaults.doubleValue(LongitudeKey))
           || options;
}

bool SolarClockFace::setOptions(const ClockOptions &options)
{
    if (m_options == options)
        return false;
    m_options = options;
    return true;
}

bool SolarClockFace::setPlace(const QString &name, double latitude, double longitude)
{
    // Out-of-range coordinates are no place on earth.
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || std::abs(latitude) > 90
        || std::abs(longitude) > 180) {
        // Reset before the comparison below: a NaN differs even from itself, so a stored one would
        // make each later call report a change.
        latitude = 0;
        longitude = 0;
    }
    if (m_place == name && m_latitude == latitude && m_longitude == longitude)
        return false;
    m_place = name;
    m_latitude = latitude;
    m_longitude = longitude;
    return true;
}

std::optional<Sun::Place> SolarClockFace::place() const
{
    // The name alone decides, since 0, 0 is also a valid pair of coordinates.
    if (m_place.isEmpty())
        return std::nullopt;
    return Sun::Place{m_latitude, m_longitude};
}

bool SolarClockFace::moonTurned() const
{
    return place() && m_latitude < 0;
}

// Maps progress 0 to 1 onto half an ellipse from left to right, with y growing downwards. For 400
// by 300 the disc is 36 and the horizon 222: progress 0 puts the body at 56, 222, progress 0.5 at
// 200, 39.6 and progress 1 at 344, 222.
SolarClockFace::Geometry SolarClockFace::geometry(const QSizeF &size, double progress)
{
    const qreal W = size.width();
    const qreal H = size.height();
    Geometry g;
    g.disc = 0.12 * qMin(W, H);
    g.horizon = 0.74 * H;
    const qreal a = (1 - progress) * std::numbers::pi;
    g.body = QPointF(0.5 * W + 0.36 * W * std::cos(a),
                     g.horizon - (g.horizon - 1.1 * g.disc) * std::sin(a));
    // The earth's radius, 0.65 of the width, equals its centre's depth below the horizon, so its
    // highest point just touches that line.
    g.earth = 1.3 * W;
    g.earthCentre = QPointF(0.5 * W, g.horizon + 0.65 * W);
    return g;
}

SolarPosition SolarClockFace::sun(const QDateTime &moment) const
{
    return SolarPosition::at(moment, place(), moment.timeZone());
}

QString SolarClockFace::timeText(const QDateTime &moment) const
{
    const ClockReading r = reading(moment, m_options.hours);
    return r.hour + QLatin1Char(':') + r.minute;
}

QString SolarClockFace::caption(const QDateTime &moment) const
{
    QString text = ClockTimeline::longDate(moment.date());
    const SolarPosition p = sun(moment);
    // The next event can be absent even with a place, which leaves the date alone. Its time is
    // converted to the moment's zone to agree with the main time.
    if (!m_place.isEmpty() && p.next) {
        text += QStringLiteral(" · ")
                + (p.isDay ? QStringLiteral("Sunset") : QStringLiteral("Sunrise"))
                + QLatin1Char(' ') + timeText(p.next->toTimeZone(moment.timeZone()));
    }
    return text;
}

// Works in the layer's own coordinates, from 0, 0 to size, and back to front, so a sun or moon at
// the horizon covers the earth's edge. Two kinds of night stay apart: p.isDay chooses sun or moon,
// theme.isNight chooses the grey colours.
void SolarClockFace::drawSky(QPainter &painter, const QSizeF &size, const Environment &env) const
{
    const Theme &theme = env.theme;
    const QDateTime moment = env.moment();
    const SolarPosition p = sun(moment);
    const Geometry g = geometry(size, p.progress);
    const QColor glow = p.isDay ? QColor::fromRgbF(1.0f, 0.55f, 0.2f)
                                : QColor::fromRgbF(0.85f, 0.85f, 0.85f);
    painter.setRenderHint(QPainter::Antialiasing);

    // Sky glow.
    QRadialGradient sky(g.body, 0.5 * size.width());
    sky.setColorAt(0, nightDimmed(withAlpha(glow, p.isDay ? 0.22 : 0.06), theme));
    sky.setColorAt(1, Qt::transparent);
    painter.fillRect(QRectF(QPointF(), size), sky);

    // Atmosphere: a blue rim standing a quarter disc above the earth.
    const QColor air = QColor::fromRgbF(0.35f, 0.6f, 1.0f, theme.isNight ? 0.1f : 0.35f);
    // With a disc of 36 the blue is full out to the earth's edge, half 9 above it and gone at 18.
    softDisc(painter,
             g.earthCentre,
             (g.earth + 0.5 * g.disc) / 2,
             0.25 * g.disc,
             nightDimmed(air, theme));

    // Earth, darker at night.
    QColor ground = colour(theme.secondary, 0.3);
    // The flat colour loses the same 0.25 that shown takes off the picture below, also before any
    // greying.
    if (!p.isDay) {
        ground = QColor::fromRgbF(float(qMax(0.0, ground.redF() - 0.25)),
                                  float(qMax(0.0, ground.greenF() - 0.25)),
                                  float(qMax(0.0, ground.blueF() - 0.25)),
                                  ground.alphaF());
    }
    disc(painter,
         g.earthCentre,
         g.earth,
         shown(SkyImages::earth(), p.isDay ? 0 : 0.25, theme),
         nightDimmed(ground, theme),
         1.012);

    if (p.isDay) {
        softDisc(painter, g.body, 1.25 * g.disc / 2, 0.35 * g.disc, nightDimmed(glow, theme));
        disc(painter,
             g.body,
             g.disc,
             shown(SkyImages::sun(), 0, theme),
             nightDimmed(colour(theme.accent), theme),
             1.045);
        return;
    }
    softDisc(painter,
             g.body,
             1.1 * g.disc / 2,
             0.3 * g.disc,
             nightDimmed(withAlpha(glow, 0.35), theme));
    painter.save();
    // With the origin at the moon's centre, one half turn flips the picture and the lit shape
    // together.
    painter.translate(g.body);
    if (moonTurned())
        painter.rotate(180);
    const QRectF frame(-g.disc / 2, -g.disc / 2, g.disc, g.disc);
    painter.setPen(Qt::NoPen);
    // The black base keeps the glow and the earth from shining through the faint dark side.
    painter.setBrush(Qt::black);
    painter.drawEllipse(frame);
    const QColor grey = nightDimmed(QColor(128, 128, 128), theme);
    const QImage moon = shown(SkyImages::moon(), 0, theme);
    // The whole moon at 0.13 forms the dark side. The lit part goes over it at full strength, so
    // the opacity must return to 1 first.
    painter.setOpacity(0.13);
    disc(painter, QPointF(), g.disc, moon, grey, 1.012);
    painter.setOpacity(1);
    const QPainterPath lit = MoonPhase::at(moment).litShape(frame);
    if (!moon.isNull()) {
        painter.setClipPath(lit, Qt::IntersectClip);
        disc(painter, QPointF(), g.disc, moon, grey, 1.012);
    } else {
        painter.fillPath(lit, grey);
    }
    painter.restore();
}

QString SolarClockFace::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    return moment.isValid() ? timeText(moment) + QStringLiteral(". ") + caption(moment) : QString();
}

void SolarClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime moment = env.moment();
    if (!moment.isValid() || bounds.isEmpty())
        return;
    const SolarPosition p = sun(moment);
    const MoonPhase moon = MoonPhase::at(moment);
    const Theme &theme = env.theme;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    // The colours, flags and number stand for what drawSky's picture depends on besides its size,
    // so a new input there belongs here too. Progress takes at most 100000 and the moon's age
    // counts in millions, which keeps them apart: progress 0.5 at age 14.8 gives 148050000.
    m_sky.draw(painter,
               bounds,
               0,
               {theme.primary.toColor().rgb(),
                theme.secondary.toColor().rgb(),
                theme.accent.toColor().rgb(),
                QRgb(theme.isNight),
                QRgb(p.isDay),
                QRgb(moonTurned())},
               std::round(p.progress * 1e5) + std::round(moon.age * 10) * 1e6,
               [&](QPainter &layer, const QSizeF &size) { drawSky(layer, size, env); });
    painter.restore();

    // The caption, centred at 0.6 of the horizon's height.
    const qreal T = qMin(0.7 * bounds.width(), bounds.height()) * env.faceTypeScale;
    const qreal room = bounds.width() * 0.96;
    const ClockTextLine::Fit time
        = fit(clockFont(m_options.font, ClockTextRole::Time, 0.2 * T, QFont::DemiBold),
              timeText(moment),
              room,
              0.5,
              ClockTextLine::Digits::Fixed);
    const ClockTextLine::Fit line
        = fit(clockFont(m_options.font, ClockTextRole::Detail, 0.032 * T, QFont::Medium),
              caption(moment),
              room,
              0.5);
    const qreal height = time.height() + 0.015 * T + line.height();
    const QPointF centre(bounds.center().x(), bounds.top() + 0.6 * 0.74 * bounds.height());
    // Both lines and their gap are centred as one block, around y 133 for a height of 300. Drawing
    // takes baselines, so each line's ascent is added to its top.
    const qreal top = centre.y() - height / 2;
    m_lines[0].draw(painter,
                    QPointF(centre.x() - time.width / 2, top + time.ascent),
                    time,
                    colour(theme.primary));
    m_lines[1].draw(painter,
                    QPointF(centre.x() - line.width / 2,
                            top + time.height() + 0.015 * T + line.ascent),
                    line,
                    colour(theme.secondary));
}

Redraw SolarClockFace::nextRedraw(const Environment &) const
{
    return Redraw::NextMinute;
}
