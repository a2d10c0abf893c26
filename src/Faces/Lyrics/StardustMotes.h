#pragma once

#include "Faces/Lyrics/LyricFrame.h"

#include <vector>

// The dust of the stardust look: a line's 1,000 motes wait scattered, fly
// into its words just before each is sung, sparkle while it is sung and
// scatter again when the line is over, over 60 slowly rising motes.
namespace StardustMotes {

// One mote of a frame, in full-size coordinates: a square `size` wide when
// that is under 2, else a dot `size` across, centred on (x, y). Its level
// is its opacity in eighths, (level % Shades + 0.5) / Shades, in the ink
// below Shades and in the glow colour from there on.
struct Dot
{
    double x = 0;
    double y = 0;
    double size = 0;
    int level = 0;
    // Which mote it is: a frame's dots come in rising order of it, so two
    // frames' are matched without sorting.
    int id = 0;
};
constexpr int Shades = 8;
constexpr int Levels = 2 * Shades;

// Line L's visible motes at the frame's time. Every mote's place is a
// function of the score, the line and the time.
std::vector<Dot> dots(const LyricFrame &frame, int line);

// Fills the dots through the painter, each level's at once: the ink for
// the lower levels, the glow colour for the upper ones.
void paint(QPainter &painter, const std::vector<Dot> &dots, const QColor &ink, const QColor &glow);
// Draws line L's motes at the frame's time through the painter.
void draw(QPainter &painter, const LyricFrame &frame, int line);

} // namespace StardustMotes
