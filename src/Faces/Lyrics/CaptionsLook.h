#pragma once

#include "Faces/Lyrics/LyricCaptions.h"
#include "Faces/Lyrics/LyricFrame.h"

class QPainter;

// The kinetic captions: the current line in one to three rows of large words
// that rise in as they are sung, the line before receding above as a ghost.
namespace CaptionsLook {

// Draws nothing before the first word's onset.
void draw(QPainter &painter, const LyricFrame &frame);

// The font size in points of a layout on this stage.
double em(const LyricStage::Captions::LineLayout &layout, const LyricFrame &frame);

} // namespace CaptionsLook
