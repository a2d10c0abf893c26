/*
 * Builds the setting keys that vary by face, sound or watched source, so stored names and raw
 * values must stay stable to find saved settings.
 */
#include "Core/Settings/SettingKey.h"

#include "Core/Faces/Face.h"

QString SettingKey::style(Face face)
{
    return QStringLiteral("style.") + storedName(face);
}

QString SettingKey::sound(FoleySound sound)
{
    return QStringLiteral("sound.") + rawValue(sound);
}

QString SettingKey::watch(WatchedSource source)
{
    return QStringLiteral("watch.") + rawValue(source);
}

QString SettingKey::deck(Face board)
{
    return QStringLiteral("deck.") + storedName(board);
}
