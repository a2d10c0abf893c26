#include "UI/Display/FaceMaker.h"

#include "Core/Breaks/BreakController.h"
#include "Faces/Builder/FaceView.h"

static std::function<bool()> resting(const BreakController *breaks)
{
    if (!breaks)
        return {};
    return [breaks] { return breaks->phase().is(BreakPhase::State::Resting); };
}

std::unique_ptr<FaceView> makeFace(Face face, const FacePageContext &context)
{
    return std::make_unique<FaceView>(face,
                                      std::nullopt,
                                      FaceView::Context{context.jobs,
                                                        context.controlsVisible,
                                                        resting(context.breaks),
                                                        context.breaks},
                                      context.defaults,
                                      context.clock);
}
