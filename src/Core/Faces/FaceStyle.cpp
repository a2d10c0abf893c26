/*
 * Defines the looks by table, groups them by face, and resolves what is stored to a look the face
 * really offers. styles() is the base: styleNamed() checks a name against its list and falls back
 * to the first entry, styleIn() feeds it the value from the defaults, and styleAfter() steps
 * through the same list. Nothing here is written back.
 */
#include "Core/Faces/FaceStyle.h"

#include "Core/EnumNames.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <array>

namespace {

// Row order is what allFaceStyles() returns; which looks a face offers, and in what order, is set
// separately in styles().
constexpr EnumName<FaceStyle> s_rows[] = {
    {FaceStyle::Digital, "digital", "Digital"},
    {FaceStyle::Flip, "flip", "Flip Clock"},
    {FaceStyle::Glass, "glass", "Liquid Glass"},
    {FaceStyle::Swiss, "swiss", "Swiss Editorial"},
    {FaceStyle::DotMatrix, "dotMatrix", "Dot Matrix"},
    {FaceStyle::Word, "word", "Word Clock"},
    {FaceStyle::Solar, "solar", "Solar Horizon"},
    {FaceStyle::Stacked, "stacked", "Stacked"},
    {FaceStyle::Bedside, "bedside", "Bedside"},
    {FaceStyle::Float, "float", "Float"},
    {FaceStyle::Classic, "classic", "Classic"},
    {FaceStyle::Braun, "braun", "Braun"},
    {FaceStyle::Numerals, "numerals", "Numerals"},
    {FaceStyle::Edge, "edge", "Edge"},
    {FaceStyle::Cities, "cities", "Cities"},
    {FaceStyle::Map, "map", "World Map"},
    {FaceStyle::Schedule, "schedule", "Schedule"},
    {FaceStyle::Date, "date", "Big Date"},
    {FaceStyle::Cover, "cover", "Album Cover"},
    {FaceStyle::Vinyl, "vinyl", "Vinyl"},
    {FaceStyle::Disc, "disc", "Compact Disc"},
    {FaceStyle::Captions, "captions", "Kinetic Captions"},
    {FaceStyle::Spotlight, "spotlight", "Lyric Spotlight"},
    {FaceStyle::Stardust, "stardust", "Stardust"},
};

constexpr EnumNames<FaceStyle> s_names{s_rows};

} // namespace

const QList<FaceStyle> &allFaceStyles()
{
    static const QList<FaceStyle> styles = s_names.values();
    return styles;
}

QString storedName(FaceStyle style)
{
    return s_names.stored(style);
}

// Knowing the name does not mean a given face offers the look; styleNamed() checks that as well.
std::optional<FaceStyle> faceStyleFromStoredName(const QString &name)
{
    return s_names.fromStored(name);
}

QString title(FaceStyle style)
{
    return s_names.title(style);
}

bool showsLyrics(FaceStyle style)
{
    return style == FaceStyle::Captions || style == FaceStyle::Spotlight
           || style == FaceStyle::Stardust;
}

// The lists are built once and live as long as the program, so callers may keep the reference. The
// first entry doubles as the default, so reordering a list changes what a face shows when nothing
// valid is stored.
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
    // A face given looks needs a case here; otherwise it counts as having none.
    default:
        return none;
    }
}

std::optional<FaceStyle> styleNamed(Face face, const std::optional<QString> &name)
{
    const QList<FaceStyle> &offered = styles(face);
    if (offered.isEmpty())
        return std::nullopt;
    // For the analog clock, "braun" gives Braun, while "vinyl", a real look of another face, gives
    // Classic, as does a missing name.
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
    // Also keeps the remainders below from dividing by zero.
    if (n == 0)
        return std::nullopt;
    // indexOf() gives -1 for a look not offered, raised here to 0, so a step of 1 from it leads to
    // the second look.
    const int i = current ? std::max(0, int(offered.indexOf(*current))) : 0;
    // The step is reduced first so the sum cannot overflow, and n is added because a C++ remainder
    // keeps the sign of its dividend. With four looks, i = 0 and step = -1, the inner remainder is
    // -1, plus 4 is 3, the last look.
    return offered.at(((i + step % n) % n + n) % n);
}
