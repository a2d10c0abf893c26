/*
 * Keeps the fixed facts of each sound in one table, which the accessors search by enumerator and
 * the stored-name lookup searches by name.
 */
#include "Core/Sound/FoleySound.h"

namespace {

struct Entry
{
    FoleySound sound;
    const char *name;
    double length;
    double gain;
    bool onByDefault;
};

// Rows are matched by value, so their order is free, except that the first also answers for an
// enumerator without a row. A new sound needs a row here.
constexpr Entry s_entries[] = {
    {FoleySound::done, "done", 1.4, 0.7, true},
    {FoleySound::needsYou, "needsYou", 1.0, 0.7, true},
    {FoleySound::failed, "failed", 0.5, 0.9, true},
    {FoleySound::tick, "tick", 0.06, 0.35, false},
    {FoleySound::swipe, "swipe", 0.22, 0.25, false},
    {FoleySound::eyeBreak, "eyeBreak", 5.0, 0.55, true},
    {FoleySound::clear, "clear", 0.9, 0.4, true},
};

const Entry &entry(FoleySound sound)
{
    for (const Entry &e : s_entries) {
        if (e.sound == sound)
            return e;
    }
    return s_entries[0];
}

} // namespace

QString rawValue(FoleySound sound)
{
    return QString::fromLatin1(entry(sound).name);
}

// The match is exact and case-sensitive; an unknown name gives none.
std::optional<FoleySound> foleySound(const QString &rawValue)
{
    for (const Entry &e : s_entries) {
        if (rawValue == QLatin1String(e.name))
            return e.sound;
    }
    return std::nullopt;
}

bool onByDefault(FoleySound sound)
{
    return entry(sound).onByDefault;
}

double gain(FoleySound sound)
{
    return entry(sound).gain;
}

double lengthSeconds(FoleySound sound)
{
    return entry(sound).length;
}
