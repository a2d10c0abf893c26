#pragma once

#include "Core/Clock.h"

// The real wall clock; only the composition root and hosts create one.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
