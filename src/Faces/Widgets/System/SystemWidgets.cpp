#include "Faces/Widgets/WidgetFamilies.h"

namespace WidgetFamilies {

std::unique_ptr<PainterItem> makeSystem(WidgetKind, const FaceView::Context &, const Defaults &)
{
    return nullptr;
}

} // namespace WidgetFamilies
