#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

// The calendars and task lists the desktop's calendar service keeps (its
// online accounts, CalDAV, the desktop's own calendar and to-do lists), read
// on a thread of the service's own. Defined in this header alone: the module
// that implements it links nothing of the application.
class CalendarService
{
public:
    struct Reading
    {
        // The service answered.
        bool reachable = false;
        // Enabled calendars and task lists.
        int calendars = 0;
        int taskLists = 0;
        // iCalendar text, one VCALENDAR for each calendar and task list read,
        // with the time zones its times name.
        QList<QByteArray> texts;
        // Of each text, the calendar or task list it is of, as the service
        // names it while it keeps it.
        QStringList sources;
        // Of each text, the file the service keeps that calendar in, or empty.
        QStringList files;
        // The user's own addresses, as the calendars know them.
        QStringList addresses;
        // Every enabled calendar and task list, in the service's order.
        QStringList listed;
        // Files of calendars the service was not asked to read: the
        // application reads them itself.
        QStringList leftFiles;
    };
    using Done = std::function<void(Reading)>;
    // Whether a calendar file holds what the application refuses to read,
    // such as a time zone the service would take minutes to expand.
    using FileCheck = std::function<bool(const QString &file)>;

    // Stops the service's thread; no call comes after.
    virtual ~CalendarService() = default;

    // `changed` is called on the service's thread whenever an event, a task
    // or the set of calendars changes, once a read has opened them.
    virtual void watch(std::function<void()> changed) = 0;
    // Calendars kept in a file that `refused` turns down are never handed to
    // the service to read; called on the service's thread.
    virtual void check(FileCheck refused) = 0;
    // Reads the events overlapping [from, to) and the incomplete tasks, or
    // only counts the calendars when `from` is invalid. Each calendar answers
    // on its own: `each` is called with the listing (no texts), then with
    // every calendar as soon as it is read; `done` once at the end with them
    // all. Both on the service's thread.
    virtual void read(const QDateTime &from, const QDateTime &to, Done each, Done done) = 0;
};

// What lib/velmarch/modules/calendars.so hands out.
class CalendarPorts
{
public:
    static inline const QString FileName = QStringLiteral("calendars.so");
    // extern "C" CalendarPorts *velmarchCalendarPorts(): one object for the
    // process, never deleted.
    static constexpr const char *EntrySymbol = "velmarchCalendarPorts";

    virtual ~CalendarPorts() = default;
    virtual std::unique_ptr<CalendarService> service() = 0;
};
