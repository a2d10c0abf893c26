#include "Core/Faces/FaceStyle.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <array>

namespace {

struct StyleInfo
{
    FaceStyle style;
    const char *storedName;
    const char *title;
};

constexpr std::array s_styles = {
    StyleInfo{FaceStyle::Digital, "digital", "Digital"},
    StyleInfo{FaceStyle::Flip, "flip", "Flip Clock"},
    StyleInfo{FaceStyle::Glass, "glass", "Liquid Glass"},
    StyleInfo{FaceStyle::Swiss, "swiss", "Swiss Editorial"},
    StyleInfo{FaceStyle::DotMatrix, "dotMatrix", "Dot Matrix"},
    StyleInfo{FaceStyle::Word, "word", "Word Clock"},
    StyleInfo{FaceStyle::Solar, "solar", "Solar Horizon"},
    StyleInfo{FaceStyle::Stacked, "stacked", "Stacked"},
    StyleInfo{FaceStyle::Bedside, "bedside", "Bedside"},
    StyleInfo{FaceStyle::Float, "float", "Float"},
    StyleInfo{FaceStyle::Classic, "classic", "Classic"},
    StyleInfo{FaceStyle::Braun, "braun", "Braun"},
    StyleInfo{FaceStyle::Numerals, "numerals", "Numerals"},
    StyleInfo{FaceStyle::Edge, "edge", "Edge"},
    StyleInfo{FaceStyle::Cities, "cities", "Cities"},
    StyleInfo{FaceStyle::Map, "map", "World Map"},
    StyleInfo{FaceStyle::Schedule, "schedule", "Schedule"},
    StyleInfo{FaceStyle::Date, "date", "Big Date"},
    StyleInfo{FaceStyle::Cover, "cover", "Album Cover"},
    StyleInfo{FaceStyle::Vinyl, "vinyl", "Vinyl"},
    StyleInfo{FaceStyle::Disc, "disc", "Compact Disc"},
    StyleInfo{FaceStyle::Captions, "captions", "Kinetic Captions"},
    StyleInfo{FaceStyle::Spotlight, "spotlight", "Lyric Spotlight"},
    StyleInfo{FaceStyle::Stardust, "stardust", "Stardust"},
};

const StyleInfo &info(FaceStyle style)
{
    return s_styles[std::size_t(style)];
}

} // namespace

const QList<FaceStyle> &allFaceStyles()
{
    static const QList<FaceStyle> styles = [] {
        QList<FaceStyle> list;
        for (const StyleInfo &entry : s_styles)
            list.append(entry.style);
        return list;
    }();
    return styles;
}

QString storedName(FaceStyle style)
{
    return QString::fromLatin1(info(style).storedName);
}

std::optional<FaceStyle> faceStyleFromStoredName(const QString &name)
{
    for (const StyleInfo &entry : s_styles) {
        if (name == QLatin1String(entry.storedName))
            return entry.style;
    }
    return std::nullopt;
}

QString title(FaceStyle style)
{
    return QString::fromLatin1(info(style).title);
}

bool showsLyrics(FaceStyle style)
{
    return style == FaceStyle::Captions || style == FaceStyle::Spotlight
           || style == FaceStyle::Stardust;
}

const QList<FaceStyle> &styles(Face face)
{
    using S = FaceStyle;
    static const QList<FaceStyle> none;
    static const QList<FaceStyle> clock = {S::Digital,
                                           S::Flip,
                                           S::Glass,
                                           S::Swiss,
                                           S::DotMatrix,
                                           S::Word,
                                           S::Solar,
                                           S::Stacked,
                                           S::Bedside,
                                           S::Float};
    static const QList<FaceStyle> analog = {S::Classic, S::Braun, S::Numerals, S::Edge};
    static const QList<FaceStyle> world = {S::Cities, S::Map};
    static const QList<FaceStyle> calendar = {S::Schedule, S::Date};
    static const QList<FaceStyle> nowPlaying
        = {S::Cover, S::Vinyl, S::Disc, S::Captions, S::Spotlight, S::Stardust};
    switch (face) {
    case Face::DigitalClock:
        return clock;
    case Face::AnalogClock:
        return analog;
    case Face::WorldClocks:
        return world;
    case Face::Calendar:
        return calendar;
    case Face::NowPlaying:
        return nowPlaying;
    default:
        return none;
    }
}

std::optional<FaceStyle> styleNamed(Face face, const std::optional<QString> &name)
{
    const QList<FaceStyle> &offered = styles(face);
    if (offered.isEmpty())
        return std::nullopt;
    if (name) {
        const std::optional<FaceStyle> style = faceStyleFromStoredName(*name);
        if (style && offered.contains(*style))
            return style;
    }
    return offered.first();
}

std::optional<FaceStyle> styleIn(Face face, const Defaults &defaults)
{
    return styleNamed(face, defaults.string(SettingKey::style(face)));
}

std::optional<FaceStyle> styleAfter(Face face, std::optional<FaceStyle> current, int step)
{
    const QList<FaceStyle> &offered = styles(face);
    const auto n = int(offered.size());
    if (n == 0)
        return std::nullopt;
    const int i = current ? std::max(0, int(offered.indexOf(*current))) : 0;
    return offered.at(((i + step % n) % n + n) % n);
}
