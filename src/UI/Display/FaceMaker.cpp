#include "UI/Display/FaceMaker.h"

#include "Faces/Builder/FaceView.h"

std::unique_ptr<FaceView> makeFace(Face face, const FacePageContext &context)
{
    return std::make_unique<FaceView>(face,
                                      std::nullopt,
                                      FaceView::Context{context.jobs,
                                                        context.controlsVisible,
                                                        {},
                                                        context.calendar,
                                                        context.weather},
                                      context.defaults,
                                      context.clock);
}
