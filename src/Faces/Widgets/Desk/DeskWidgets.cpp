/*
 * Builds the desk card for a widget kind and passes ownership to the caller. The three music kinds
 * share one class, which is told the kind and given the context's player model; other cards take
 * the settings or nothing.
 */
#include "Faces/Widgets/WidgetFamilies.h"

#include "Faces/Widgets/Desk/DaysSinceWidget.h"
#include "Faces/Widgets/Desk/MusicWidget.h"
#include "Faces/Widgets/Desk/StatusWidget.h"
#include "Faces/Widgets/Desk/TextOfTheDayWidgets.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makeDesk(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults)
{
    switch (kind) {
    case WidgetKind::AlbumArt:
    case WidgetKind::MiniPlayer:
    case WidgetKind::Record:
        return std::make_unique<MusicWidget>(kind, context.nowPlaying);
    case WidgetKind::Quote:
        return std::make_unique<QuoteWidget>();
    case WidgetKind::WordOfDay:
        return std::make_unique<WordOfDayWidget>();
    case WidgetKind::DaysSince:
        return std::make_unique<DaysSinceWidget>(defaults);
    case WidgetKind::Status:
        return std::make_unique<StatusWidget>(defaults);
    // Kinds of other families end here, so callers must be ready for null.
    default:
        return nullptr;
    }
}

} // namespace WidgetFamilies
