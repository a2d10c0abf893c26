#pragma once

#include "Core/Sky/SolarPosition.h"
#include "Core/Sky/Sun.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <optional>

// Today's sunrise and sunset at the weather place, the length of daylight,
// the time to the next of them and the sun on its arc over the horizon.
class SunTimesWidget final : public TimeWidget
{
public:
    struct Place
    {
        QString name;
        double latitude = 0;
        double longitude = 0;

        friend bool operator==(const Place &, const Place &) = default;
    };

    struct Texts
    {
        QString rise;
        QString set;
        QString length;
        QString next; // empty when the sun neither rises nor sets

        friend bool operator==(const Texts &, const Texts &) = default;
    };

    explicit SunTimesWidget(std::optional<QDateTime> now = std::nullopt,
                            std::optional<Place> place = std::nullopt)
        : TimeWidget(std::move(now))
        , m_place(std::move(place))
    {}

    const std::optional<Place> &place() const { return m_place; }
    bool setPlace(const std::optional<Place> &place);

    static Texts texts(const QDateTime &date, const Place &place, bool wide);
    static void drawArc(QPainter &painter,
                        const QRectF &rect,
                        const SolarPosition &position,
                        const Theme &theme);

    Redraw nextRedraw(const Environment &env) const override;
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

private:
    std::optional<Place> m_place;
};
