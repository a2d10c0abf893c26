#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// One screen as the break windows see it.
struct ScreenSpot
{
    QString name; // the screen's stable name
    QRect geometry;
    friend bool operator==(const ScreenSpot &, const ScreenSpot &) = default;
};

// The screens a break covers and the one that carries the content: every
// screen but the desk screen; the primary is the one under the pointer,
// else the first kept. None when no screen is left.
struct ScreenChoice
{
    QList<int> all; // indexes into the screens given
    int primary = 0;
    friend bool operator==(const ScreenChoice &, const ScreenChoice &) = default;
};

std::optional<ScreenChoice> breakScreens(const std::optional<QString> &skipping,
                                         const QList<ScreenSpot> &among,
                                         QPoint pointer);
