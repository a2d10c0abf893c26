#include "Platform/Linux/EdsCalendarService.h"

namespace {

class EdsCalendarPorts final : public CalendarPorts
{
public:
    std::unique_ptr<CalendarService> service() override
    {
        return std::make_unique<EdsCalendarService>();
    }
};

} // namespace

extern "C" Q_DECL_EXPORT CalendarPorts *velmarchCalendarPorts()
{
    static EdsCalendarPorts ports;
    return &ports;
}
