/*
 * Draws the time and the zone's city over a dotted map of the land, bright where it is day and
 * faint where it is night, with the sun's place marked. paint turns the moment into the two lines,
 * lets layout set them at the top left and give the map the rest, and draws the map through m_map.
 * grid and marker work in whatever rectangle they are given, so the layer can use coordinates of
 * its own. An invalid moment gives an empty time, and then nothing is painted.
 */
#include "Faces/Clocks/WorldMapFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

namespace {

constexpr qreal MinimumScale = 0.5;
// Indices into the lines and baselines of the layout and into m_lines, so the three keep the same
// order.
enum Line { Time, City };

} // namespace

WorldMapFace::WorldMapFace(const ClockOptions &options)
    : m_options(options)
{
    Fonts::registerAll();
}

bool WorldMapFace::readSettings(const Defaults &defaults)
{
    return setOptions(ClockOptions::read(defaults));
}

bool WorldMapFace::setOptions(const ClockOptions &options)
{
    if (m_options == options)
        return false;
    m_options = options;
    return true;
}

QString WorldMapFace::city(const QString &zoneId)
{
    const QStringList parts = zoneId.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString last = parts.isEmpty() ? zoneId : parts.last();
    return last.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QString WorldMapFace::zoneId(const Environment &env)
{
    const QDateTime moment = env.moment();
    QByteArray id = moment.timeZone().id();
    // A moment in plain local time, or one without a zone id, takes the system's zone id.
    if (id.isEmpty() || moment.timeSpec() == Qt::LocalTime)
        id = QTimeZone::systemTimeZoneId();
    return QString::fromUtf8(id);
}

QString WorldMapFace::time(const Environment &env) const
{
    const QDateTime moment = env.moment();
    if (!moment.isValid())
        return {};
    const ClockReading r = reading(moment, m_options.hours);
    return r.hour + QLatin1Char(':') + r.minute;
}

WorldMapFace::Grid WorldMapFace::grid(const QRectF &map)
{
    // Cells are square, so the tighter side sets their size and the grid is centred in what the
    // other side has left over. A map without height gives cells of size 0.
    const qreal k = qMax<qreal>(0,
                                qMin(map.height() / WorldMap::Rows,
                                     map.width() / WorldMap::Columns));
    return {k,
            QPointF(map.left() + (map.width() - WorldMap::Columns * k) / 2,
                    map.top() + (map.height() - WorldMap::Rows * k) / 2)};
}

QPointF WorldMapFace::marker(const Grid &grid, const WorldMap::Point &sun)
{
    // Longitude -180 falls on the left edge, 0 in the middle and 90 at three quarters of the
    // width. Latitude is counted down from North, as y grows downwards.
    return grid.origin
           + QPointF((sun.longitude + 180) / 360 * WorldMap::Columns * grid.cell,
                     (WorldMap::North - sun.latitude) / WorldMap::Span * WorldMap::Rows * grid.cell);
}

WorldMapFace::Layout WorldMapFace::layout(const QRectF &bounds,
                                          qreal typeScale,
                                          const QString &time,
                                          const QString &city) const
{
    Layout result;
    // At 1000 by 500 and type scale 1 this is min(100, 120) = 100 for the time, so 30 for the
    // city, with a margin of 35.
    const qreal b = typeScale * qMin(0.2 * bounds.height(), 0.12 * bounds.width());
    const qreal p = 0.07 * qMin(bounds.width(), bounds.height());
    result.unit = b;
    result.margin = p;
    const QRectF inner = bounds.adjusted(p, p, -p, -p);
    result.lines[Time] = fit(clockFont(m_options.font, ClockTextRole::Time, b, QFont::DemiBold),
                             time,
                             inner.width(),
                             MinimumScale,
                             ClockTextLine::Digits::Fixed);
    result.lines[City]
        = fit(clockFont(m_options.font, ClockTextRole::Detail, 0.3 * b, QFont::DemiBold),
              city,
              inner.width(),
              MinimumScale);
    result.baselines[Time] = QPointF(inner.left(), inner.top() + result.lines[Time].ascent);
    const qreal cityTop = inner.top() + result.lines[Time].height();
    result.baselines[City] = QPointF(inner.left(), cityTop + result.lines[City].ascent);
    const qreal mapTop = cityTop + result.lines[City].height() + 0.1 * b;
    // Text that takes up the whole height leaves a map of height 0, not a negative one.
    result.map = QRectF(inner.left(),
                        mapTop,
                        inner.width(),
                        qMax<qreal>(0, inner.bottom() - mapTop));
    return result;
}

QString WorldMapFace::accessibleName(const Environment &env) const
{
    const QString time = ClockLook::accessibleName(env);
    // An empty time stays empty, so the city is never given alone.
    return time.isEmpty() ? time : time + QStringLiteral(", ") + city(zoneId(env));
}

void WorldMapFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QString shown = time(env);
    if (shown.isEmpty() || bounds.isEmpty())
        return;
    const Layout shape = layout(bounds, env.faceTypeScale, shown, city(zoneId(env)));
    m_lines[Time].draw(painter, shape.baselines[Time], shape.lines[Time], colour(env.theme.primary));
    m_lines[City].draw(painter, shape.baselines[City], shape.lines[City], colour(env.theme.accent));

    const WorldMap::Point sun = WorldMap::subsolar(env.moment());
    const Theme &theme = env.theme;
    const QRectF map = shape.map;
    m_map.draw(painter,
               map,
               2 * grid(map).cell,
               {theme.primary.toColor().rgb(), theme.accent.toColor().rgb()},
               sun.latitude * 1000 + sun.longitude,
               [&](QPainter &layer, const QSizeF &size) {
                   // The layer starts at (0, 0), so the grid is worked out anew from its size and
                   // not taken from the face's map.
                   const Grid g = grid(QRectF(QPointF(), size));
                   const qreal d = 0.62 * g.cell;
                   // Dots are gathered by day and night, so each path is filled once at its own
                   // opacity.
                   QPainterPath day;
                   QPainterPath night;
                   const auto &land = WorldMap::land();
                   for (int i = 0; i < WorldMap::Rows; ++i) {
                       for (int j = 0; j < WorldMap::Columns; ++j) {
                           if (!land[i][j])
                               continue;
                           // Half a cell in, to the middle of row i and column j; with a diameter
                           // of 0.62 cells, 0.38 stays free between neighbours.
                           const QPointF centre = g.origin
                                                  + QPointF((j + 0.5) * g.cell, (i + 0.5) * g.cell);
                           const WorldMap::Point point{WorldMap::rowLatitude(i),
                                                       WorldMap::columnLongitude(j)};
                           (WorldMap::isDay(point, sun) ? day : night)
                               .addEllipse(centre, d / 2, d / 2);
                       }
                   }
                   layer.fillPath(night, colour(theme.primary, 0.22));
                   layer.fillPath(day, colour(theme.primary, 0.9));
                   // Drawn after the land so that it lies on top: a faint halo first, then the
                   // solid disc over it.
                   const QPointF at = marker(g, sun);
                   layer.setPen(Qt::NoPen);
                   layer.setBrush(colour(theme.accent, 0.3));
                   layer.drawEllipse(at, 1.3 * g.cell, 1.3 * g.cell);
                   layer.setBrush(colour(theme.accent));
                   layer.drawEllipse(at, 0.7 * g.cell, 0.7 * g.cell);
               });
}

Redraw WorldMapFace::nextRedraw(const Environment &) const
{
    return Redraw::NextMinute;
}
