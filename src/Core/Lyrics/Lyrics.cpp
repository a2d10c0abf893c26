/*
 * Turns two text formats of synced lyrics into lines of timed pieces. Both parsers split the input
 * with textLines, collect entries, give every kept line an end, and drop those without a start or
 * without a letter or digit. Lines lacking usable word times get estimated ones from spread, which
 * cuts the text with words and shares out the time by length. Pieces carry word boundaries in
 * their trailing space, a convention that words writes and romanized reads. The functions share no
 * state, and romanized works on a copy.
 */
#include "Core/Lyrics/Lyrics.h"

#include "Core/Lyrics/Romanize.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTextBoundaryFinder>

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>

namespace {

constexpr double s_defaultLineLength = 5.0;
constexpr double s_weightPerSecond = 9.0;

bool isLineBreak(char16_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrTab(char32_t c)
{
    return c == '\t' || QChar::category(c) == QChar::Separator_Space;
}

// Decimal number as the platform reads it; absent unless finite and >= 0.
std::optional<double> nonNegative(QStringView text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    // The number parser accepts "inf" and "nan", which would spoil sorting and later sums.
    if (!ok || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

bool needsSegmenting(QStringView token)
{
    for (const char32_t c : token.toUcs4()) {
        if (u_hasBinaryProperty(UChar32(c), UCHAR_IDEOGRAPHIC) || (c >= 0x3040 && c <= 0x30FF)
            || (c >= 0x0E00 && c <= 0x0E7F))
            return true;
    }
    return false;
}

bool isAllHiragana(QStringView word)
{
    const QList<uint> scalars = word.toUcs4();
    return !scalars.isEmpty() && std::all_of(scalars.begin(), scalars.end(), [](uint c) {
        return c >= 0x3040 && c <= 0x309F;
    });
}

// Cuts a token of ideographic, kana or Thai text at its dictionary word starts.
QStringList segmented(const QString &token)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> words(
        icu::BreakIterator::createWordInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the token stays whole, which costs finer timing but loses no text.
    if (U_FAILURE(status) || !words)
        return {token};
    // Both strings are UTF-16, so the iterator's offsets can index token directly.
    const icu::UnicodeString text(reinterpret_cast<const UChar *>(token.utf16()),
                                  int32_t(token.size()));
    words->setText(text);

    QList<qsizetype> cuts;
    bool seenWord = false;
    int32_t from = words->first();
    for (int32_t to = words->next(); to != icu::BreakIterator::DONE; to = words->next()) {
        if (words->getRuleStatus() != UBRK_WORD_NONE) {
            // Cuts fall before a word segment, except the first and those all in hiragana, which
            // stay with what precedes them, as particles and endings do. Punctuation makes no cut
            // of its own. Segments of kanji, hiragana, kanji yield two pieces, the first holding
            // the hiragana.
            if (seenWord && !isAllHiragana(QStringView(token).mid(from, to - from)))
                cuts.append(from);
            seenWord = true;
        }
        from = to;
    }

    QStringList pieces;
    qsizetype start = 0;
    for (const qsizetype cut : cuts) {
        pieces.append(token.mid(start, cut - start));
        start = cut;
    }
    pieces.append(token.mid(start));
    return pieces;
}

int visibleCharacters(const QString &piece)
{
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, piece);
    int count = 0;
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to != -1; to = graphemes.toNextBoundary()) {
        // A cluster is judged by its first unit, so a letter with combining accents counts once
        // and a space not at all.
        if (!piece.at(from).isSpace())
            ++count;
        from = to;
    }
    return count;
}

// Qt's JSON reader lets unknown escapes through, so they are checked here.
bool hasValidJsonEscapes(QStringView literal)
{
    for (qsizetype i = 0; i < literal.size(); ++i) {
        const char16_t c = literal.at(i).unicode();
        if (c < 0x20)
            return false;
        if (c != u'\\')
            continue;
        if (++i == literal.size())
            return false;
        const char16_t escaped = literal.at(i).unicode();
        if (escaped == u'u') {
            for (int k = 0; k < 4; ++k) {
                if (++i == literal.size() || !isxdigit(literal.at(i).toLatin1()))
                    return false;
            }
        } else if (!QStringView(u"\"\\/bfnrt").contains(QChar(escaped))) {
            return false;
        }
    }
    return true;
}

struct Raw
{
    QString text;
    std::optional<double> start;
    std::optional<double> end;
    // A word's start is NaN until a readable time is found for it.
    QList<Lyrics::Piece> words;
};

} // namespace

qsizetype Lyrics::approximateBytes() const
{
    // Each piece's text is a block of its own, with a header and allocator overhead.
    constexpr qsizetype textOverhead = 32;
    qsizetype bytes = sizeof(Lyrics) + lines.size() * qsizetype(sizeof(Line));
    for (const Line &line : lines) {
        bytes += line.pieces.size() * qsizetype(sizeof(Piece) + textOverhead);
        for (const Piece &piece : line.pieces)
            bytes += piece.text.size() * qsizetype(sizeof(QChar));
    }
    return bytes;
}

QString Lyrics::Line::text() const
{
    QString joined;
    for (const Piece &piece : pieces)
        joined += piece.text;
    return trimmedOfSpaces(joined);
}

Lyrics Lyrics::romanized() const
{
    Lyrics result = *this;
    for (Line &line : result.lines) {
        bool changed = false;
        // A word cut into syllable pieces is spelled whole, then handed back
        // piece by piece; spelling each syllable alone would misspell it.
        qsizetype wordStart = 0;
        for (qsizetype i = 0; i < line.pieces.size(); ++i) {
            // A trailing space or the end of the line closes the word. Pieces "na", "ma ", "te"
            // are spelled as two groups, the first two together and the third alone.
            if (i + 1 < line.pieces.size() && !line.pieces.at(i).text.endsWith(u' '))
                continue;
            QList<QString> texts;
            for (qsizetype k = wordStart; k <= i; ++k)
                texts.append(line.pieces.at(k).text);
            if (const auto spelled = Romanize::latinPieces(texts)) {
                for (qsizetype k = wordStart; k <= i; ++k)
                    line.pieces[k].text = spelled->at(k - wordStart);
                changed = true;
            }
            wordStart = i + 1;
        }
        if (!changed)
            continue;
        result.wasRomanized = true;
        QString &first = line.pieces.first().text;
        // Capitalises a whole grapheme, so that a letter made of several units is not cut in two.
        // A changed line has at least one piece, so first() is valid.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, first);
        const qsizetype end = graphemes.toNextBoundary();
        if (end > 0)
            first = first.left(end).toUpper() + first.mid(end);
    }
    return result;
}

QString Lyrics::trimmedOfSpaces(QStringView text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isSpaceOrTab(text.at(from).unicode()))
        ++from;
    while (to > from && isSpaceOrTab(text.at(to - 1).unicode()))
        --to;
    return text.mid(from, to - from).toString();
}

// The views point into text, which must outlive them. Blank lines are dropped, and with them the
// empty stretch between a carriage return and its line feed.
QList<QStringView> Lyrics::textLines(QStringView text)
{
    QList<QStringView> lines;
    qsizetype from = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isLineBreak(text.at(i).unicode())) {
            if (i > from)
                lines.append(text.mid(from, i - from));
            from = i + 1;
        }
    }
    return lines;
}

bool Lyrics::hasWords(QStringView text)
{
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            return true;
    }
    return false;
}

QStringList Lyrics::words(const QString &text)
{
    QStringList pieces;
    qsizetype i = 0;
    while (i < text.size()) {
        while (i < text.size() && text.at(i).isSpace())
            ++i;
        const qsizetype start = i;
        while (i < text.size() && !text.at(i).isSpace())
            ++i;
        if (i == start)
            break;
        const QString token = text.mid(start, i - start);
        if (needsSegmenting(token))
            pieces += segmented(token);
        else
            pieces.append(token);
    }
    // Each piece but the last gets a closing space, even one cut from a token that had none, so
    // each counts as a word of its own. "la la" becomes "la " and "la".
    for (QString &piece : pieces)
        piece += u' ';
    if (!pieces.isEmpty())
        pieces.last().chop(1);
    return pieces;
}

QList<Lyrics::Piece> Lyrics::spread(const QString &text, double from, double to)
{
    const QStringList pieces = words(text);
    if (pieces.isEmpty())
        return {};
    QList<int> weights;
    double total = 0;
    for (const QString &piece : pieces) {
        // The extra one gives every piece some weight, so total cannot be zero below.
        weights.append(visibleCharacters(piece) + 1);
        total += weights.last();
    }
    // Sings at nine weights a second but leaves at least the last tenth of the line free. "Hey
    // there" from 10 to 12 weighs 4 + 6, so span is min(1.11, 1.8) and the pieces end at 10.44 and
    // 11.11. A line that ends where it starts gets a span of 0.
    const double span = std::min(total / s_weightPerSecond, 0.9 * std::max(0.0, to - from));
    QList<Piece> timed;
    double cursor = from;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const double end = cursor + weights.at(i) * span / total;
        timed.append({pieces.at(i), cursor, end});
        cursor = end;
    }
    return timed;
}

// Undoes the quoting of a value: 'it''s' gives it's, and a double-quoted one is decoded as JSON. A
// double-quoted value that fails to decode comes back trimmed but with its quotes.
QString Lyrics::scalar(QStringView value)
{
    const QString trimmed = value.trimmed().toString();
    if (trimmed.size() >= 2 && trimmed.startsWith(u'\'') && trimmed.endsWith(u'\'')) {
        QString inner = trimmed.mid(1, trimmed.size() - 2);
        inner.replace(QStringLiteral("''"), QStringLiteral("'"));
        return inner;
    }
    if (trimmed.size() >= 2 && trimmed.startsWith(u'"') && hasValidJsonEscapes(trimmed)) {
        // Wrapped in an array so that exactly one JSON string literal decodes.
        QJsonParseError error;
        const QJsonDocument document
            = QJsonDocument::fromJson(QStringLiteral("[%1]").arg(trimmed).toUtf8(), &error);
        // Text such as "a", "b" opens with a quote yet makes two elements, so it is kept as
        // written.
        if (error.error == QJsonParseError::NoError && document.array().size() == 1
            && document.array().at(0).isString())
            return document.array().at(0).toString();
    }
    return trimmed;
}

// Reads the file by indentation rather than with a full parser. A text item at indent 0 opens a
// line, and one at 2 adds a word to it; start_ms and end_ms at 2 belong to the line, and start_ms
// at 4 to its latest word. Other keys and depths are passed over.
std::optional<Lyrics> Lyrics::fromLyricsfile(QStringView text)
{
    QList<Raw> raws;
    bool inLines = false;
    for (const QStringView line : textLines(text)) {
        // An unindented line that is no list item is a top-level key, which opens the lines
        // section or ends it.
        if (!line.startsWith(u' ') && !line.startsWith(u'-')) {
            inLines = line.startsWith(u"lines:");
            continue;
        }
        if (!inLines)
            continue;
        qsizetype indent = 0;
        while (indent < line.size() && line.at(indent) == u' ')
            ++indent;
        QStringView rest = line.mid(indent);
        const bool isItem = rest.startsWith(u"- ");
        if (isItem)
            rest = rest.mid(2);
        const qsizetype colon = rest.indexOf(u':');
        if (colon < 0)
            continue;
        const QStringView key = rest.left(colon);
        const QStringView value = rest.mid(colon + 1);

        if (isItem && key == u"text" && indent == 0) {
            raws.append({scalar(value), std::nullopt, std::nullopt, {}});
            continue;
        }
        if (raws.isEmpty())
            continue;
        Raw &last = raws.last();
        const auto milliseconds = [&]() -> std::optional<double> {
            const auto number = nonNegative(scalar(value));
            if (!number)
                return std::nullopt;
            return *number / 1000.0;
        };
        if (isItem && key == u"text" && indent == 2) {
            last.words.append({scalar(value), std::nan(""), std::nullopt});
        } else if (key == u"start_ms" && indent == 4) {
            if (!last.words.isEmpty())
                last.words.last().start = milliseconds().value_or(std::nan(""));
        } else if (key == u"start_ms" && indent == 2) {
            last.start = milliseconds();
        } else if (key == u"end_ms" && indent == 2) {
            last.end = milliseconds();
        }
    }

    // The start of the first later raw line that has one, whether or not it has words.
    QList<std::optional<double>> nextStart(raws.size());
    std::optional<double> upcoming;
    // Runs backwards so one pass suffices; each line reads upcoming before its own start replaces
    // it.
    for (qsizetype i = raws.size() - 1; i >= 0; --i) {
        nextStart[i] = upcoming;
        if (raws.at(i).start)
            upcoming = raws.at(i).start;
    }

    Lyrics lyrics;
    for (qsizetype i = 0; i < raws.size(); ++i) {
        const Raw &raw = raws.at(i);
        const QString trimmed = trimmedOfSpaces(raw.text);
        if (!raw.start || !hasWords(trimmed))
            continue;
        Line line;
        line.start = *raw.start;
        if (raw.end && *raw.end > line.start) {
            line.end = *raw.end;
            line.hasExplicitEnd = true;
        } else {
            // Without a usable end the line lasts until the next start, or 5 s if none follows.
            // The next start comes from file order, which may run back in time, so max keeps the
            // end from preceding the start: 10 followed by 8 ends at 10.
            line.end = std::max(line.start,
                                nextStart.at(i).value_or(line.start + s_defaultLineLength));
        }
        // One word without a time is enough to discard the line's word times, since NaN must not
        // reach the pieces; spread then times the whole text.
        const bool wordsTimed = !raw.words.isEmpty()
                                && std::all_of(raw.words.begin(),
                                               raw.words.end(),
                                               [](const Piece &word) {
                                                   return std::isfinite(word.start);
                                               });
        if (wordsTimed) {
            // These pieces carry no end, unlike those from spread. A single line timed this way
            // sets the flag for the whole document.
            line.pieces = raw.words;
            lyrics.hasWordTiming = true;
        } else {
            line.pieces = spread(trimmed, line.start, line.end);
        }
        lyrics.lines.append(line);
    }
    if (lyrics.lines.isEmpty())
        return std::nullopt;
    // Starts need not rise in the file. Lines with equal starts keep their file order.
    std::stable_sort(lyrics.lines.begin(), lyrics.lines.end(), [](const Line &a, const Line &b) {
        return a.start < b.start;
    });
    return lyrics;
}

std::optional<Lyrics> Lyrics::fromLrc(QStringView text)
{
    struct Entry
    {
        double time;
        QString text;
    };
    QList<Entry> entries;
    for (QStringView rest : textLines(text)) {
        QList<double> times;
        // A line can carry several time tags for repeated text: "[00:10][00:40]la" makes two
        // entries. Tags that hold no time, such as "[ar:Name]", are taken off too.
        while (rest.startsWith(u'[')) {
            const qsizetype close = rest.indexOf(u']');
            if (close < 0)
                break;
            const QStringView tag = rest.mid(1, close - 1);
            rest = rest.mid(close + 1);
            QList<QStringView> parts;
            for (const QStringView part : tag.split(u':')) {
                if (!part.isEmpty())
                    parts.append(part);
            }
            if (parts.size() != 2)
                continue;
            const auto minutes = nonNegative(parts.at(0));
            const auto seconds = nonNegative(parts.at(1));
            if (!minutes || !seconds)
                continue;
            // A tag of "01:23.5" gives 83.5. A huge minute count can overflow to infinity, hence
            // the check that follows.
            const double time = *minutes * 60 + *seconds;
            if (std::isfinite(time))
                times.append(time);
        }
        if (times.isEmpty())
            continue;
        const QString lineText = trimmedOfSpaces(rest);
        for (const double time : times)
            entries.append({time, lineText});
    }
    // Must come before the ends are set, as each is the next entry's time.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.time < b.time;
    });

    Lyrics lyrics;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries.at(i);
        // Wordless entries are skipped here and not while reading, because their time still ends
        // the line before: "la" at 10 and a bare tag at 12 give an end of 12.
        if (!hasWords(entry.text))
            continue;
        Line line;
        line.start = entry.time;
        line.end = i + 1 < entries.size() ? entries.at(i + 1).time
                                          : entry.time + s_defaultLineLength;
        line.pieces = spread(entry.text, line.start, line.end);
        lyrics.lines.append(line);
    }
    if (lyrics.lines.isEmpty())
        return std::nullopt;
    return lyrics;
}
