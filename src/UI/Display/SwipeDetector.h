#pragma once

#include <QPointF>

#include <optional>

// Turns the travel of one two-finger gesture into at most one step. Travel
// follows the fingers: left or up is negative.
struct SwipeDetector
{
    struct Step
    {
        enum class Kind { Face, Style };
        Kind kind = Kind::Face;
        int by = 1;

        static Step face(int by) { return {Kind::Face, by}; }
        static Step style(int by) { return {Kind::Style, by}; }

        friend bool operator==(const Step &, const Step &) = default;
    };

    static constexpr double faceTravel = 50;
    static constexpr double styleTravel = 60;
    // How much more an upright swipe must travel than a sideways one.
    static constexpr double uprightDominance = 1.5;

    double travelX = 0;
    double travelY = 0;
    bool fired = false;

    std::optional<Step> feed(bool began, double dx, double dy);
    void reset() { *this = {}; }
    // The pull to show while the gesture has not fired.
    QPointF lean() const;

    friend bool operator==(const SwipeDetector &, const SwipeDetector &) = default;
};
