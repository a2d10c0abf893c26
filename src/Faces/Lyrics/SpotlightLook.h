#pragma once

#include "Faces/Lyrics/LyricFrame.h"

#include <QList>

// One word at a time, large: the word being sung springs up and the words of
// its line sung just before shrink, drift, blur and fade behind it.
namespace LyricStage::Spotlight {

struct CascadePose
{
    int wordIndex = 0;
    double xOffset = 0; // in stage units
    double yOffset = 0; // in stage units, downwards
    double scale = 1;
    double sharpAlpha = 0;
    double softAlpha = 0;
    bool italic = false;

    bool operator==(const CascadePose &) const = default;
};

// Receding words oldest first, the current word last; empty when the word is
// not in the line.
QList<CascadePose> cascade(const Score &score, int line, int current, double at, bool still);

} // namespace LyricStage::Spotlight

namespace SpotlightLook {

void draw(QPainter &painter, const LyricFrame &frame);

} // namespace SpotlightLook
