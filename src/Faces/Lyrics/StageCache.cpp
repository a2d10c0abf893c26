#include "Faces/Lyrics/StageCache.h"

#include "Faces/Lyrics/Glyphs.h"
#include "Faces/Lyrics/LyricStageTiming.h"
#include "Faces/NowPlaying/ArtImage.h"

#include <QHash>

namespace StageCache {

namespace {

struct ScoreEntry
{
    Lyrics lyrics;
    std::shared_ptr<const LyricStage::Score> score;
};

struct SpansEntry
{
    Lyrics lyrics;
    FaceStyle look;
    bool still;
    QList<LyricStage::TimeRange> spans;
};

struct LivelyEntry
{
    QByteArray artwork;
    std::optional<RGB> colour;
};

std::optional<ScoreEntry> s_lastScore;
std::optional<SpansEntry> s_lastSpans;
std::optional<LivelyEntry> s_lastLively;
std::optional<LyricStage::Score> s_lastLayoutScore;
// The score last asked about, so a frame of the same stage skips comparing.
const LyricStage::Score *s_lastLayoutAddress = nullptr;
QHash<QString, LyricStage::Captions::LineLayout> s_layouts;
QHash<QString, LyricStage::Captions::LineLayout> s_dust;

QString layoutKey(int line, ClockFont font, bool narrow)
{
    return QString::number(line) + u' ' + storedName(font) + u' '
           + (narrow ? QStringLiteral("narrow") : QStringLiteral("wide"));
}

} // namespace

std::shared_ptr<const LyricStage::Score> score(const LyricsModel::State &lyrics)
{
    if (lyrics.kind != LyricsModel::Kind::Found || !lyrics.lyrics)
        return nullptr;
    if (s_lastScore && s_lastScore->lyrics == *lyrics.lyrics)
        return s_lastScore->score;
    auto built = std::make_shared<const LyricStage::Score>(*lyrics.lyrics);
    s_lastScore = ScoreEntry{*lyrics.lyrics, built};
    return built;
}

QList<LyricStage::TimeRange> spans(const LyricsModel::State &lyrics, FaceStyle look, bool still)
{
    const std::shared_ptr<const LyricStage::Score> found = score(lyrics);
    if (!found)
        return {};
    if (s_lastSpans && s_lastSpans->lyrics == *lyrics.lyrics && s_lastSpans->look == look
        && s_lastSpans->still == still)
        return s_lastSpans->spans;
    const QList<LyricStage::TimeRange> moving = found->moving(look == FaceStyle::Spotlight,
                                                              look == FaceStyle::Stardust,
                                                              still);
    s_lastSpans = SpansEntry{*lyrics.lyrics, look, still, moving};
    return moving;
}

std::optional<RGB> livelySync(const std::optional<QByteArray> &artwork)
{
    if (!artwork)
        return std::nullopt;
    const std::optional<std::array<RGB, 4>> palette = ArtPalette::colors(artwork);
    if (!palette)
        return std::nullopt;
    return LyricStage::lively(QList<RGB>(palette->cbegin(), palette->cend()));
}

std::optional<RGB> lively(const std::optional<QByteArray> &artwork)
{
    if (!artwork)
        return std::nullopt;
    if (s_lastLively && s_lastLively->artwork == *artwork)
        return s_lastLively->colour;
    const std::optional<RGB> colour = livelySync(artwork);
    s_lastLively = LivelyEntry{*artwork, colour};
    return colour;
}

void forget(const LyricStage::Score &unless)
{
    if (s_lastLayoutAddress == &unless && s_lastLayoutScore)
        return;
    s_lastLayoutAddress = &unless;
    if (s_lastLayoutScore && *s_lastLayoutScore == unless)
        return;
    s_layouts.clear();
    s_dust.clear();
    s_lastLayoutScore = unless;
}

LyricStage::Captions::LineLayout captionLayout(const LyricStage::Score &score,
                                               int line,
                                               ClockFont font,
                                               double aspect)
{
    forget(score);
    const bool narrow = aspect < 1.25;
    const QString key = layoutKey(line, font, narrow);
    if (const auto cached = s_layouts.constFind(key); cached != s_layouts.cend())
        return *cached;
    if (s_layouts.size() >= CaptionLayoutLimit)
        s_layouts.clear();
    const LyricStage::WordRange range = score.lines.at(line);
    QList<double> widths;
    for (int i = range.begin; i < range.end; ++i)
        widths.append(Glyphs::width(score.words.at(i).text, font, false));
    const LyricStage::Captions::LineLayout layout
        = LyricStage::Captions::layout(range, score.words, widths, narrow ? 7.4 : 10.6);
    s_layouts.insert(key, layout);
    return layout;
}

LyricStage::Captions::LineLayout stardustLayout(const LyricStage::Score &score,
                                                int line,
                                                ClockFont font,
                                                double aspect)
{
    forget(score);
    const bool narrow = aspect < 1.25;
    const QString key = layoutKey(line, font, narrow);
    if (const auto cached = s_dust.constFind(key); cached != s_dust.cend())
        return *cached;
    if (s_dust.size() >= DustLimit)
        s_dust.clear();
    const LyricStage::WordRange range = score.lines.at(line);
    QList<LyricStage::Word> words = score.words.mid(range.begin, range.end - range.begin);
    QList<double> widths;
    for (LyricStage::Word &word : words) {
        word.symbol.reset();
        widths.append(Glyphs::width(word.text, font, false));
    }
    LyricStage::Captions::LineLayout layout = LyricStage::Captions::layout({0, int(words.size())},
                                                                           words,
                                                                           widths,
                                                                           narrow ? 7.4 : 10.6);
    for (LyricStage::Captions::Slot &slot : layout.wordSlots)
        slot.wordIndex += range.begin;
    s_dust.insert(key, layout);
    return layout;
}

} // namespace StageCache
