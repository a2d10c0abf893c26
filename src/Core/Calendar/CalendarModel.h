#pragma once

#include "Core/Calendar/CalendarTypes.h"
#include "Core/Calendar/IcsCalendar.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;
class ContinuousSleep;
class QFileSystemWatcher;

// The user's events of today and the next six days (the whole month while a
// month view follows) and the tasks due by today. It reads nothing until a
// view follows it, then reloads every 300 s and when a calendar file changes.
// Files are listed, read and expanded on a worker thread; the lists and the access change
// when a read ends.
class CalendarModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReloadSeconds = 300;
    using Files = std::function<QStringList()>;

    // `files` lists the calendar files to read, on a worker thread; `watched` the folders whose
    // changes mean the store changed. The clock is not owned.
    CalendarModel(Files files, QStringList watched, const Clock &clock, QObject *parent = nullptr);
    ~CalendarModel() override;

    // The standard calendar files and folder of this user.
    static CalendarModel *standard(const Clock &clock, QObject *parent);

    const QList<CalEvent> &events() const { return m_events; }
    const QList<CalReminder> &reminders() const { return m_reminders; }
    CalendarAccess eventAccess() const { return m_eventAccess; }
    CalendarAccess reminderAccess() const { return m_reminderAccess; }
    int followers() const { return m_followers; }
    // A read is running on the worker thread.
    bool isReading() const { return m_reading; }

    // A view on screen follows the model; every follow is matched by one
    // unfollow with the same `month`.
    void follow(bool month);
    void unfollow(bool month);

    void reload();
    void refreshAccess();
    // There is no prompt here: access is there when calendars are.
    void requestAccess();

signals:
    void changed();

private:
    struct Window
    {
        bool events = false; // else the files are only listed
        QDateTime from;
        QDateTime to;
        QDateTime dueBefore;
    };
    struct Found
    {
        QStringList files;
        QStringList folders; // of those watched, the ones there
        IcsCalendar::Contents contents;
    };

    void onStoreChanged();
    void arm();
    void startReading();
    void watch(const QStringList &folders, const QStringList &files);
    void apply(CalendarAccess access, QList<CalEvent> events, QList<CalReminder> reminders);

    Files m_files;
    QStringList m_watched;
    const Clock &m_clock;
    QList<CalEvent> m_events;
    QList<CalReminder> m_reminders;
    CalendarAccess m_eventAccess = CalendarAccess::Denied;
    CalendarAccess m_reminderAccess = CalendarAccess::Denied;
    int m_followers = 0;
    int m_monthFollowers = 0;
    bool m_reading = false;
    // The window asked for while a read was running; read next.
    std::optional<Window> m_waiting;
    ContinuousSleep *m_period = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
};
