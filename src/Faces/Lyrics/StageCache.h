#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Look/RGB.h"
#include "Core/Lyrics/LyricScore.h"
#include "Faces/Lyrics/LyricCaptions.h"
#include "Sources/LyricsModel.h"

#include <QByteArray>

#include <memory>
#include <optional>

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

} // namespace StageCache
