#include "Platform/IdleTime.h"

double idleSeconds(IdleTime *idle)
{
    if (!idle)
        return 0;
    const std::optional<std::chrono::milliseconds> since = idle->sinceLastInput();
    return since ? double(since->count()) / 1000.0 : 0.0;
}
