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
// Native programs are refused the camera only by the device's permissions.
inline const QString CameraDenied = QStringLiteral(
    "Your account may not open the camera; the video group grants it.");
inline const QString PostureFooter = QStringLiteral(
    "Off unless you turn it on. The camera is read twice a second on this computer and each "
    "picture is dropped as soon as it has been looked at: nothing is saved, and nothing is sent "
    "anywhere. When you slouch for a while or blink too little, the edges of the screen frost "
    "over; they clear with a crisp chime as you sit up or blink. It rests while you're away, on a "
    "call or on a break.");

} // namespace PlatformTexts
