#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Look/RGB.h"
#include "Core/Lyrics/LyricScore.h"
#include "Faces/Lyrics/LyricCaptions.h"
#include "Sources/LyricsModel.h"

#include <QByteArray>
#include <QList>
#include <QPointF>

#include <memory>
#include <optional>
#include <utility>

// The lyric stage's caches, shared by every stage on screen. Main thread
// only; each is emptied whole at its bound, and they hand out values (or
// shared pointers), never references into themselves.
namespace StageCache {

// The score of found lyrics, built once per document.
std::shared_ptr<const LyricStage::Score> score(const LyricsModel::State &lyrics);
// The score's moving spans for the look and reduced motion; empty unless found.
QList<LyricStage::TimeRange> spans(const LyricsModel::State &lyrics, FaceStyle look, bool still);
// The album accent of the artwork, kept for the last artwork.
std::optional<RGB> lively(const std::optional<QByteArray> &artwork);
// The same without the cache.
std::optional<RGB> livelySync(const std::optional<QByteArray> &artwork);
// Drops the per-score layouts unless they were made for this score.
void forget(const LyricStage::Score &unless);

inline constexpr int CaptionLayoutLimit = 256;
// A line's caption layout for the typeface and the stage's shape.
LyricStage::Captions::LineLayout captionLayout(const LyricStage::Score &score,
                                               int line,
                                               ClockFont font,
                                               double aspect);

inline constexpr int DustLimit = 64;
// A stardust line's layout: the caption layout without symbols.
LyricStage::Captions::LineLayout stardustLayout(const LyricStage::Score &score,
                                                int line,
                                                ClockFont font,
                                                double aspect);

// A point of stardust: in ems from the centre of the line's block, belonging
// to a word of the score.
struct Mote
{
    double x = 0;
    double y = 0;
    int word = 0;

    bool operator==(const Mote &) const = default;
};

inline constexpr int MotesPerLine = 1000;
inline constexpr int DustPointBudget = 65536;
inline constexpr int DustWordLimit = 800;

// Points sampled from a word's rendered outline, in ems of the outline, and
// how much of it is lit.
struct WordSamples
{
    QList<QPointF> points;
    double ink = 0;
};

// The samples of a word in the typeface; cached within the point budget.
WordSamples wordSamples(const QString &text, ClockFont font);
// The number of points the word cache holds.
int cachedPointCount();

// A stardust line's layout with its motes: exactly 1,000 when any of its
// words has ink, shared by ink; none otherwise.
std::pair<LyricStage::Captions::LineLayout, QList<Mote>> stardust(const LyricStage::Score &score,
                                                                  int line,
                                                                  ClockFont font,
                                                                  double aspect);

} // namespace StageCache
