#pragma once

#include "Core/Calendar/CalendarTypes.h"

#include <QList>
#include <QStringList>

// Events and tasks read from iCalendar (.ics) files.
class IcsCalendar final
{
public:
    // Files above this size are skipped as not being calendars.
    static constexpr qint64 MaxFileSize = 64 * 1024 * 1024;
    // A rule that yields more occurrences than this in one window is cut.
    static constexpr int MaxOccurrences = 5000;
    // Steps of one rule, and of all rules of one file, before the walk gives up.
    static constexpr int MaxRuleSteps = 100000;
    static constexpr int MaxFileSteps = 2000000;

    struct Contents
    {
        QList<CalEvent> events;
        QList<CalReminder> reminders;
        int skippedFiles = 0;
        // Whether any calendar read held events, or tasks, in or out of the window.
        bool holdsEvents = false;
        bool holdsTasks = false;
        // Of the files read, those that are calendars (events, or nothing yet)
        // and those that are task lists.
        QStringList calendarFiles;
        QStringList taskListFiles;
    };

    // The standard places: every .ics file under
    // $XDG_DATA_HOME/com.velmarch.Velmarch/calendars (links followed), and
    // Evolution's local calendar and tasks when present.
    static QStringList standardFiles();
    static QStringList filesUnder(const QString &folder);

    // The user's own addresses: those of the mail identities in Evolution's
    // sources. A calendar file does not say which attendee is the user.
    static QStringList userAddresses();
    // The "Address=" of a source file's [Mail Identity] group, or empty.
    static QString identityAddress(const QByteArray &sourceFile);

    // The occurrences overlapping [from, to) that are not cancelled nor
    // declined by the attendee whose address is one of `userAddresses`, and
    // the incomplete tasks due before `dueBefore`. Times come in the local zone.
    static Contents read(const QStringList &files,
                         const QDateTime &from,
                         const QDateTime &to,
                         const QDateTime &dueBefore,
                         const QStringList &userAddresses = {});
    // Whether the file holds a time zone that reading it would refuse: one
    // that would take minutes and memory to expand.
    static bool refusesZones(const QString &file);
    static Contents parse(const QByteArray &text,
                          const QDateTime &from,
                          const QDateTime &to,
                          const QDateTime &dueBefore,
                          const QStringList &userAddresses = {});
};
