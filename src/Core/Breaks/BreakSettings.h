/*
 * Turns the setting keys into QStrings once, so readers that run on every tick need not build a
 * string for each lookup. Being inline, each is one object shared by the files that include it.
 */
#pragma once

#include "Core/Settings/SettingKey.h"

#include <QString>

// The stored settings of the break feature, as the readers use them.
namespace BreakSettings {

inline const QString On = QString::fromLatin1(SettingKey::breaksOn);
// Stored in minutes, while the break's length below is in seconds; BreakPlan::read converts.
inline const QString Every = QString::fromLatin1(SettingKey::breakEvery);
inline const QString Seconds = QString::fromLatin1(SettingKey::breakSeconds);
inline const QString StretchOn = QString::fromLatin1(SettingKey::stretchOn);
inline const QString StretchEvery = QString::fromLatin1(SettingKey::stretchEvery);
inline const QString StretchMinutes = QString::fromLatin1(SettingKey::stretchMinutes);
inline const QString Strict = QString::fromLatin1(SettingKey::breakStrict);
inline const QString SmartPause = QString::fromLatin1(SettingKey::smartPause);
// Only the key of the on/off switch; the scheduler's OfficeHours type has the same name, so keep
// the qualifier.
inline const QString OfficeHours = QString::fromLatin1(SettingKey::officeHours);
inline const QString OfficeDays = QString::fromLatin1(SettingKey::officeDays);
inline const QString OfficeStart = QString::fromLatin1(SettingKey::officeStart);
inline const QString OfficeEnd = QString::fromLatin1(SettingKey::officeEnd);
inline const QString Message = QString::fromLatin1(SettingKey::breakMessage);
inline const QString EyeDot = QString::fromLatin1(SettingKey::breakEyeDot);
inline const QString Owl = QString::fromLatin1(SettingKey::breakOwl);
inline const QString Stats = QString::fromLatin1(SettingKey::breakStats);
inline const QString StatsUnreadable = QString::fromLatin1(SettingKey::breakStatsUnreadable);
// Independent of On: either one keeps the sensors in use.
inline const QString PostureOn = QString::fromLatin1(SettingKey::postureOn);

} // namespace BreakSettings
