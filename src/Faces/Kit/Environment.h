#pragma once

#include "Core/Look/Theme.h"

#include <QDateTime>
#include <QRectF>

#include <optional>

// What a host tells every item it paints: the palette and the state around
// the item. One value serves the display, the boards, the previews and tests.
struct Environment
{
    Theme theme = Theme::dark();
    bool isCurrentFace = true;
    qreal faceTypeScale = 1.0;
    // The side of a 2×2 widget on a board; 0 off a board.
    qreal widgetUnit = 0;
    qreal notchHeight = 0;
    // The direction of the last look change: +1 next, -1 previous.
    int styleStep = 1;
    bool playsLiveFoley = false;
    // Whether the display shows its controls now (after pointer movement).
    bool controlsVisible = false;
    // A fixed moment (previews, tests); empty means the host's clock.
    std::optional<QDateTime> now;
    // What the host draws over the item (the corner owl), relative to the
    // top-left corner of the item's bounds; text that must show keeps out
    // of it. Empty: nothing.
    QRectF keepClear;

    // This environment with `now` filled from the live moment unless fixed.
    Environment at(const QDateTime &live) const;
    // The moment to draw: the fixed one, else the live one a host filled in.
    QDateTime moment() const { return now.value_or(QDateTime()); }

    friend bool operator==(const Environment &, const Environment &) = default;
};

// The part of a line that stays clear of a rect drawn over it, cut short on
// the side the rect lies on; the line itself when they do not meet.
QRectF clearOf(const QRectF &line, const QRectF &over);
