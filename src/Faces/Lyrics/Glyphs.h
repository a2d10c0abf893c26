#pragma once

#include "Core/Clocks/ClockFont.h"

#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

// Lyrics are drawn as filled outlines, so the looks can move, scale, clip and
// blur each word freely. Outlines are built once at 100 px and kept in ems.
namespace Glyphs {

inline constexpr double ReferenceSize = 100;
inline constexpr int CacheLimit = 800;

struct Word
{
    // In ems: x = 0 at the middle of the advance, y = 0 halfway up the capitals,
    // y down.
    QPainterPath path;
    double width = 0;
    QRectF bounds; // of the path
    // Names the outline (text, typeface, slant): a key for drawn copies.
    QString key;
};

// The bold display face lyrics use for the clock typeface setting.
QFont lyricFace(ClockFont font, double pixelSize, bool italic);

// The word's advance in ems, kerning included; never fills the cache.
double width(const QString &text, ClockFont font, bool italic);
// The word's outline and advance; cached, the cache emptied whole at its bound.
Word word(const QString &text, ClockFont font, bool italic);

int cacheSize();

} // namespace Glyphs
