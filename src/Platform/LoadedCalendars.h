#pragma once

#include "Core/Calendar/CalendarService.h"

// The desktop's calendar service through lib/velmarch/modules/calendars.so, loaded on
// the first call; without the module there is none.
class LoadedCalendars final
{
public:
    static std::unique_ptr<CalendarService> service();
};
