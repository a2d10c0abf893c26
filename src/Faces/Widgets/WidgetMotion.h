#pragma once

class PainterItem;

namespace WidgetMotion {

// Hands the desktop's wish for less motion to a board widget that moves on
// its own; widgets that only step with the clock ignore it.
void setReduceMotion(PainterItem &item, bool reduce);

} // namespace WidgetMotion
