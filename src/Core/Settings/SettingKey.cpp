#include "Core/Settings/SettingKey.h"

QString SettingKey::sound(FoleySound sound)
{
    return QStringLiteral("sound.") + rawValue(sound);
}

QString SettingKey::deck(Face board)
{
    return QStringLiteral("deck.") + storedName(board);
}
