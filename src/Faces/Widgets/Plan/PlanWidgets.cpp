/*
 * Builds the card for a plan kind: four kinds share PlanWidget, which is handed its kind, and the
 * daily brief and reminders have classes of their own. A kind outside this family yields null, so
 * a caller has to check the result before using it.
 */
#include "Faces/Widgets/WidgetFamilies.h"

#include "Faces/Widgets/Plan/DailyBriefWidget.h"
#include "Faces/Widgets/Plan/PlanWidget.h"
#include "Faces/Widgets/Plan/RemindersWidget.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makePlan(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults)
{
    switch (kind) {
    case WidgetKind::UpNext:
    case WidgetKind::MonthDots:
    case WidgetKind::WeekAhead:
    case WidgetKind::Agenda:
        return std::make_unique<PlanWidget>(kind, context.calendar, defaults);
    case WidgetKind::DailyBrief:
        return std::make_unique<DailyBriefWidget>(context.weather, context.calendar, defaults);
    case WidgetKind::Reminders:
        return std::make_unique<RemindersWidget>(context.calendar, defaults);
    default:
        return nullptr;
    }
}

} // namespace WidgetFamilies
