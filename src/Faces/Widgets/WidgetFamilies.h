#pragma once

#include "Core/Boards/WidgetKind.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/PainterItem.h"

#include <memory>

class Defaults;

// The compact views of the widget kinds, one family a file. Each returns null
// for a kind that is not its own, and the board asks them in turn.
namespace WidgetFamilies {

using Make = std::unique_ptr<PainterItem> (*)(WidgetKind kind,
                                              const FaceView::Context &context,
                                              const Defaults &defaults);

// Clocks, calendar and weather widgets, dates, progress, sun and moon.
std::unique_ptr<PainterItem> makeTime(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults);
// Processor, memory, disk, network, uptime, batteries and the summary.
std::unique_ptr<PainterItem> makeSystem(WidgetKind kind,
                                        const FaceView::Context &context,
                                        const Defaults &defaults);
// Away, jobs, timers and the break widgets.
std::unique_ptr<PainterItem> makeWork(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults);
// The day's plan: up next, month dots, week ahead, agenda, brief, reminders.
std::unique_ptr<PainterItem> makePlan(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults);
// Temperature, hourly, wind and forecast cards.
std::unique_ptr<PainterItem> makeSky(WidgetKind kind,
                                     const FaceView::Context &context,
                                     const Defaults &defaults);
// Music, quote, word of the day, days since and status.
std::unique_ptr<PainterItem> makeDesk(WidgetKind kind,
                                      const FaceView::Context &context,
                                      const Defaults &defaults);
// Now playing, the note and photos.
std::unique_ptr<PainterItem> makeMedia(WidgetKind kind,
                                       const FaceView::Context &context,
                                       const Defaults &defaults);

inline constexpr Make all[]
    = {&makeTime, &makeSystem, &makeWork, &makePlan, &makeSky, &makeDesk, &makeMedia};

} // namespace WidgetFamilies
