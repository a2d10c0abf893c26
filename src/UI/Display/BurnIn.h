#pragma once

#include <QPoint>

class QDateTime;

// The slow wander of the whole picture that keeps anything from burning
// into the screen.
struct BurnIn
{
    static constexpr int Reach = 8;
    static constexpr double HorizontalPeriodSeconds = 30 * 60;
    static constexpr double VerticalPeriodSeconds = 41 * 60;

    // Whole points, within Reach of the rest position.
    static QPoint offset(const QDateTime &moment);
};
