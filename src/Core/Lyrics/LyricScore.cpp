/*
 * Turns timed lyrics into a schedule for the stage and answers questions about any moment in it.
 * The constructor lays out words first, then the exit of each line, then the quiet ranges between
 * lines, since each stage reads the one before. The queries only read these lists: current() finds
 * the word, presence() and anticipation() derive fades from the quiet ranges, and moving()
 * collects the spans in which something moves. All times are in seconds and share the lyrics'
 * clock.
 */
#include "Core/Lyrics/LyricScore.h"

#include "Core/Lyrics/LyricStardust.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace LyricStage {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
// Bounds on a word's length, applied unless it ends a line that has an explicit end.
constexpr double ShortestWord = 0.18;
constexpr double LongestWord = 4;
// A word sung for 0.35 s or less weighs 0, one sung for 1.2 s or more weighs 1, and the weight
// grows evenly between.
constexpr double WeightFloor = 0.35;
constexpr double WeightSpan = 0.85;
constexpr double MinorBelow = 0.35;
// A line leaves this long after its last word ends, or LineHandover before the next line starts,
// whichever comes first.
constexpr double LineLinger = 1.4;
constexpr double LineHandover = 0.06;
// A quiet range starts 0.5 s after an exit and stops 1.5 s before the next line. With the 3 s
// minimum, a gap counts as quiet from 5 s between exit and next start.
constexpr double QuietAfterExit = 0.5;
constexpr double QuietBeforeLine = 1.5;
constexpr double QuietShortest = 3;
constexpr double PresenceFade = 0.65;
constexpr double AnticipationSpan = 3.5;
constexpr double AnticipationHold = 0.2;

// The word a look illustrates, one symbol to its words.
constexpr struct
{
    const char *symbol;
    // Separated by spaces, in lowercase letters only, because lookups use the form key() produces
    // and nothing else would match.
    const char *words;
} SymbolRows[] = {
    {"heart.fill", "love loved lover lovers loving heart hearts"},
    {"heart.slash.fill", "heartbreak heartbroken broken"},
    {"moon.stars.fill", "night nights midnight moonlight"},
    {"moon.fill", "moon tonight"},
    {"star.fill", "star stars"},
    {"sparkles", "dream dreams dreaming magic shine shining"},
    {"sun.max.fill", "sun sunshine sunlight summer"},
    {"sunrise.fill", "morning sunrise dawn"},
    {"sunset.fill", "sunset"},
    {"cloud.fill", "cloud clouds"},
    {"cloud.rain.fill", "rain raining rainy"},
    {"cloud.bolt.fill", "storm thunder lightning"},
    {"snowflake", "snow winter"},
    {"thermometer.snowflake", "cold freezing"},
    {"wind", "wind"},
    {"flame.fill", "fire flame flames burn burning hot"},
    {"drop.fill", "tear tears cry crying water perfume"},
    {"water.waves", "ocean sea wave waves river"},
    {"mountain.2.fill", "mountain mountains"},
    {"tree.fill", "tree trees"},
    {"leaf.fill", "leaf leaves"},
    {"camera.macro", "flower flowers rose roses"},
    {"bird.fill", "bird birds"},
    {"dog.fill", "dog"},
    {"cat.fill", "cat"},
    {"house.fill", "home house"},
    {"building.2.fill", "city town"},
    {"door.left.hand.closed", "door"},
    {"key.fill", "key keys"},
    {"lock.fill", "lock locked"},
    {"bed.double.fill", "bed sleep sleeping"},
    {"phone.fill", "phone call calling"},
    {"message.fill", "text message"},
    {"envelope.fill", "letter letters"},
    {"camera.fill", "camera"},
    {"photo.fill", "photo picture pictures"},
    {"tv.fill", "tv"},
    {"film", "movie movies"},
    {"radio.fill", "radio"},
    {"music.note", "music song songs melody"},
    {"music.mic", "sing singing"},
    {"figure.dance", "dance dancing"},
    {"figure.run", "run running"},
    {"figure.walk", "walk walking"},
    {"car.fill", "car cars drive driving"},
    {"road.lanes", "road highway"},
    {"airplane", "fly flying plane"},
    {"tram.fill", "train"},
    {"sailboat.fill", "boat ship sail sailing"},
    {"globe.americas.fill", "world earth"},
    {"clock.fill", "time clock"},
    {"infinity", "forever"},
    {"eye.fill", "eye eyes"},
    {"ear.fill", "hear listen listening"},
    {"mouth.fill", "kiss kissing lips"},
    {"face.smiling", "smile smiling laugh laughing"},
    {"brain.head.profile", "mind brain"},
    {"bubble.left.fill", "think thinking thought thoughts"},
    {"bubble.left.and.bubble.right.fill", "talk talking"},
    {"hand.raised.fill", "stop hand hands"},
    {"hands.sparkles.fill", "pray praying prayer"},
    {"person.2.fill", "friend friends together"},
    {"person.fill", "alone lonely"},
    {"crown.fill", "king queen crown"},
    {"trophy.fill", "win won winner"},
    {"dollarsign.circle.fill", "money cash"},
    {"diamond.fill", "diamond diamonds"},
    {"gift.fill", "gift"},
    {"birthday.cake.fill", "birthday"},
    {"party.popper.fill", "party"},
    {"wineglass.fill", "wine drink drinking"},
    {"cup.and.saucer.fill", "coffee tea"},
    {"smoke.fill", "smoke smoking"},
    {"pills.fill", "pill pills medicine"},
    {"bandage.fill", "hurt pain"},
    {"tshirt.fill", "dress shirt"},
    {"book.fill", "book story"},
    {"graduationcap.fill", "school"},
    {"gamecontroller.fill", "game games"},
    {"lightbulb.fill", "light lights"},
    {"bolt.fill", "power electric energy"},
    {"bell.fill", "bell bells"},
    {"flag.fill", "flag"},
    {"peacesign", "peace"},
    {"arrow.up", "up high higher"},
    {"arrow.down", "down low lower"},
};

// Lowercase, letters only: "The," is "the" and "don't" is "dont".
QString key(const QString &text)
{
    QString key;
    key.reserve(text.size());
    for (const QChar c : text.toLower()) {
        if (c.isLetter())
            key.append(c);
    }
    return key;
}

// Question and exclamation marks are not in the set, so they stay on the word.
bool endsWithDroppedPunctuation(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar last = text.back();
    return last == u',' || last == u'.' || last == u';' || last == u':';
}

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Eases from 0 to 1 with no slope at either end; x must already lie between 0 and 1.
double smoothstep(double x)
{
    return x * x * (3 - 2 * x);
}

} // namespace

// Expects the form key() returns; "The" with its capital would not be found.
bool isMinorWord(const QString &key)
{
    static const QSet<QString> minor{"a",  "an", "the", "of", "in", "on", "to", "for", "and", "or",
                                     "at", "by", "as",  "is", "it", "be", "my", "we",  "so",  "if"};
    return minor.contains(key);
}

namespace Symbols {

static const QHash<QString, QString> &table()
{
    static const QHash<QString, QString> words = [] {
        QHash<QString, QString> words;
        for (const auto &row : SymbolRows) {
            const QStringList list = QString::fromLatin1(row.words).split(u' ', Qt::SkipEmptyParts);
            for (const QString &word : list) {
                // The first row to name a word keeps it, so row order settles duplicates.
                if (!words.contains(word))
                    words.insert(word, QString::fromLatin1(row.symbol));
            }
        }
        return words;
    }();
    return words;
}

std::optional<QString> symbol(const QString &word, const SymbolCheck &canDraw)
{
    const QString wordKey = key(word);
    auto found = table().constFind(wordKey);
    // Covers a dropped g: "dancin'" has the key "dancin", which is not in the table, and "dancing"
    // then finds figure.dance.
    if (found == table().cend() && wordKey.endsWith(QLatin1String("in")))
        found = table().constFind(wordKey + u'g');
    if (found == table().cend())
        return std::nullopt;
    // Without a check, each symbol found is accepted. A symbol that fails the check gives none,
    // with no second choice.
    if (canDraw && !canDraw(*found))
        return std::nullopt;
    return *found;
}

QStringList names()
{
    QStringList result;
    for (const auto &row : SymbolRows)
        result.append(QString::fromLatin1(row.symbol));
    return result;
}

} // namespace Symbols

// Joins pieces into whole words: a piece without a trailing space continues into the next, so "be"
// and "lieve, " become "believe", with the start of the first and the end of the last.
QList<StageWord> words(const QList<Lyrics::Piece> &pieces)
{
    QList<StageWord> out;
    bool join = false;
    for (const Lyrics::Piece &piece : pieces) {
        // Read before trimming, which removes the very space that marks the end of a word.
        const bool endsWithSpace = piece.text.endsWith(u' ');
        QString text = Lyrics::trimmedOfSpaces(piece.text);
        while (endsWithDroppedPunctuation(text))
            text.chop(1);
        // A piece with no words in it is dropped and also breaks the join, so the next piece
        // starts a new word.
        if (!Lyrics::hasWords(text)) {
            join = false;
            continue;
        }
        if (join && !out.isEmpty()) {
            out.last().text += text;
            out.last().end = piece.end;
        } else {
            out.append({text, piece.start, piece.end});
        }
        join = !endsWithSpace;
    }
    return out;
}

// With no lyrics, one quiet range covers all time, so presence() is 0 throughout and
// anticipation() has nothing to count toward.
Score::Score()
    : quiet{{-Infinity, Infinity}}
{}

Score::Score(const Lyrics &lyrics, const SymbolCheck &canDraw)
{
    for (const Lyrics::Line &line : lyrics.lines) {
        const QList<StageWord> lineWords = LyricStage::words(line.pieces);
        // Skipped lines get no entry, so line numbers here count only lines with words and can
        // differ from positions in lyrics.lines. The lists lines, texts and exits stay parallel.
        if (lineWords.isEmpty())
            continue;
        const int first = int(words.size());
        for (qsizetype i = 0; i < lineWords.size(); ++i) {
            const StageWord &word = lineWords.at(i);
            const bool last = i + 1 == lineWords.size();
            // A start earlier than the previous word's is pulled up to it, across lines too.
            // current() searches by halves and depends on this order.
            const double start = words.isEmpty() ? word.start
                                                 : std::max(word.start, words.last().start);
            double end;
            // An explicit end is kept as given, however short or long the word gets, except that
            // it cannot precede the start.
            if (last && line.hasExplicitEnd) {
                end = std::max(start, line.end);
            } else {
                const double next = last ? line.end : lineWords.at(i + 1).start;
                // A word starting at 10 ends at 10.18 if the next starts at 10.05, and at 14 if
                // the next starts at 20.
                end = std::min(std::max(next, start + ShortestWord), start + LongestWord);
            }
            // Weight uses the word's own end when it has one, not the display end above. A word
            // sung for 0.775 s weighs 0.5.
            const double sung = word.end.value_or(end) - start;
            const double weight = clamp01((sung - WeightFloor) / WeightSpan);
            words.append({word.text,
                          start,
                          end,
                          int(lines.size()),
                          weight,
                          weight < MinorBelow && isMinorWord(key(word.text)),
                          Symbols::symbol(word.text, canDraw)});
        }
        // The second index is one past the line's last word.
        lines.append({first, int(words.size())});
        texts.append(line.text());
    }

    if (words.isEmpty()) {
        quiet = {{-Infinity, Infinity}};
        return;
    }
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const double lastEnd = words.at(lines.at(k).end - 1).end + LineLinger;
        const bool hasNext = k + 1 < lines.size();
        // If the last word ends at 12 and the next line starts at 13, the exit is 12.94 rather
        // than 13.4.
        exits.append(hasNext
                         ? std::min(lastEnd, words.at(lines.at(k + 1).begin).start - LineHandover)
                         : lastEnd);
    }
    quiet.append({-Infinity, words.first().start - QuietBeforeLine});
    for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
        const double a = exits.at(k) + QuietAfterExit;
        const double b = words.at(lines.at(k + 1).begin).start - QuietBeforeLine;
        // An exit at 20 and a next line at 25 give the range 20.5 to 23.5, just long enough; a
        // line at 24.9 gives none.
        if (b - a >= QuietShortest)
            quiet.append({a, b});
    }
    quiet.append({exits.last() + QuietAfterExit, Infinity});
}

// Finds the last word whose start, moved earlier by lead, is not after the given time. Among equal
// starts the later word wins, and after the end of the song the last word remains current.
std::optional<int> Score::current(double at, double lead) const
{
    // Starts never decrease, so the last word begun is one search away.
    const auto after = std::upper_bound(words.cbegin(),
                                        words.cend(),
                                        at,
                                        [lead](double t, const Word &word) {
                                            return t < word.start - lead;
                                        });
    if (after == words.cbegin())
        return std::nullopt;
    return int(after - words.cbegin()) - 1;
}

// Gives 1 while lines are up and 0 deep inside a quiet range, easing over 0.65 s within each
// finite edge. In a range from 20 to 24, presence at 20.325 is 0.5.
double Score::presence(double at) const
{
    double quietest = 0;
    for (const TimeRange &range : quiet) {
        const double in = std::isinf(range.lower)
                              ? 1
                              : smoothstep(clamp01((at - range.lower) / PresenceFade));
        const double out = std::isinf(range.upper)
                               ? 1
                               : smoothstep(clamp01((range.upper - at) / PresenceFade));
        quietest = std::max(quietest, in * out);
    }
    return 1 - quietest;
}

std::optional<double> Score::anticipation(double at) const
{
    for (const TimeRange &range : quiet) {
        if (std::isinf(range.upper))
            continue;
        const double d = range.upper - at;
        // For a range ending at 30 this gives 0.5 at 28.25 and 1 from 30 until just before 30.2. A
        // range of only 3 s starts partway, at about 0.14, because times before its lower edge do
        // not count.
        if (d > -AnticipationHold && d <= AnticipationSpan && at >= range.lower)
            return clamp01(1 - d / AnticipationSpan);
    }
    return std::nullopt;
}

// Gathers a span for each kind of movement, in any order and overlapping freely, then sorts and
// merges them into separate ranges. The still flag matters only together with stardust.
QList<TimeRange> Score::moving(bool spotlight, bool stardust, bool still) const
{
    if (words.isEmpty())
        return {};
    const bool stillDust = stardust && still;
    QList<TimeRange> spans;

    if (stillDust) {
        spans = Stardust::textSpans(*this);
    } else {
        for (const double exit : exits)
            spans.append({exit, exit + 0.56 + 0.25});
    }

    if (stardust && !still) {
        for (int i = 0; i < lines.size(); ++i) {
            const double gather = Stardust::gather(*this, i);
            double leave = exits.at(i);
            if (i + 1 < lines.size()) {
                const double next = Stardust::gather(*this, i + 1);
                // A leave that would still be running when the next line gathers is moved to that
                // moment. With an exit at 10 and the next gather at 11.2, the span ends at 12.99.
                if (exits.at(i) + 1.05 + 0.54 >= next)
                    leave = next;
            }
            spans.append({gather, leave + 1.05 + 0.54 + 0.2});
        }
    }

    if (!stardust) {
        for (const Word &word : words) {
            const double onset = word.start - 0.06;
            double duration;
            if (spotlight) {
                // Light words, sung for up to 0.52 s, take a fixed time. Heavier ones run to 0.35
                // s past their end but not beyond the line's exit: a word from 10 to 12 in a line
                // leaving at 11.5 lasts 1.56 s from its onset at 9.94.
                duration = word.weight <= 0.2 ? 0.83
                                              : std::max(0.83,
                                                         std::min(exits.at(word.line) - onset,
                                                                  word.end - onset + 0.35));
            } else {
                duration = word.weight <= 0.2
                               ? 0.81
                               : std::max(0.81, std::min(1.8, word.end - onset + 0.35));
            }
            spans.append({onset, onset + duration});
        }
    }

    const double extra = stillDust ? 0 : 0.1;
    for (const TimeRange &range : quiet) {
        // Infinite edges have no fade, so they add no span.
        if (std::isfinite(range.lower))
            spans.append({range.lower, range.lower + PresenceFade + extra});
        if (!std::isfinite(range.upper))
            continue;
        if (stillDust) {
            // Covers only the first 0.525 s of the anticipation, cut to the part inside the range.
            // For a long range ending at 30 that is 26.5 to 27.025, and the closing fade follows
            // as its own span.
            const double a = std::max(range.lower, range.upper - AnticipationSpan);
            const double b = range.upper - AnticipationSpan + 0.525;
            if (b > a)
                spans.append({a, b});
            spans.append({range.upper - PresenceFade, range.upper});
        } else {
            // Takes in the whole anticipation with 0.1 s to spare at both ends, or less at the
            // front when the range is shorter.
            spans.append({std::max(range.lower, range.upper - 3.6), range.upper + 0.1});
        }
    }

    // The merge below compares each span with the last merged one only, which works because the
    // lower edges are in order.
    std::stable_sort(spans.begin(), spans.end(), [](const TimeRange &a, const TimeRange &b) {
        return a.lower < b.lower;
    });
    // Spans up to a second apart become one, so 1 to 2 and 2.8 to 4 give 1 to 4. For still dust
    // they must touch or overlap.
    const double gap = stillDust ? 0 : 1.0;
    QList<TimeRange> merged;
    for (const TimeRange &span : std::as_const(spans)) {
        if (!merged.isEmpty() && span.lower <= merged.last().upper + gap)
            merged.last().upper = std::max(merged.last().upper, span.upper);
        else
            merged.append(span);
    }
    return merged;
}

} // namespace LyricStage
