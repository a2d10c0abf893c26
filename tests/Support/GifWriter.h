#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include <optional>

// A minimal GIF89a encoder for tests: Qt reads GIFs but cannot write them.
// Every frame covers the whole canvas (the first frame's size) and clears to
// transparent before the next one. Index 0 is transparent; the opaque colours
// of all frames share one table of at most 255 entries.
struct GifFrame
{
    QImage image;
    // None: the frame has no graphic control extension, so no delay at all.
    std::optional<int> delayHundredths = 10;
};

// Empty when the frames use more colours than the table holds.
QByteArray gifData(const QList<GifFrame> &frames);
