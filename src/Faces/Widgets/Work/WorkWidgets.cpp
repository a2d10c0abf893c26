/*
 * Builds the card for a work widget kind from the services in the face's context and hands its
 * ownership to the caller. The widgets borrow those services, so the context's objects have to
 * outlive them. A null result means no card was made here, either because the kind isn't one of
 * these or because the timer store is absent.
 */
#include "Faces/Widgets/WidgetFamilies.h"

#include "Faces/Widgets/Work/AwayWidget.h"
#include "Faces/Widgets/Work/BreakHistoryWidget.h"
#include "Faces/Widgets/Work/BreaksWidget.h"
#include "Faces/Widgets/Work/JobsWidget.h"
#include "Faces/Widgets/Work/NextBreakWidget.h"
#include "Faces/Widgets/Work/ScreenTimeWidget.h"
#include "Faces/Widgets/Work/TimerWidget.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makeWork(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults)
{
    switch (kind) {
    case WidgetKind::Away: {
        auto away = std::make_unique<AwayWidget>(&context.jobs);
        // Settings are applied while the concrete type is still at hand; the caller gets a plain
        // PainterItem.
        away->applySettings(defaults);
        return away;
    }
    case WidgetKind::Jobs:
        return std::make_unique<JobsWidget>(&context.jobs);
    case WidgetKind::Timers:
        // Without the timer store the plain card stands in.
        if (context.timers)
            return std::make_unique<TimerWidget>(*context.timers);
        return nullptr;
    case WidgetKind::Breaks: {
        auto breaks = std::make_unique<BreaksWidget>(context.breaks);
        breaks->applySettings(defaults);
        return breaks;
    }
    case WidgetKind::NextBreak:
        // A null controller is passed on as it is, since the widget shows breaks as off without
        // one.
        return std::make_unique<NextBreakWidget>(context.breaks);
    case WidgetKind::ScreenTime:
        return std::make_unique<ScreenTimeWidget>(context.breaks);
    case WidgetKind::BreakHistory:
        return std::make_unique<BreakHistoryWidget>(context.breaks);
    default:
        return nullptr;
    }
}

} // namespace WidgetFamilies
