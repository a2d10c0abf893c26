/*
 * Reports the idle time a test sets, zero at first and possibly empty.
 */
#pragma once

#include "Platform/IdleTime.h"

class FakeIdleTime final : public IdleTime
{
public:
    std::optional<std::chrono::milliseconds> idle = std::chrono::milliseconds(0);
    std::optional<std::chrono::milliseconds> sinceLastInput() override { return idle; }
};
