#pragma once

#include "Core/Lyrics/LyricScore.h"

#include <QList>

// The kinetic captions' model: how a line breaks into rows and where each
// word sits, in ems from the block's centre, and how a word moves at a moment.
namespace LyricStage::Captions {

inline constexpr double WordGap = 0.34;
inline constexpr double RowPitch = 1.24;

struct Slot
{
    int wordIndex = 0;
    int row = 0;
    double x = 0; // centre of the word's box
    double y = 0; // centre of its row, downwards
    double emphasis = 1;
    double wordWidth = 0;
    double iconWidth = 0;

    bool operator==(const Slot &) const = default;
};

struct LineLayout
{
    QList<Slot> wordSlots; // by word index ("slots" is a Qt keyword)
    int rowCount = 0;
    double scaleRatio = 0.1; // font size over the stage unit
    double maxRowWidth = 0;
    double totalHeightEm = 0;

    bool operator==(const LineLayout &) const = default;
};

struct WordMotion
{
    double progress = 0;
    double hold = 0;
    double yOffset = 0;
    double scale = 1;
    double sharpAlpha = 0;
    double softAlpha = 0;
    double alpha = 0;
};

// `rawWidths` holds the upright width in ems of each word of the line.
LineLayout layout(const WordRange &line,
                  const QList<Word> &words,
                  const QList<double> &rawWidths,
                  double maxEmWidth);

// Consecutive ranges of positions in the line, one a row.
QList<WordRange> partition(
    const QList<double> &widths, const QList<bool> &minor, double space, int rows, double maxWidth);

// Each row's word positions in left-to-right display order, so that
// right-to-left scripts read correctly.
QList<QList<int>> visualRows(const QList<WordRange> &rows, const QList<Word> &lineWords);

WordMotion motion(const Score &score, int word, double at, bool still);

} // namespace LyricStage::Captions
