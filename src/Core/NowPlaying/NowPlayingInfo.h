#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What is playing, as every view reads it. `elapsed` held true at
// `elapsedAt` (seconds since 1970); while playing the position runs on.
struct NowPlayingInfo
{
    QString title;
    QString artist;
    QString album;
    bool playing = false;
    // The player's id; empty when unknown.
    QString app;
    // Encoded image bytes of the cover.
    std::optional<QByteArray> artwork;
    std::optional<double> duration;
    std::optional<double> elapsed;
    std::optional<double> elapsedAt;
    std::optional<bool> isSong;
    // The name the player gives itself; empty when it gives none.
    QString appName;

    // The artwork compared as sameArtwork does: readings are compared on
    // every frame and their covers run to megabytes.
    friend bool operator==(const NowPlayingInfo &a, const NowPlayingInfo &b);

    static std::optional<NowPlayingInfo> fromJson(const QByteArray &json);
    QByteArray toJson() const;

    // This reading, with the previous anchor kept when the position only
    // moved on as expected (within 0.15 s), so steady playback stays equal.
    NowPlayingInfo keepingReading(const NowPlayingInfo &previous, double now) const;
    // The position at `now`, clamped to the item; none when timing is unknown.
    std::optional<double> position(double now) const;
};

// Equal artwork bytes, compared by their buffer first: a shared buffer is
// never read through.
bool sameArtwork(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b);

enum class NowPlayingCommand { TogglePlayPause, Next, Previous };

// What the model knows. Loading only before the first reading.
struct NowPlayingState
{
    enum class Kind { Playing, Denied, Loading, Nothing };
    Kind kind = Kind::Loading;
    NowPlayingInfo info;  // Playing only
    QString deniedPlayer; // Denied only

    static NowPlayingState playing(NowPlayingInfo info)
    {
        return {Kind::Playing, std::move(info), {}};
    }
    static NowPlayingState nothing() { return {Kind::Nothing, {}, {}}; }
    static NowPlayingState denied(QString name) { return {Kind::Denied, {}, std::move(name)}; }
    bool isPlaying() const { return kind == Kind::Playing; }

    friend bool operator==(const NowPlayingState &, const NowPlayingState &) = default;
};

// One line of the reader protocol: a reading, nothing playing (no info), or
// the reader giving up.
struct NowPlayingLine
{
    bool unavailable = false;
    std::optional<NowPlayingInfo> info;

    static std::optional<NowPlayingLine> parse(const QString &line);
    friend bool operator==(const NowPlayingLine &, const NowPlayingLine &) = default;
};

// "1:15", "1:02:05".
QString nowPlayingClock(double seconds);
