#pragma once

#include <QString>

// Sentences that send the user to a place of the desktop, worded for this
// platform in one place so they can be reviewed together.
namespace PlatformTexts {

inline const QString CalendarsOff = QStringLiteral(
    "Add calendar files to ~/.local/share/com.velmarch.Velmarch/calendars.");
inline const QString CalendarAccessOff = QStringLiteral("No calendar files found");
inline const QString LocationOff = QStringLiteral(
    "Location is off for Velmarch. Turn it on in Settings › Privacy › Location Services, or type a "
    "city.");

} // namespace PlatformTexts
