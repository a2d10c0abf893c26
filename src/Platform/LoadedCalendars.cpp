/*
 * Fetches the service from the module's ports, or returns null without them.
 */
#include "Platform/LoadedCalendars.h"

#include "Platform/AppModule.h"

std::unique_ptr<CalendarService> LoadedCalendars::service()
{
    static InstalledModule<CalendarPorts> module;
    CalendarPorts *ports = module.get();
    return ports ? ports->service() : nullptr;
}
