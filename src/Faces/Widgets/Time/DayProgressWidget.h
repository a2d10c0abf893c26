#pragma once

#include "Core/Sky/Sun.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <optional>

// How much of today has passed: the percentage, a bar of 24 hour cells with
// the daylight band of the place, and in a tall widget the week, month and
// year.
class DayProgressWidget final : public TimeWidget
{
public:
    explicit DayProgressWidget(std::optional<QDateTime> now = std::nullopt,
                               std::optional<Sun::Place> place = std::nullopt)
        : TimeWidget(std::move(now))
        , m_place(place)
    {}

    const std::optional<Sun::Place> &place() const { return m_place; }
    bool setPlace(const std::optional<Sun::Place> &place);

    // Sunrise and sunset as parts of the date's day of 86 400 seconds; none
    // without a place or on a day the sun never rises or sets.
    struct Band
    {
        double rise = 0;
        double set = 0;
    };
    static std::optional<Band> band(const QDateTime &date, const std::optional<Sun::Place> &place);
    // "3 h 25 m left" when wide, else "3 h left".
    static QString timeLeft(const QDateTime &date, bool wide);
    // The fill of hour cell k (0 to 23) at a part of the day.
    static double cellFill(double dayPart, int k);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

private:
    std::optional<Sun::Place> m_place;
};

// The colour of the daylight on the day and sun widgets: the primary colour
// at night, else amber, darkened on a light palette until it reads.
QColor sunColour(const Theme &theme);
