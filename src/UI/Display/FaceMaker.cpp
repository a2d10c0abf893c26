/*
 * Copies the stores and models a page was given into the context of a new FaceView. They pass
 * through as the pointers and references they came as, and nothing here takes ownership of them.
 */
#include "UI/Display/FaceMaker.h"

#include "Core/Breaks/BreakController.h"
#include "Faces/Builder/FaceView.h"
#include "Platform/Foley.h"

static std::function<bool()> resting(const BreakController *breaks)
{
    // Without a controller the result is an empty function, not one that answers false, so it has
    // to be tested before it is called.
    if (!breaks)
        return {};
    return [breaks] { return breaks->phase().is(BreakPhase::State::Resting); };
}

std::unique_ptr<FaceView> makeFace(Face face, const FacePageContext &context)
{
    FaceView::Context faceContext{context.jobs, context.controlsVisible, resting(context.breaks)};
    faceContext.breaks = context.breaks;
    faceContext.timers = context.timers;
    faceContext.defaults = &context.defaults;
    faceContext.nowPlaying = context.nowPlaying;
    faceContext.calendar = context.calendar;
    faceContext.weather = context.weather;
    faceContext.lyricsFetch = context.lyricsFetch;
    faceContext.system = context.system;
    faceContext.batteries = context.batteries;
    // The lambda captures the bare pointer, not the context, which is only borrowed for this call.
    if (Foley *foley = context.foley) {
        faceContext.sound = [foley](FoleySound sound, bool night) { foley->play(sound, night); };
    }
    return std::make_unique<FaceView>(face,
                                      std::nullopt,
                                      std::move(faceContext),
                                      context.defaults,
                                      context.clock);
}
