/*
 * Gives the application its calendar service through one C-named entry point, and only where the
 * service's settings schemas are installed.
 */
#include "Platform/Linux/EdsCalendarService.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCalendarService)

namespace {

class EdsCalendarPorts final : public CalendarPorts
{
public:
    std::unique_ptr<CalendarService> service() override
    {
        // Asked once per process, so the warning appears at most once and schemas installed later
        // count only after a restart.
        static const bool usable = [] {
            const bool installed = EdsCalendarService::schemasInstalled();
            if (!installed)
                qCWarning(lcCalendarService) << "the calendar service's settings schemas are not "
                                                "installed; its calendars stay off";
            return installed;
        }();
        if (!usable)
            return nullptr;
        return std::make_unique<EdsCalendarService>();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT CalendarPorts *velmarchCalendarPorts()
{
    // Owned here: the caller must not delete it.
    static EdsCalendarPorts ports;
    return &ports;
}
