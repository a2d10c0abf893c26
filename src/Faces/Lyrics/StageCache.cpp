/*
 * Keeps what the lyric stage would otherwise work out anew for each frame: the score, its moving
 * spans, the artwork's colour, line layouts and the dust. Everything lives in file-level statics
 * with no lock, so calls that use them must not overlap. score() and spans() compare lyrics by
 * value, while the layout and dust tables belong to one score and are emptied by forget(), which
 * the layout functions call first. stardust() builds on that: a layout from dustEntry(), points
 * for each word from wordSamples(), then a fixed number of motes shared out by ink.
 */
#include "Faces/Lyrics/StageCache.h"

#include "Faces/Kit/Symbols.h"
#include "Faces/Lyrics/Glyphs.h"
#include "Faces/Lyrics/LyricStageTiming.h"
#include "Faces/NowPlaying/ArtImage.h"

#include "Core/Lyrics/LyricStardust.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <cstdint>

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

// An empty colour is a result too: it records that this artwork gave none, so it is not tried
// again.
struct LivelyEntry
{
    QByteArray artwork;
    std::optional<RGB> colour;
};

std::optional<ScoreEntry> s_lastScore;
std::optional<SpansEntry> s_lastSpans;
std::optional<LivelyEntry> s_lastLively;
// A copy of the score that the layout and dust tables were built for, so it can still be compared
// after the caller's score is gone.
std::optional<LyricStage::Score> s_lastLayoutScore;
// The score last asked about, so a frame of the same stage skips comparing.
const LyricStage::Score *s_lastLayoutAddress = nullptr;
QHash<QString, LyricStage::Captions::LineLayout> s_layouts;
struct DustEntry
{
    LyricStage::Captions::LineLayout layout;
    // Unset until the line is first sampled; an empty list means it was sampled and had nothing to
    // show.
    std::optional<QList<Mote>> motes;
};
QHash<QString, DustEntry> s_dust;
QHash<QString, WordSamples> s_wordDust;
// The sum of the points held in s_wordDust. It must be reset wherever that table is cleared.
int s_cachedPointCount = 0;

// The key names a line only by its number, so it is unique within one score alone; the tables must
// be emptied when the score changes.
QString layoutKey(int line, ClockFont font, bool narrow)
{
    return QString::number(line) + u' ' + storedName(font) + u' '
           + (narrow ? QStringLiteral("narrow") : QStringLiteral("wide"));
}

// The raster is 108 px or 1.8 em high, with the outline's origin on row 54. At 2,048 px by 16 a
// long word makes 128 strips.
constexpr int RasterHeight = 108;
constexpr int RasterMiddle = 54;
constexpr double RasterEm = 60;
constexpr int MaxRasterWidth = 2048;
constexpr int StripWidth = 16;
constexpr int MaxWordPoints = 1000;
// Out of 255, so a pixel at the edge of a letter counts once it is a little more than half
// covered.
constexpr int LitAbove = 140;

// Must give the same value for the same arguments: a strip's shift is worked out once to paint it
// and again to place its points.
double unitHash(std::uint64_t n, std::uint64_t k)
{
    return LyricStage::Seeded::unit(n, k);
}

// The closed contours of an outline, one path each.
QList<QPainterPath> splitContours(const QPainterPath &path)
{
    QList<QPainterPath> contours;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        switch (element.type) {
        case QPainterPath::MoveToElement:
            contours.append(QPainterPath(element));
            break;
        case QPainterPath::LineToElement:
            if (!contours.isEmpty())
                contours.last().lineTo(element);
            break;
        case QPainterPath::CurveToElement:
            if (!contours.isEmpty() && i + 2 < path.elementCount())
                contours.last().cubicTo(element, path.elementAt(i + 1), path.elementAt(i + 2));
            // A curve takes three elements, the first control point and two data elements, so the
            // two already used are stepped over.
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    return contours;
}

// The word at 60 px per em, sampled on every second pixel. A word too wide
// for 2,048 px is drawn as evenly spaced 16 px windows onto the whole word.
WordSamples rasterSamples(const QString &text, ClockFont font)
{
    const Glyphs::Word outline = Glyphs::word(text, font, false);
    // The width with a margin of 0.3 em, in pixels. The negated test below also turns away a width
    // that is not a number.
    const double D = std::floor((outline.width + 0.3) * RasterEm);
    if (!(D >= 1))
        return {};
    const int wpx = int(std::min(double(MaxRasterWidth), D));
    // 32-bit pixels: QPainter fills them natively, far faster than grey.
    QImage raster(wpx, RasterHeight, QImage::Format_RGB32);
    if (raster.isNull())
        return {};
    raster.fill(Qt::black);
    const int sw = D <= wpx ? wpx : StripWidth;
    const int strips = wpx / sw;
    // How far each strip's window slides on beyond the last. For D = 3,000 it is 952 / 128 =
    // 7.4375 px, so the 128 shifts add up to the 952 px that did not fit; for a word that fits it
    // is 0.
    const double step = (D - wpx) / strips;
    auto shift = [&](int strip) { return (strip + unitHash(std::uint64_t(strip), 45)) * step; };
    QPainterPath path = outline.path;
    path.setFillRule(Qt::WindingFill);
    // Each strip fills only the contours that reach into it: filling the whole
    // outline 128 times costs seconds for a long word.
    const QList<QPainterPath> contours = strips > 1 ? splitContours(path) : QList<QPainterPath>();
    QList<QRectF> contourBounds;
    for (const QPainterPath &contour : contours)
        contourBounds.append(contour.boundingRect());
    {
        QPainter painter(&raster);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        for (int i = 0; i < strips; ++i) {
            painter.save();
            painter.setClipRect(i * sw, 0, sw, RasterHeight);
            const double offset = 0.5 * D - (sw == wpx ? 0 : shift(i));
            painter.translate(offset, RasterMiddle);
            painter.scale(RasterEm, RasterEm);
            if (contours.isEmpty()) {
                painter.drawPath(path);
            } else {
                const double left = (i * sw - offset) / RasterEm;
                const double right = ((i + 1) * sw - offset) / RasterEm;
                QPainterPath window;
                window.setFillRule(Qt::WindingFill);
                // Leaving out a contour that misses the strip cannot alter the fill there, as a
                // contour winds only around points inside its bounds. Those that reach in go into
                // one path, so holes in letters stay open.
                for (int c = 0; c < contours.size(); ++c) {
                    if (contourBounds.at(c).right() >= left && contourBounds.at(c).left() <= right)
                        window.addPath(contours.at(c));
                }
                if (!window.isEmpty())
                    painter.drawPath(window);
            }
            painter.restore();
        }
    }
    auto lit = [&](int row, int column) {
        return qRed(reinterpret_cast<const QRgb *>(raster.constScanLine(row))[column]) > LitAbove;
    };
    // The lit pixels are counted first so that the second pass can spread its picks evenly over
    // all of them, rather than use them up on the top rows.
    qint64 litCount = 0;
    for (int r = 0; r < RasterHeight; r += 2) {
        for (int c = 0; c < wpx; c += 2)
            litCount += lit(r, c) ? 1 : 0;
    }
    if (litCount == 0)
        return {};
    const qint64 taking = std::min<qint64>(litCount, MaxWordPoints);
    WordSamples samples;
    samples.points.reserve(taking);
    qint64 k = 0;
    for (int r = 0; r < RasterHeight && samples.points.size() < taking; r += 2) {
        for (int c = 0; c < wpx; c += 2) {
            if (!lit(r, c))
                continue;
            // Takes lit pixel k when it is the next one due: with 2,500 lit and 1,000 to take,
            // that is k = 0, 2, 5, 7, 10 and so on. With 1,000 or fewer, each one is taken. Once
            // all are taken the left side equals litCount, which k does not reach, so the rest of
            // the row adds nothing.
            if (samples.points.size() * litCount / taking == k) {
                const std::uint64_t o = std::uint64_t(r) * std::uint64_t(wpx) + std::uint64_t(c);
                // Undoes the strip's shift and the centring used in painting, so the point is
                // relative to the middle of the whole word. The hash moves it off the sampling
                // grid, which would otherwise show as rows.
                const double x = c + 2 * unitHash(o, 21) + (sw == wpx ? 0 : shift(c / sw))
                                 - 0.5 * D;
                const double y = r + 2 * unitHash(o, 22) - RasterMiddle;
                samples.points.append({x / RasterEm, y / RasterEm});
            }
            ++k;
        }
    }
    // Scales the count up to the full width, so a word seen through strips weighs as much as if it
    // had been drawn whole: by 3,000 / 2,048 for D = 3,000.
    samples.ink = D * double(litCount) / wpx;
    return samples;
}

double roundHalfAway(double x)
{
    return std::round(x);
}

// Finds or makes a line's layout for the dust, leaving the motes unset. The reference holds only
// until s_dust next changes, so use it at once or copy from it.
DustEntry &dustEntry(const LyricStage::Score &score, int line, ClockFont font, double aspect)
{
    forget(score);
    const bool narrow = aspect < 1.25;
    const QString key = layoutKey(line, font, narrow);
    if (const auto cached = s_dust.find(key); cached != s_dust.end())
        return *cached;
    if (s_dust.size() >= DustLimit)
        s_dust.clear();
    const LyricStage::WordRange range = score.lines.at(line);
    // A copy, so dropping the symbols leaves the score alone. Dust has no pictograms, and without
    // this the layout would keep room for them.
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
    // The layout saw the copied words counted from 0. Adding the line's start makes the indices
    // fit the score again: slot word 3 of a line starting at 12 becomes 15.
    for (LyricStage::Captions::Slot &slot : layout.wordSlots)
        slot.wordIndex += range.begin;
    return *s_dust.insert(key, DustEntry{layout, std::nullopt});
}

} // namespace

// Equal lyrics give back the same Score object even when the state is a new one. That steady
// address is what lets forget() take its short way out.
std::shared_ptr<const LyricStage::Score> score(const LyricsModel::State &lyrics)
{
    if (lyrics.kind != LyricsModel::Kind::Found || !lyrics.lyrics)
        return nullptr;
    if (s_lastScore && s_lastScore->lyrics == *lyrics.lyrics)
        return s_lastScore->score;
    // A word keeps its pictogram only where there is one to draw: else the
    // captions would leave an empty box beside it.
    auto built = std::make_shared<const LyricStage::Score>(*lyrics.lyrics, &Symbols::contains);
    s_lastScore = ScoreEntry{*lyrics.lyrics, built};
    // The old score may be freed now and a new one made at its address.
    s_lastLayoutAddress = nullptr;
    return built;
}

QList<LyricStage::TimeRange> spans(const LyricsModel::State &lyrics, FaceStyle look, bool still)
{
    // Goes first because it also establishes that lyrics.lyrics is set, which the comparison below
    // relies on.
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

// Works the colour out on each call and leaves the statics here alone; lively() is the cached way
// in.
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
    if (s_lastLively && sameArtwork(s_lastLively->artwork, artwork)) {
        // Hold the newest buffer, so the next frame compares one pointer.
        s_lastLively->artwork = *artwork;
        return s_lastLively->colour;
    }
    const std::optional<RGB> colour = livelySync(artwork);
    s_lastLively = LivelyEntry{*artwork, colour};
    return colour;
}

// Empties the layout and dust tables unless they were built for this score. An equal score at
// another address keeps them.
void forget(const LyricStage::Score &unless)
{
    // The address alone is not enough: a score made where a freed one stood
    // would inherit its layouts. Its shape and timing are cheap to compare.
    if (s_lastLayoutAddress == &unless && s_lastLayoutScore
        && s_lastLayoutScore->words.size() == unless.words.size()
        && s_lastLayoutScore->exits == unless.exits)
        return;
    // Noted before the full comparison, so an equal score that has moved is compared in full only
    // once.
    s_lastLayoutAddress = &unless;
    if (s_lastLayoutScore && *s_lastLayoutScore == unless)
        return;
    s_layouts.clear();
    s_dust.clear();
    s_wordDust.clear();
    s_cachedPointCount = 0;
    s_lastLayoutScore = unless;
}

// Unlike the dust's layout this one keeps the symbols and works on the score's own words, so its
// indices need no correction. The aspect counts only as narrow or wide, below 1.25 or not, so
// resizing within either reuses the layout.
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
    // One width per word of the line, in order: widths[0] belongs to the word at range.begin.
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
    return dustEntry(score, line, font, aspect).layout;
}

// Keyed by text and font rather than by line, so a word that recurs in a song is sampled once.
// Words without points are kept as well.
WordSamples wordSamples(const QString &text, ClockFont font)
{
    const QString key = storedName(font) + QChar(0x1F) + text;
    if (const auto cached = s_wordDust.constFind(key); cached != s_wordDust.cend())
        return *cached;
    const WordSamples samples = rasterSamples(text, font);
    const int count = int(samples.points.size());
    // Makes room before inserting by dropping the whole table. The words in use are not lost,
    // since callers get copies.
    if (s_cachedPointCount + count > DustPointBudget || s_wordDust.size() > DustWordLimit - 1) {
        s_wordDust.clear();
        s_cachedPointCount = 0;
    }
    s_wordDust.insert(key, samples);
    s_cachedPointCount += count;
    return samples;
}

int cachedPointCount()
{
    return s_cachedPointCount;
}

std::pair<LyricStage::Captions::LineLayout, QList<Mote>> stardust(const LyricStage::Score &score,
                                                                  int line,
                                                                  ClockFont font,
                                                                  double aspect)
{
    {
        const DustEntry &entry = dustEntry(score, line, font, aspect);
        if (entry.motes)
            return {entry.layout, *entry.motes};
    }
    // Sampling may not touch the dust table, but look the entry up again anyway.
    const LyricStage::Captions::LineLayout layout = dustEntry(score, line, font, aspect).layout;
    QList<WordSamples> samples;
    double total = 0;
    for (const LyricStage::Captions::Slot &slot : layout.wordSlots) {
        samples.append(wordSamples(score.words.at(slot.wordIndex).text, font));
        total += samples.last().ink;
    }
    QList<Mote> motes;
    if (total > 0) {
        motes.reserve(MotesPerLine);
        double running = 0;
        for (int i = 0; i < layout.wordSlots.size(); ++i) {
            const LyricStage::Captions::Slot &slot = layout.wordSlots.at(i);
            const QList<QPointF> &points = samples.at(i).points;
            running += samples.at(i).ink;
            // Rounds the running total instead of each word's share, so errors do not build up:
            // three words of equal ink sharing 100 motes get 33, 34 and 33. A word that fell short
            // leaves its motes to the next.
            const int target = int(roundHalfAway(running / total * MotesPerLine));
            const qint64 count = target - motes.size();
            const qint64 n = points.size();
            for (qint64 j = 0; j < count && n > 0; ++j) {
                // Spreads the picks over the whole word, repeating points if there are too few: 4
                // motes from 1,000 points take 0, 250, 500 and 750, while 6 from 3 take 0, 0, 1,
                // 1, 2, 2.
                const QPointF p = points.at(j * n / count);
                motes.append({p.x() * slot.emphasis + slot.x,
                              p.y() * slot.emphasis + slot.y,
                              slot.wordIndex});
            }
        }
    }
    // Looked up afresh so the motes land in the entry now in the table. An empty list is stored
    // too, which saves sampling a blank line again.
    dustEntry(score, line, font, aspect).motes = motes;
    return {layout, motes};
}

} // namespace StageCache
