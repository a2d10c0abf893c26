#pragma once

#include <QDateTime>

// The wall clock, injected so that tests choose the moment.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};
