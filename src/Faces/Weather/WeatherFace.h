#pragma once

#include "Core/Weather/WeatherForecast.h"
#include "Faces/Kit/PainterItem.h"

#include <QLocale>
#include <QUuid>

#include <optional>

class DrawnParts;

class Defaults;
class WeatherModel;

// The Weather face: the current hour large, the coming hours in a row and
// the source at the foot, or a message when there is nothing to show. It
// keeps the weather model refreshing only while it is the current face and
// a place is set.
class WeatherFace final : public PainterItem
{
public:
    static inline const QString PlaceKey = QStringLiteral("weatherPlace");
    static inline const QString LatitudeKey = QStringLiteral("weatherLatitude");
    static inline const QString LongitudeKey = QStringLiteral("weatherLongitude");
    static constexpr int UpcomingCount = 8;
    static constexpr qint64 StaleSeconds = 300;

    struct Place
    {
        QString name;
        double latitude = 0;
        double longitude = 0;

        static Place read(const Defaults &defaults);
        friend bool operator==(const Place &, const Place &) = default;
    };

    // What the face shows.
    struct Content
    {
        enum class Kind { Forecast, NoPlace, Loading, Failed };
        Kind kind = Kind::NoPlace;
        QString place;
        QList<WeatherHour> hours;
        std::optional<QDateTime> fetched;
        std::optional<QDateTime> expires;
        bool failed = false;
    };

    // The model is not owned and outlives the face; none shows no place.
    explicit WeatherFace(WeatherModel *model, QLocale locale = QLocale());
    ~WeatherFace() override;

    bool setPlace(const Place &place); // false when nothing changed

    static Content content(const Place &place,
                           const std::optional<WeatherCache> &cache,
                           const QList<WeatherHour> &hours);
    Content content() const;
    // The fetch time to show in the footer: when the data are old or failed.
    static std::optional<QDateTime> staleFetched(const Content &content, const QDateTime &now);
    // "H 21°  L 12°   ·   Wind 5 m/s", either part only when known.
    static QString details(const QList<WeatherHour> &hours,
                           const QDateTime &now,
                           const QLocale &locale);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // At a minute's turn: only the lines and symbols that turn with it.
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override;
    bool coversBackdrop() const override { return false; }

private:
    void follow(bool showing) const;
    // Lays the forecast out piece by piece, drawing when `parts` draws.
    void paintForecast(DrawnParts &parts,
                       const QRectF &bounds,
                       const Environment &env,
                       const Content &content) const;

    WeatherModel *m_model;
    QLocale m_locale;
    Place m_place;
    QUuid m_consumer = QUuid::createUuid();
    mutable std::optional<WeatherLocation> m_registered;
    mutable QString m_logged;
};
