#pragma once

#include "Core/Time/Clock.h"

// The real wall clock; only the composition root and hosts create one.
class SystemClock final : public Clock
{
public:
    // The moment in the system's time zone, which is looked up again at
    // most once a second: a local-time moment would have the C library
    // check /etc/localtime on every use, dozens of times a second.
    QDateTime now() const override;
};
