#pragma once

#include "Faces/Lyrics/LyricFrame.h"

// The dust of the stardust look: a line's 1,000 motes wait scattered, fly
// into its words just before each is sung, sparkle while it is sung and
// scatter again when the line is over, over 60 slowly rising motes.
namespace StardustMotes {

// Draws line L's motes at the frame's time, in full-size coordinates.
// Every mote's place is a function of the score, the line and the time.
void draw(QPainter &painter, const LyricFrame &frame, int line);

} // namespace StardustMotes
