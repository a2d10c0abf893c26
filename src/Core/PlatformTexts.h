#pragma once

#include "Core/Clocks/ClockFont.h"

#include <QLocale>
#include <QString>

// Sentences that send the user to a place of the desktop or describe what
// this platform does, worded here in one place so they can be reviewed
// together.
namespace PlatformTexts {

// Where calendars come from here: the desktop's calendar service and a folder of files.
inline const QString calendarsOff = QStringLiteral(
    "Add one in GNOME Calendar, To Do or Online Accounts, or put .ics files in "
    "~/.local/share/com.velmarch.Velmarch/calendars.");
// There is no calendar permission here: nothing is locked, there is nothing to read.
inline const QString noCalendars = QStringLiteral("No calendars found");
inline const QString noneFound = QStringLiteral("None found");
inline const QString welcomeCalendarNote = QStringLiteral(
    "Calendar shows the calendars and task lists of GNOME Calendar, To Do and Online Accounts, "
    "and .ics files in ~/.local/share/com.velmarch.Velmarch/calendars. Photos, Weather and Note "
    "need a little setup in Settings › Faces, where you can also change the order.");
inline const QString locationOff = QStringLiteral(
    "Location is off for Velmarch. Turn it on in Settings › Privacy › Location Services, or type a "
    "city.");
inline const QString locationLooking = QStringLiteral("Finding this computer's location…");
inline const QString locationNoService = QStringLiteral(
    "The location service (GeoClue) isn't running on this computer, so Velmarch can't find where "
    "it is. Type a city instead.");
inline const QString locationNoFix = QStringLiteral(
    "The location service couldn't tell where this computer is. Try again, or type a city.");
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
    "Hold Ctrl, Alt or Super and press a key. If nothing happens, your desktop or another app "
    "already uses that shortcut: try another. Escape cancels.");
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
// %1 is the folder the desktop names for downloads.
inline const QString downloadsMissing = QStringLiteral(
    "There is no Downloads folder at %1. Make one, then click Check Again.");
// The welcome's extras: the button is gone once answered, so a refusal points to Settings.
inline const QString welcomeDownloadsNote = QStringLiteral(
    "Velmarch checks once that it may read your Downloads folder. Checking now means the check "
    "never runs while you're away.");
inline const QString welcomeDownloadsRefused = QStringLiteral(
    "Make your Downloads folder readable, then check again in Settings › Integrations.");
inline const QString welcomeDownloadsMissing = QStringLiteral(
    "There is no Downloads folder at %1. Make one, then check again in Settings › Integrations.");
inline const QString downloadsMissingStatus = QStringLiteral("No folder");

// How far to look during an eye break, in the measure of the user's region.
inline QString lookAwayDistance(const QLocale &locale)
{
    return locale.measurementSystem() == QLocale::MetricSystem ? QStringLiteral("6 metres")
                                                               : QStringLiteral("20 feet");
}
// Nothing here tells when the screen is shared, so breaks cannot wait for it.
inline QString welcomeBreaksFootnote(const QLocale &locale)
{
    return QStringLiteral("Every 20 minutes, look %1 away for 20 seconds; every hour, a 5-minute "
                          "stretch. A pill counts down ten seconds first, and breaks wait for "
                          "calls, full-screen video and fast typing. Change any of it in "
                          "Settings › Breaks.")
        .arg(lookAwayDistance(locale));
}
inline QString eyeBreakFootnote(const QLocale &locale)
{
    return QStringLiteral("The 20-20-20 rule: every 20 minutes of screen time, look at something "
                          "%1 away for 20 seconds. Ten seconds before each break a pill at the "
                          "top of the screen counts down, with +1m, +5m and Skip.")
        .arg(lookAwayDistance(locale));
}
inline QString eyeBreakMessage(const QLocale &locale)
{
    return QStringLiteral("Look at something %1 away and let your eyes go soft. I'll watch your "
                          "desk.")
        .arg(lookAwayDistance(locale));
}
// The clock's hours follow the time format of the user's region.
inline const QString hoursAuto = QStringLiteral("As in your region settings");
inline const QString quietFootnote = QStringLiteral(
    "Quiet while any app uses the microphone, and always while night mode is on.");
inline const QString ambientFootnote = QStringLiteral(
    "Drawn live on the graphics card, as smooth as the screen refreshes. It holds still with "
    "animations turned off, in power-saver mode, below 20% battery and at night.");
inline const QString screenCareFootnote = QStringLiteral(
    "The shift moves everything a few points over the minutes, so nothing stays on the same "
    "pixels. When the display turns off, the screen sleeps as set in the desktop's power "
    "settings.");
inline const QString nowPlayingFootnote = QStringLiteral(
    "Shows what any app is playing through the desktop's media controls, and its play, pause, "
    "next and previous buttons work from the display. While a look with lyrics is on screen, "
    "Velmarch finds the words of songs from music apps on LRCLIB (https://lrclib.net), sending "
    "only the title and artist. If the words come before the singing, as they can through "
    "Bluetooth speakers, make them later.");

// This computer, where another platform's wording names its own machine.
inline const QString welcomeWatchTitle = QStringLiteral(
    "Walk away. See from across the room whether your computer is done.");
inline const QString welcomeTryTitle = QStringLiteral("Try it on this computer");
// No backup tool is watched here, so backups are not named.
inline const QString welcomeIntro = QStringLiteral(
    "When you step away, Velmarch turns this screen into a desk display: a big clock, and the "
    "work your computer is doing, such as builds, downloads and Claude Code.");
inline const QString themePackFootnote = QStringLiteral(
    "A .velmarch file with this look: palette and accent, ambient backdrop, type, the owl, night, "
    "screen care, your faces in order, their looks and your widget boards. Your place, note, "
    "photos and this computer's own settings stay out of it.");
inline const QString noBatteryBody = QStringLiteral("This computer runs on power alone.");
inline const QString ownBatteryName = QStringLiteral("Computer");
// What this desktop calls the pad UPower reports as a touchpad.
inline const QString touchpadName = QStringLiteral("Touchpad");
inline const QString noBatteriesBody = QStringLiteral(
    "This computer's and its Bluetooth devices' charge shows here.");

// Only what is watched here: the other renderers do not run on this desktop.
inline const QString renderNote = QStringLiteral("Blender and HandBrake");

// Typefaces by their role: the faces drawn are bundled ones, never another
// platform's system fonts.
inline QString typefaceLabel(ClockFont font)
{
    switch (font) {
    case ClockFont::Rounded:
        return QStringLiteral("Rounded");
    case ClockFont::Standard:
        return QStringLiteral("Sans");
    case ClockFont::Compressed:
        return QStringLiteral("Compressed");
    case ClockFont::Serif:
        return QStringLiteral("Serif");
    case ClockFont::Mono:
        return QStringLiteral("Mono");
    case ClockFont::Grotesk:
        return QStringLiteral("Geometric Grotesk");
    case ClockFont::Lcd:
        return QStringLiteral("Retro LCD");
    }
    return {};
}

// The about section links only to what is installed with the application.
inline const QString readmeLink = QStringLiteral("Read Me");
// In place of a privacy page: everything that leaves this computer.
inline const QString privacyNote = QStringLiteral(
    "For the forecast, the weather place's coordinates go to MET Norway (api.met.no). While a "
    "look with lyrics is on screen, the title and artist of the song playing go to LRCLIB "
    "(lrclib.net). Cover art that a music app names by a web address is fetched from there. "
    "Nothing else leaves this computer.");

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
