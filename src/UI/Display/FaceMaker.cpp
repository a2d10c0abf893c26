#include "UI/Display/FaceMaker.h"

#include "Faces/Builder/FaceView.h"
#include "Platform/Foley.h"

std::unique_ptr<FaceView> makeFace(Face face, const FacePageContext &context)
{
    FaceView::Context faceContext{context.jobs, context.controlsVisible, {}, {}};
    if (Foley *foley = context.foley) {
        faceContext.sound = [foley](FoleySound sound, bool night) { foley->play(sound, night); };
    }
    return std::make_unique<FaceView>(face,
                                      std::nullopt,
                                      std::move(faceContext),
                                      context.defaults,
                                      context.clock);
}
