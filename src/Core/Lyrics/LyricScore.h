#pragma once

#include "Core/Lyrics/Lyrics.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The timing model every lyric look draws from: the song's words with their
// settled times, the lines they make, when each line leaves and the quiet
// stretches between. Pure values; the stage builds one per document.
namespace LyricStage {

struct Word
{
    QString text;
    double start = 0;
    double end = 0;
    int line = 0;      // index into Score::lines
    double weight = 0; // 0 for 0.35 s sung or less, 1 for 1.2 s or more
    bool isMinor = false;
    std::optional<QString> symbol;

    bool operator==(const Word &) const = default;
};

// A line's words before their times are settled.
struct StageWord
{
    QString text;
    double start = 0;
    std::optional<double> end;

    bool operator==(const StageWord &) const = default;
};

struct WordRange
{
    int begin = 0;
    int end = 0; // one past the last

    bool operator==(const WordRange &) const = default;
};

struct TimeRange
{
    double lower = 0;
    double upper = 0;

    bool operator==(const TimeRange &) const = default;
};

// Joins syllables into words, drops pieces without letters or digits and
// trailing commas, full stops, semicolons and colons.
QList<StageWord> words(const QList<Lyrics::Piece> &pieces);

// Whether a symbol name can be drawn here.
using SymbolCheck = std::function<bool(const QString &name)>;

struct Score
{
    QList<Word> words;
    QList<WordRange> lines;
    QStringList texts;
    QList<double> exits;
    QList<TimeRange> quiet;

    Score();
    explicit Score(const Lyrics &lyrics, const SymbolCheck &canDraw = {});

    // The last word begun by `at` + `lead`, if any.
    std::optional<int> current(double at, double lead) const;
    // 1 while words show, fading to 0 through a quiet stretch.
    double presence(double at) const;
    // Grows from 0 to 1 over the 3.5 s before a quiet stretch ends.
    std::optional<double> anticipation(double at) const;
    // The spans of song time in which something on the stage moves, for the
    // look (spotlight, stardust, else captions) and reduced motion.
    QList<TimeRange> moving(bool spotlight, bool stardust, bool still) const;

    bool operator==(const Score &) const = default;
};

bool isMinorWord(const QString &key);

namespace Symbols {
// The symbol a word is illustrated with, if the table has one and it draws.
std::optional<QString> symbol(const QString &word, const SymbolCheck &canDraw = {});
// Every symbol the table names.
QStringList names();
} // namespace Symbols

} // namespace LyricStage
