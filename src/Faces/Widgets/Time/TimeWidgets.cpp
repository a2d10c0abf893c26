/*
 * Builds the widget for a time-related kind and hands it out as a painter item with its settings
 * already read. A private switch picks the class and passes on the context's calendar or weather
 * source to the two classes that take one; the public function then applies the defaults before
 * the caller can paint. A kind the switch does not list yields null, so callers must check the
 * result.
 */
#include "Faces/Widgets/WidgetFamilies.h"

#include "Faces/Widgets/Time/AnalogClockWidget.h"
#include "Faces/Widgets/Time/BigDateWidget.h"
#include "Faces/Widgets/Time/CalendarWidget.h"
#include "Faces/Widgets/Time/CityDialsWidget.h"
#include "Faces/Widgets/Time/CountdownWidget.h"
#include "Faces/Widgets/Time/DigitalClockWidget.h"
#include "Faces/Widgets/Time/DotClockWidget.h"
#include "Faces/Widgets/Time/MoonWidget.h"
#include "Faces/Widgets/Time/PlacedWidget.h"
#include "Faces/Widgets/Time/WeatherWidget.h"
#include "Faces/Widgets/Time/WordClockWidget.h"
#include "Faces/Widgets/Time/WorldClocksWidget.h"
#include "Faces/Widgets/Time/YearProgressWidget.h"

namespace WidgetFamilies {

static std::unique_ptr<TimeWidget> make(WidgetKind kind, const FaceView::Context &context)
{
    switch (kind) {
    case WidgetKind::DigitalClock:
        return std::make_unique<DigitalClockWidget>();
    case WidgetKind::AnalogClock:
        return std::make_unique<AnalogClockWidget>();
    case WidgetKind::WorldClocks:
        return std::make_unique<WorldClocksWidget>();
    case WidgetKind::Calendar:
        return std::make_unique<CalendarWidget>(context.calendar);
    case WidgetKind::Weather:
        return std::make_unique<WeatherWidget>(context.weather);
    case WidgetKind::Countdown:
        return std::make_unique<CountdownWidget>();
    case WidgetKind::WordClock:
        return std::make_unique<WordClockWidget>();
    case WidgetKind::DotClock:
        return std::make_unique<DotClockWidget>();
    case WidgetKind::BigDate:
        return std::make_unique<BigDateWidget>();
    // One class serves both kinds, so it is told which of them it was made for.
    case WidgetKind::DayProgress:
    case WidgetKind::SunTimes:
        return std::make_unique<PlacedWidget>(kind);
    case WidgetKind::YearProgress:
        return std::make_unique<YearProgressWidget>();
    case WidgetKind::Moon:
        return std::make_unique<MoonWidget>();
    case WidgetKind::CityDials:
        return std::make_unique<CityDialsWidget>();
    default:
        return nullptr;
    }
}

std::unique_ptr<PainterItem> makeTime(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults)
{
    // Held as a TimeWidget because applySettings is declared there; the return converts it to the
    // base pointer.
    std::unique_ptr<TimeWidget> widget = make(kind, context);
    // The result is dropped: a new widget has no earlier drawing that changed settings could
    // outdate.
    if (widget)
        widget->applySettings(defaults);
    return widget;
}

} // namespace WidgetFamilies
