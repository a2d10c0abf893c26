#include "UI/FaceMaker.h"

#include "UI/FaceStandIn.h"

std::unique_ptr<PainterItem> makeFace(Face face, const FacePageContext &context)
{
    return std::make_unique<FaceStandIn>(face, context.defaults);
}
