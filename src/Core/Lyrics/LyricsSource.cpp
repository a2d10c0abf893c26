/*
 * Builds the search request for a song's lyrics, decodes the JSON answer into records and picks
 * the record that fits best. searchUrl makes the address, decodeRecords turns the body into a
 * list, and match filters that list by sameSong and duration before ranking whatever parses as
 * lyrics. sameSong compares titles through cleanTitle and key, and artists through
 * creditedArtists, which uses key as well, so a change to key shifts both comparisons. What is
 * kept between calls is constant: compiled patterns and word sets, built on first use.
 */
#include "Core/Lyrics/LyricsSource.h"

#include "Core/Lyrics/Romanize.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QUrlQuery>

#include <unicode/normalizer2.h>
#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cmath>
#include <memory>
#include <tuple>

#ifndef VELMARCH_LYRICS_BASE_URL
#define VELMARCH_LYRICS_BASE_URL "https://lrclib.net"
#endif

namespace {

// Both libraries hold UTF-16, so a match offset found in the ICU string is valid in the QString
// too; cleanTitle relies on this.
icu::UnicodeString toIcu(const QString &text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

std::unique_ptr<icu::RegexPattern> compile(const char16_t *pattern, uint32_t flags = 0)
{
    UParseError parseError;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::RegexPattern> compiled(
        icu::RegexPattern::compile(icu::UnicodeString(pattern), flags, parseError, status));
    // The pattern functions keep this result in a static, so a failure is not retried and their
    // callers have to test for null.
    if (U_FAILURE(status))
        return nullptr;
    return compiled;
}

// Compiled patterns are shared read-only; each use gets its own matcher.
const icu::RegexPattern *decorationPattern()
{
    // Matches one bracketed group at the end, or a tail after a dash with whitespace on both
    // sides. The tail may hold no further dash or bracket, so "A - B - Live" gives up only " -
    // Live", and the hyphen in "Twenty-One" is left alone.
    static const auto s_pattern = compile(
        u"\\s*(?:\\([^()]*\\)|\\[[^\\[\\]]*\\]|\\s[-\u2013\u2014]\\s[^\\[\\]()\u2013\u2014-]+)$");
    return s_pattern.get();
}

const icu::RegexPattern *featuringPattern()
{
    static const auto s_pattern = compile(u"\\s+[\\(\\[]?(?:feat\\.?|ft\\.?|featuring|with)\\s+",
                                          UREGEX_CASE_INSENSITIVE);
    return s_pattern.get();
}

const icu::RegexPattern *separatorPattern()
{
    static const auto s_pattern = compile(u"\\s+[&+]\\s+|\\s+and\\s+|[,;]", UREGEX_CASE_INSENSITIVE);
    return s_pattern.get();
}

QString trimmed(const QString &text)
{
    return text.trimmed();
}

bool isBlank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// Absent for a missing key or null; false when the value has the wrong type.
template<typename T>
bool readField(const QJsonObject &object, const char *name, std::optional<T> &field)
{
    const QJsonValue value = object.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return true;
    if constexpr (std::is_same_v<T, QString>) {
        if (!value.isString())
            return false;
        field = value.toString();
    } else if constexpr (std::is_same_v<T, double>) {
        if (!value.isDouble())
            return false;
        field = value.toDouble();
    } else {
        if (!value.isBool())
            return false;
        field = value.toBool();
    }
    return true;
}

std::optional<Lyrics> lyricsOf(const LyricsSource::Record &record)
{
    // A lyricsfile that does not parse falls through to syncedLyrics.
    if (record.lyricsfile) {
        if (auto lyrics = Lyrics::fromLyricsfile(*record.lyricsfile))
            return lyrics;
    }
    if (record.syncedLyrics)
        return Lyrics::fromLrc(*record.syncedLyrics);
    return std::nullopt;
}

} // namespace

namespace LyricsSource {

QUrl defaultBaseUrl()
{
    return QUrl(QStringLiteral(VELMARCH_LYRICS_BASE_URL));
}

QUrl searchUrl(const QString &title, const QString &artist, const QUrl &base)
{
    QUrl url = base;
    url.setPath(QStringLiteral("/api/search"));
    // Values are encoded in full so that "+", "&", "=" and "#" stay data.
    QByteArray query = "track_name=" + QUrl::toPercentEncoding(title);
    if (!artist.isEmpty())
        query += "&artist_name=" + QUrl::toPercentEncoding(artist);
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

std::optional<QList<Record>> decodeRecords(const QByteArray &body)
{
    if (body.size() > maxBodyBytes)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Record> records;
    // One bad entry rejects the whole answer, so callers do not get a partial list.
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        Record record;
        const bool ok = readField(object, "trackName", record.trackName)
                        && readField(object, "artistName", record.artistName)
                        && readField(object, "albumName", record.albumName)
                        && readField(object, "duration", record.duration)
                        && readField(object, "instrumental", record.instrumental)
                        && readField(object, "syncedLyrics", record.syncedLyrics)
                        && readField(object, "lyricsfile", record.lyricsfile);
        if (!ok)
            return std::nullopt;
        records.append(record);
    }
    return records;
}

std::optional<Match> match(const QList<Record> &records,
                           const QString &title,
                           const QString &artist,
                           std::optional<double> duration)
{
    QList<const Record *> candidates;
    for (const Record &record : records) {
        if (!sameSong(record, title, artist))
            continue;
        // With a duration given, a record lacking one is dropped. The comparison is negated so
        // that NaN is rejected as well. Against 200 s, a record of 203 s stays and one of 203.5 s
        // goes.
        if (duration
            && (!record.duration || !(std::abs(*record.duration - *duration) <= durationTolerance)))
            continue;
        candidates.append(&record);
    }

    using Score = std::tuple<int, int, int, double>;
    std::optional<Score> bestScore;
    std::optional<Match> best;
    for (const Record *record : candidates) {
        const auto parsed = lyricsOf(*record);
        if (!parsed)
            continue;
        const Lyrics lyrics = parsed->romanized();
        bool urdu = false;
        for (const Lyrics::Line &line : lyrics.lines)
            urdu = urdu || Romanize::isUrdu(line.text());
        // Compared left to right, lower is better: no Urdu letters, then word timing, then no
        // romanizing, then the closest duration. A word-timed record 2 s off, {0,0,0,2.0}, beats a
        // line-timed exact one, {0,1,0,0.0}. When duration is set, the filter above has left only
        // records that have one, so the dereference holds.
        const Score score{urdu ? 1 : 0,
                          lyrics.hasWordTiming ? 0 : 1,
                          lyrics.wasRomanized ? 1 : 0,
                          duration ? std::abs(*record->duration - *duration) : 0.0};
        // Strictly less, so on equal scores the earlier record stays.
        if (!bestScore || score < *bestScore) {
            bestScore = score;
            best = Match{*record, Outcome{OutcomeKind::Found, lyrics, std::nullopt}};
        }
    }
    if (best)
        return best;
    for (const Record *record : candidates) {
        if (record->instrumental.value_or(false))
            return Match{*record, Outcome{OutcomeKind::Instrumental, std::nullopt, std::nullopt}};
    }
    return std::nullopt;
}

bool sameSong(const Record &record, const QString &title, const QString &artist)
{
    const QString want = cleanTitle(title);
    const QString got = cleanTitle(record.trackName.value_or(QString()));
    if (want.isEmpty())
        return false;
    if (want != got) {
        const QString wantKey = key(want);
        if (wantKey.isEmpty() || wantKey != key(got))
            return false;
    }
    const QString a = trimmed(artist);
    if (a.isEmpty())
        return false;
    const QString b = trimmed(record.artistName.value_or(QString()));
    if (a == b)
        return true;
    const QSet<QString> wanted = creditedArtists(a);
    const QSet<QString> credited = creditedArtists(b);
    if (wanted.isEmpty() || credited.isEmpty())
        return false;
    // One side may credit more artists than the other: "A & B" matches "A", but "A, B" does not
    // match "A, C". An empty set would be contained in any other, hence the check above.
    return wanted.contains(credited) || credited.contains(wanted);
}

// Peels decorations off the end one at a time: "Song (Live) - Remastered 2011" loses " -
// Remastered 2011", then " (Live)". Each pass shortens the text, so the loop ends.
QString cleanTitle(const QString &title)
{
    // These count only as the first word, since they also occur in real titles: "(Live at Home)"
    // is dropped, "(Long Live)" stays. Entries in both sets must be in the form key produces, such
    // as lower case.
    static const QSet<QString> s_leading
        = {"live", "acoustic", "demo", "feat", "ft", "featuring", "with"};
    static const QSet<QString> s_anywhere
        = {"remaster", "remastered", "version", "edit", "mix", "remix"};

    QString text = trimmed(title);
    const icu::RegexPattern *pattern = decorationPattern();
    if (!pattern)
        return text;
    for (;;) {
        UErrorCode status = U_ZERO_ERROR;
        // The matcher refers to this string without copying it, so it has to live as long as the
        // matcher.
        const icu::UnicodeString working = toIcu(text);
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(working, status));
        if (U_FAILURE(status) || !matcher->find())
            break;
        const int32_t start = matcher->start(status);
        const int32_t end = matcher->end(status);
        // A match at the start would leave an empty title, so "(Live)" alone is kept.
        if (U_FAILURE(status) || start == 0)
            break;
        const QStringList words = key(text.mid(start, end - start)).split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty())
            break;
        bool decoration = s_leading.contains(words.first());
        for (const QString &word : words)
            decoration = decoration || s_anywhere.contains(word);
        if (!decoration)
            break;
        text = text.left(start);
    }
    return text;
}

// Reduces text to a form for comparison: compatibility forms unified, non-spacing marks dropped,
// case folded, punctuation and symbols turned into single spaces. "Café Don't!" becomes "cafe don
// t". The result is empty when nothing is left or ICU fails.
QString key(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2 *nfkd = icu::Normalizer2::getNFKDInstance(status);
    const icu::Normalizer2 *nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return {};
    icu::UnicodeString decomposed = nfkd->normalize(toIcu(text), status);
    icu::UnicodeString bare;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 c = decomposed.char32At(i);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
    }
    bare.foldCase();
    // Recomposing makes letters split by the decomposition, such as Hangul syllables, whole again
    // before they are cut into clusters.
    const QString folded = fromIcu(nfc->normalize(bare, status));
    // An ICU call given a failed status does nothing, so this one test covers both normalisations.
    if (U_FAILURE(status))
        return {};

    // Whole grapheme clusters, so spacing vowel signs stay with their letter.
    QString spaced;
    spaced.reserve(folded.size());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, folded);
    qsizetype from = 0;
    for (qsizetype to = graphemes.toNextBoundary(); to != -1; to = graphemes.toNextBoundary()) {
        const QStringView cluster = QStringView(folded).mid(from, to - from);
        const char32_t first = cluster.toUcs4().value(0);
        if (QChar::isLetterOrNumber(first))
            spaced += cluster;
        else
            spaced += u' ';
        from = to;
    }
    return spaced.split(u' ', Qt::SkipEmptyParts).join(u' ');
}

// "The Foo & Bar feat. Baz" gives {"foo", "bar"}: the text is cut at the featuring word, the
// separators become ";" and each part is keyed. An empty set means failure or no usable name;
// sameSong treats both as no match.
QSet<QString> creditedArtists(const QString &artist)
{
    const icu::RegexPattern *featuring = featuringPattern();
    const icu::RegexPattern *separator = separatorPattern();
    if (!featuring || !separator)
        return {};
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text = toIcu(artist);
    std::unique_ptr<icu::RegexMatcher> cut(featuring->matcher(text, status));
    if (U_SUCCESS(status) && cut->find())
        text.truncate(cut->start(status));
    std::unique_ptr<icu::RegexMatcher> split(separator->matcher(text, status));
    if (U_FAILURE(status))
        return {};
    const QString joined = fromIcu(split->replaceAll(icu::UnicodeString(u";"), status));
    if (U_FAILURE(status))
        return {};

    QSet<QString> names;
    for (const QString &part : joined.split(u';', Qt::SkipEmptyParts)) {
        QString name = key(part);
        // key has already lowered the case. A lone "The" has no space after it and stays, and "The
        // The" becomes "the".
        if (name.startsWith(u"the "))
            name.remove(0, 4);
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

bool hasIncompleteRecord(const QList<Record> &records)
{
    for (const Record &record : records) {
        if (isBlank(record.trackName) || isBlank(record.artistName))
            return true;
    }
    return false;
}

std::optional<double> retryAfterSeconds(const QByteArray &header)
{
    bool ok = false;
    const double seconds = header.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds) || seconds < 0)
        return std::nullopt;
    return seconds;
}

} // namespace LyricsSource
