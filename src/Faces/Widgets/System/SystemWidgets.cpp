/*
 * Creates the item for a system or batteries widget and hands it the matching source from the
 * context; any other kind gives null, so the caller can tell that nothing was made.
 */
#include "Faces/Widgets/WidgetFamilies.h"

#include "Faces/Widgets/System/BatteriesWidget.h"
#include "Faces/Widgets/System/SystemFace.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makeSystem(WidgetKind kind,
                                        const FaceView::Context &context,
                                        const Defaults &)
{
    if (SystemFace::isSystemKind(kind))
        return std::make_unique<SystemFace>(kind, context.system);
    if (kind == WidgetKind::Batteries)
        return std::make_unique<BatteriesWidget>(context.batteries);
    return nullptr;
}

} // namespace WidgetFamilies
