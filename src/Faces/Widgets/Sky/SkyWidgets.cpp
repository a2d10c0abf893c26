/*
 * Builds a weather card for the four weather kinds over the context's model and the given
 * settings, and gives null for any other kind, so test the result before use.
 */
#include "Faces/Widgets/WidgetFamilies.h"

#include "Faces/Widgets/Sky/SkyWidget.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makeSky(WidgetKind kind,
                                     const FaceView::Context &context,
                                     const Defaults &defaults)
{
    switch (kind) {
    case WidgetKind::Temperature:
    case WidgetKind::Hourly:
    case WidgetKind::Wind:
    case WidgetKind::Forecast:
        return std::make_unique<SkyWidget>(kind, context.weather, defaults);
    default:
        return nullptr;
    }
}

} // namespace WidgetFamilies
