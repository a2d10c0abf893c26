#pragma once

#include "Faces/Lyrics/LyricFrame.h"

// One line at a time as a centred block that gathers out of dust, wipes each
// word in as it is sung with a soft glow, and dissolves again.
namespace StardustLook {

void draw(QPainter &painter, const LyricFrame &frame);

} // namespace StardustLook
