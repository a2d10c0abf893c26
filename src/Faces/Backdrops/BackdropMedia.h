#pragma once

#include "Faces/Backdrops/Backdrop.h"

#include <QImage>
#include <QUrl>

#include <optional>

// A chosen backdrop file, opened and checked: a decoded picture, or a video
// that a player can loop.
struct BackdropMedia
{
    enum class Kind { Photo, Video };

    Kind kind = Kind::Photo;
    QImage image; // photos
    QUrl url;     // videos
    // Distinct for every opened video, so a re-read file builds a new player.
    quint64 identity = 0;

    // Only local regular files that are not playlists; a playlist could make
    // the player read other files or the network.
    static bool isAcceptableFile(const QUrl &url, Backdrop kind);
    // Decoded upright, its longest side at most maxPixels; none for 0.
    static std::optional<BackdropMedia> loadPhoto(const QUrl &url, int maxPixels);
    static BackdropMedia video(const QUrl &url);

    friend bool operator==(const BackdropMedia &, const BackdropMedia &) = default;
};
