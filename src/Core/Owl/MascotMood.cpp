#include "Core/Owl/MascotMood.h"

QString rawValue(MascotMood mood)
{
    switch (mood) {
    case MascotMood::Idle:
        return QStringLiteral("idle");
    case MascotMood::Working:
        return QStringLiteral("working");
    case MascotMood::NeedsYou:
        return QStringLiteral("needsYou");
    case MascotMood::Celebrating:
        return QStringLiteral("celebrating");
    case MascotMood::Sleeping:
        return QStringLiteral("sleeping");
    case MascotMood::Stretching:
        return QStringLiteral("stretching");
    }
    return QStringLiteral("idle");
}

std::optional<MascotMood> mascotMoodNamed(const QString &raw)
{
    for (const MascotMood mood : allMascotMoods) {
        if (rawValue(mood) == raw)
            return mood;
    }
    return std::nullopt;
}

QString imageName(MascotMood mood)
{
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
