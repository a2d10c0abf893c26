/*
 * Reads now-playing data from JSON, writes it back, and works out playback positions and clock
 * text from it. A protocol line enters through NowPlayingLine::parse, which hands anything but its
 * two keywords to fromJson. Time rests on an anchor, the pair `elapsed` and `elapsedAt`, from
 * which position() extrapolates. keepingReading carries the old anchor over to a new reading, so
 * that operator==, which compares the numbers exactly, finds steady playback unchanged.
 */
#include "Core/NowPlaying/NowPlayingInfo.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// In seconds. A difference of exactly this much already counts as a jump.
static constexpr double Hold = 0.15;

// False means malformed, not missing: an absent or null key succeeds and leaves `out` as it was.
static bool readOptionalDouble(const QJsonObject &object,
                               const char *key,
                               std::optional<double> &out)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isDouble())
        return false;
    out = value.toDouble();
    return true;
}

// The four texts and `playing` are required, though a text may be empty; the other keys may be
// absent or null. One value of the wrong type rejects the whole reading, so callers never get a
// half-filled one.
std::optional<NowPlayingInfo> NowPlayingInfo::fromJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    NowPlayingInfo info;
    for (auto [key, field] : {std::pair{"title", &info.title},
                              std::pair{"artist", &info.artist},
                              std::pair{"album", &info.album},
                              std::pair{"app", &info.app}}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            return std::nullopt;
        *field = value.toString();
    }
    const QJsonValue appName = object.value(QLatin1String("appName"));
    if (!appName.isUndefined() && !appName.isNull()) {
        if (!appName.isString())
            return std::nullopt;
        info.appName = appName.toString();
    }
    const QJsonValue playing = object.value(QLatin1String("playing"));
    if (!playing.isBool())
        return std::nullopt;
    info.playing = playing.toBool();

    const QJsonValue artwork = object.value(QLatin1String("artwork"));
    if (!artwork.isUndefined() && !artwork.isNull()) {
        if (!artwork.isString())
            return std::nullopt;
        // Without the abort option the decoder would skip illegal characters and hand back damaged
        // image bytes. An empty string decodes to artwork that is present but empty, which
        // sameArtwork tells apart from none.
        auto decoded = QByteArray::fromBase64Encoding(artwork.toString().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            return std::nullopt;
        info.artwork = *decoded;
    }
    if (!readOptionalDouble(object, "duration", info.duration)
        || !readOptionalDouble(object, "elapsed", info.elapsed)
        || !readOptionalDouble(object, "elapsedAt", info.elapsedAt))
        return std::nullopt;
    const QJsonValue isSong = object.value(QLatin1String("isSong"));
    if (!isSong.isUndefined() && !isSong.isNull()) {
        if (!isSong.isBool())
            return std::nullopt;
        info.isSong = isSong.toBool();
    }
    return info;
}

// Unset optionals and an empty appName are left out rather than written as null; fromJson reads a
// missing key back as the same unset value.
QByteArray NowPlayingInfo::toJson() const
{
    QJsonObject object{{"title", title},
                       {"artist", artist},
                       {"album", album},
                       {"playing", playing},
                       {"app", app}};
    if (!appName.isEmpty())
        object.insert("appName", appName);
    if (artwork)
        object.insert("artwork", QString::fromLatin1(artwork->toBase64()));
    if (duration)
        object.insert("duration", *duration);
    if (elapsed)
        object.insert("elapsed", *elapsed);
    if (elapsedAt)
        object.insert("elapsedAt", *elapsedAt);
    if (isSong)
        object.insert("isSong", *isSong);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// With a previous anchor of 60 s at time 1000, still playing, the position expected at 1010 is 70.
// A new reading of 70.1 is within the tolerance and gets the old anchor back, while one of 75 is a
// seek and stands as it came.
NowPlayingInfo NowPlayingInfo::keepingReading(const NowPlayingInfo &previous, double now) const
{
    // Another title, player or play state starts afresh, as does a previous reading without a full
    // anchor and a positive duration. Pausing therefore always brings in the new anchor.
    if (title != previous.title || app != previous.app || playing != previous.playing || !elapsed
        || !previous.duration || *previous.duration <= 0 || !previous.elapsed
        || !previous.elapsedAt)
        return *this;
    double expected = previous.playing ? now - *previous.elapsedAt + *previous.elapsed
                                       : *previous.elapsed;
    // Past the end the expected position stays at the duration: 190 s of a 200 s item, 20 s later,
    // gives 200 and not 210.
    expected = expected <= 0 ? 0 : std::min(expected, *previous.duration);
    // Written as a negated "less than" so that a NaN on either side also returns the new reading.
    if (!(std::abs(*elapsed - expected) < Hold))
        return *this;
    // Only the anchor is taken over, both halves together, since `elapsed` means nothing without
    // its own `elapsedAt`. Artwork, duration and the rest stay new.
    NowPlayingInfo kept = *this;
    kept.elapsed = previous.elapsed;
    kept.elapsedAt = previous.elapsedAt;
    return kept;
}

std::optional<double> NowPlayingInfo::position(double now) const
{
    // The negated comparison turns away a NaN duration along with zero and negative ones.
    if (!duration || !(*duration > 0) || !elapsed || !elapsedAt)
        return std::nullopt;
    // `now` counts only while playing: 60 s anchored at 1000 gives 70 at 1010, but stays 60 when
    // paused.
    const double at = playing ? *elapsed + (now - *elapsedAt) : *elapsed;
    if (!std::isfinite(at) || at <= 0)
        return 0.0;
    return std::min(at, *duration);
}

// No value means the line was malformed. That differs from "null", which yields a line with
// neither flag nor info: nothing is playing.
std::optional<NowPlayingLine> NowPlayingLine::parse(const QString &line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    // Only spaces and tabs are trimmed, so a line ending left on the text would keep both keywords
    // from matching.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(line.at(begin)))
        ++begin;
    while (end > begin && blank(line.at(end - 1)))
        --end;
    const QString trimmed = line.mid(begin, end - begin);
    if (trimmed == QLatin1String("null"))
        return NowPlayingLine{};
    if (trimmed == QLatin1String("unavailable"))
        return NowPlayingLine{true, std::nullopt};
    auto info = NowPlayingInfo::fromJson(trimmed.toUtf8());
    if (!info)
        return std::nullopt;
    return NowPlayingLine{false, std::move(info)};
}

QString nowPlayingClock(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // The cap comes before the cast because converting a double too large for the integer type is
    // undefined. Fractions are dropped: 75.9 becomes 75 and prints as "1:15", and 3725 prints as
    // "1:02:05".
    const auto s = static_cast<long long>(std::floor(std::min(seconds, 1e9)));
    if (s < 3600)
        return QString::asprintf("%lld:%02lld", s / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s / 60) % 60, s % 60);
}

bool sameArtwork(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    // Two absent covers are equal; an absent one and a present but empty one are not.
    if (!a || !b)
        return a.has_value() == b.has_value();
    if (a->size() != b->size())
        return false;
    return a->constData() == b->constData() || *a == *b;
}

bool operator==(const NowPlayingInfo &a, const NowPlayingInfo &b)
{
    // Artwork stands last so that a difference in a cheaper field ends the comparison before image
    // bytes are read.
    return a.title == b.title && a.artist == b.artist && a.album == b.album
           && a.playing == b.playing && a.app == b.app && a.appName == b.appName
           && a.duration == b.duration && a.elapsed == b.elapsed && a.elapsedAt == b.elapsedAt
           && a.isSong == b.isSong && sameArtwork(a.artwork, b.artwork);
}
