#pragma once

#include <QString>

// Sentences that send the user to a place of the desktop or describe what
// this platform does, worded here in one place so they can be reviewed
// together.
namespace PlatformTexts {

inline const QString calendarsOff = QStringLiteral(
    "Add calendar files to ~/.local/share/com.velmarch.Velmarch/calendars.");
inline const QString calendarAccessOff = QStringLiteral("No calendar files found");
inline const QString locationOff = QStringLiteral(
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

inline const QString hotKeyHint = QStringLiteral(
    "Hold ⌘, ⌃ or ⌥ and press a key. If nothing happens, your desktop or another app already "
    "uses that shortcut: try another. Escape cancels.");
// %1 is the shortcut kept.
inline const QString hotKeyRefused = QStringLiteral(
    "Your desktop or another app uses that shortcut (see your desktop's keyboard settings), so "
    "Velmarch kept %1. Pick a different one.");
inline const QString automaticStartFootnote = QStringLiteral(
    "Waits while another app keeps the screen on, such as a video or a call. It can't start once "
    "the desktop has turned the screen off, so keep this shorter than your display-off time in "
    "the desktop's power settings.");
inline const QString downloadsFootnote = QStringLiteral(
    "Shows browser downloads on the Away face. Velmarch checks once; until then it leaves the "
    "folder alone, so the check never runs while you're away.");
inline const QString downloadsRefused = QStringLiteral(
    "Not allowed. Make your Downloads folder readable for your user, then click Check Again.");
// The welcome's extras: the button is gone once answered, so a refusal points to Settings.
inline const QString welcomeDownloadsNote = QStringLiteral(
    "Velmarch checks once that it may read your Downloads folder. Checking now means the check "
    "never runs while you're away.");
inline const QString welcomeDownloadsRefused = QStringLiteral(
    "Make your Downloads folder readable, then check again in Settings › Integrations.");
// Nothing here tells when the screen is shared, so breaks cannot wait for it.
inline const QString welcomeBreaksFootnote = QStringLiteral(
    "Every 20 minutes, look 20 feet away for 20 seconds; every hour, a 5-minute stretch. A pill "
    "counts down ten seconds first, and breaks wait for calls, full-screen video and fast "
    "typing. Change any of it in Settings › Breaks.");
// The clock's hours follow the time format of the user's region.
inline const QString hoursAuto = QStringLiteral("As in your region settings");
inline const QString trackpadFootnote = QStringLiteral(
    "The tap is felt on a haptic touchpad as a swipe changes the face or its look.");
inline const QString quietFootnote = QStringLiteral(
    "Quiet while any app uses the microphone, and always while night mode is on.");
inline const QString ambientFootnote = QStringLiteral(
    "Drawn live on the graphics card, as smooth as the screen refreshes. It holds still with "
    "animations turned off, in power-saver mode, below 20% battery and at night.");
inline const QString screenCareFootnote = QStringLiteral(
    "The shift moves everything a few points over the minutes, so nothing stays on the same "
    "pixels. When the display turns off, the screen sleeps as set in the desktop's power "
    "settings.");
inline const QString updatesUnavailable = QStringLiteral(
    "Your distribution updates Velmarch with the rest of the system.");
inline const QString nowPlayingFootnote = QStringLiteral(
    "Shows what any app is playing through the desktop's media controls, and its play, pause, "
    "next and previous buttons work from the display. While a look with lyrics is on screen, "
    "Velmarch finds the words of songs from music apps on LRCLIB (https://lrclib.net), sending "
    "only the title and artist. If the words come before the singing, as they can through "
    "Bluetooth speakers, make them later.");

// Albums are the folders of the Pictures folder here.
inline const QString photosAlbumSource = QStringLiteral("An album of Pictures");

// Wayland: the desktop keeps global shortcuts, not the application.
inline const QString hotKeyByDesktop = QStringLiteral(
    "The desktop keeps this shortcut: change it in its keyboard settings, under Velmarch.");
// %1 is the command, quoted for a shell.
inline const QString hotKeyCommand = QStringLiteral(
    "This desktop doesn't let apps set a shortcut. In its keyboard settings, add a custom "
    "shortcut that runs %1.");

} // namespace PlatformTexts
