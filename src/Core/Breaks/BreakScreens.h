#pragma once

#include "Core/Breaks/BreakKind.h"

#include <QDateTime>

class BreakController;

// The pill and the curtain, as the scheduler opens and closes them.
class BreakScreens
{
public:
    virtual ~BreakScreens() = default;

    virtual void showPill(BreakController &controller) = 0;
    virtual void closePill() = 0;
    virtual void showCurtain(BreakController &controller,
                             BreakKind kind,
                             const QDateTime &ends,
                             double length)
        = 0;
    virtual void closeCurtain() = 0;
};
