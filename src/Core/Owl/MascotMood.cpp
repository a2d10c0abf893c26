/*
 * Maps moods to their stored text and back, and builds picture names and the accessibility label
 * on that text. Renaming a row therefore also renames the picture looked up for most moods.
 */
#include "Core/Owl/MascotMood.h"

#include "Core/EnumNames.h"

static constexpr EnumName<MascotMood> s_rows[] = {
    {MascotMood::Idle, "idle"},
    {MascotMood::Working, "working"},
    {MascotMood::NeedsYou, "needsYou"},
    {MascotMood::Celebrating, "celebrating"},
    {MascotMood::Sleeping, "sleeping"},
    {MascotMood::Stretching, "stretching"},
};
static constexpr EnumNames<MascotMood> s_names{s_rows};

QString rawValue(MascotMood mood)
{
    return s_names.stored(mood);
}

std::optional<MascotMood> mascotMoodNamed(const QString &raw)
{
    return s_names.fromStored(raw);
}

QString imageName(MascotMood mood)
{
    // The raw value "needsYou" would give "owl-needsYou", so the hyphenated name is spelled out;
    // loopName picks it up from here.
    if (mood == MascotMood::NeedsYou)
        return QStringLiteral("owl-needs-you");
    return QStringLiteral("owl-") + rawValue(mood);
}

QString loopName(MascotMood mood)
{
    return imageName(mood) + QStringLiteral("-loop");
}

QString accessibilityLabel(MascotMood mood)
{
    const QString words = mood == MascotMood::NeedsYou ? QStringLiteral("needs you")
                                                       : rawValue(mood);
    return QStringLiteral("Velmarch's owl, ") + words;
}
