#pragma once

#include "Core/Lyrics/Lyrics.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <optional>

// Finding one song's synced lyrics on the synced-lyrics search service:
// the request, decoding its answer, and choosing among the records.
namespace LyricsSource {

// Every field may be missing; a JSON null reads as missing.
struct Record
{
    std::optional<QString> trackName;
    std::optional<QString> artistName;
    std::optional<QString> albumName;
    std::optional<double> duration;
    std::optional<bool> instrumental;
    std::optional<QString> syncedLyrics;
    std::optional<QString> lyricsfile;

    bool operator==(const Record &) const = default;
};

enum class OutcomeKind { Found, Instrumental, Missing, Unreachable, Cancelled };

struct Outcome
{
    OutcomeKind kind = OutcomeKind::Missing;
    std::optional<Lyrics> lyrics;     // Found only
    std::optional<double> retryAfter; // Unreachable only

    bool operator==(const Outcome &) const = default;
};

struct Match
{
    Record record;
    Outcome outcome;
};

// Answers larger than this are refused before decoding.
constexpr qsizetype maxBodyBytes = 4 * 1024 * 1024;
constexpr double durationTolerance = 3.0;
constexpr double pauseBetweenQueries = 0.3;

// The service's base address, fixed when the program is built.
QUrl defaultBaseUrl();

QUrl searchUrl(const QString &title, const QString &artist, const QUrl &base = defaultBaseUrl());

// None when the body is not a JSON array of records, or a field has the wrong type.
std::optional<QList<Record>> decodeRecords(const QByteArray &body);

std::optional<Match> match(const QList<Record> &records,
                           const QString &title,
                           const QString &artist,
                           std::optional<double> duration);
bool sameSong(const Record &record, const QString &title, const QString &artist);
QString cleanTitle(const QString &title);
QString key(const QString &text);
QSet<QString> creditedArtists(const QString &artist);

// Whether an answer that chose nothing holds a record without a usable name.
bool hasIncompleteRecord(const QList<Record> &records);

// "Retry-After" as decimal seconds; an HTTP date gives none.
std::optional<double> retryAfterSeconds(const QByteArray &header);

} // namespace LyricsSource
