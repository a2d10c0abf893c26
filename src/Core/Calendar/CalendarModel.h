#pragma once

#include "Core/Calendar/CalendarService.h"
#include "Core/Calendar/CalendarTypes.h"
#include "Core/Calendar/IcsCalendar.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class Clock;
class ContinuousSleep;
class QFileSystemWatcher;

// The user's events of today and the next six days (the whole month while a
// month view follows) and the tasks due by today. It reads nothing until a
// view follows it; then it reads again only what a calendar file or the
// desktop's calendar service says changed, or everything when the day or the
// window moves (checked every 300 s), never while the same read still runs.
// The service is read on its own thread, each of its calendars answering on
// its own; the files are listed on a worker thread, and each calendar is read
// and expanded on one of its own. The lists, the counts and the access change
// as each calendar's reading ends.
class CalendarModel final : public QObject
{
    Q_OBJECT

public:
    static constexpr int ReloadSeconds = 300;
    // How long a read waits for a calendar slow to read before it ends
    // without it; what the calendar gives still shows when it comes.
    static constexpr int CalendarWaitMs = 5000;
    using Files = std::function<QStringList()>;
    using ServiceMaker = std::function<std::unique_ptr<CalendarService>()>;

    // `files` lists the calendar files to read, on a worker thread; `watched` the folders whose
    // changes mean the store changed. The clock is not owned.
    CalendarModel(Files files, QStringList watched, const Clock &clock, QObject *parent = nullptr);
    ~CalendarModel() override;

    // The standard calendar files and folder of this user, and the desktop's
    // calendar service when `service` makes one.
    static CalendarModel *standard(const Clock &clock, QObject *parent, ServiceMaker service = {});

    // The service is made at the first read. A file under `served` that the
    // service keeps a calendar in is read here until the service gives that
    // calendar, then left to it.
    void useService(ServiceMaker service, QStringList served = {});

    const QList<CalEvent> &events() const { return m_events; }
    const QList<CalReminder> &reminders() const { return m_reminders; }
    CalendarAccess eventAccess() const { return m_eventAccess; }
    CalendarAccess reminderAccess() const { return m_reminderAccess; }
    int followers() const { return m_followers; }
    // How many calendars and task lists were found: each of the service's,
    // and each calendar file or folder of them.
    int calendarCount() const { return m_calendarCount; }
    int taskListCount() const { return m_taskListCount; }
    // A read of the files or of the service is running, or not shown yet.
    bool isReading() const
    {
        return m_reading || m_checking || m_serviceBusy || m_servedParsing > 0 || m_showQueued;
    }

    // A view on screen follows the model; every follow is matched by one
    // unfollow with the same `month`.
    void follow(bool month);
    void unfollow(bool month);

    // Reads every calendar again now.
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

        friend bool operator==(const Window &, const Window &) = default;
    };
    struct Listing
    {
        QStringList files;
        QStringList folders; // of those watched, the ones there
        QStringList addresses;
        QByteArray stamp; // each file's size and time of change
    };
    // What one calendar gave: a calendar file, a folder of files below a
    // watched folder, or one calendar of the service's.
    struct Part
    {
        QList<CalEvent> events;
        QList<CalReminder> reminders;
        int calendars = 0;
        int taskLists = 0;
    };

    static bool covers(const std::optional<Window> &read, const Window &window);
    Window window() const;
    void refresh();
    void requestFiles(const Window &window);
    void requestService(const Window &window);
    void onFilesChanged();
    void onServiceChanged();
    void arm();
    void makeService();
    void startReading();
    void askService(const Window &window);
    void served(CalendarService::Reading reading, bool whole);
    void parseServed(const QString &key, const QByteArray &text);
    std::function<Listing()> lister() const;
    void readFiles(const Window &window);
    void readParts(const Window &window, Listing listing);
    void partRead(const QString &key, quint64 read, bool events, Part part);
    void readEnded();
    void watch(const QStringList &folders, const QStringList &files);
    void showParts();
    void apply(int calendars, int taskLists, QList<CalEvent> events, QList<CalReminder> reminders);

    Files m_files;
    QStringList m_watched;
    ServiceMaker m_makeService;
    QStringList m_servedPaths;
    std::unique_ptr<CalendarService> m_service;
    // The service is read apart from the files: one read at a time, the
    // window last asked for and whether it said something changed since.
    bool m_serviceBusy = false;
    bool m_serviceAsksEvents = false;
    std::optional<Window> m_serviceRead;
    std::optional<Window> m_serviceNext;
    bool m_serviceDirty = false;
    bool m_serviceReachable = false;
    QStringList m_serviceAddresses;
    QStringList m_leftFiles;
    // Files of calendars the service gave, and the file part each of its
    // calendars replaces once read.
    QSet<QString> m_givenFiles;
    QHash<QString, QString> m_replaces;
    // Its calendars' parts, by key, in its order; the text each was last read from.
    QStringList m_servedOrder;
    QHash<QString, QByteArray> m_servedTexts;
    QHash<QString, QByteArray> m_servedPending;
    int m_servedParsing = 0;
    // The files: the window of the last read and whether one changed since.
    std::optional<Window> m_filesRead;
    bool m_filesDirty = false;
    // Whether the files listed changed since they were read is checked even
    // without a word from the watcher, which misses folders made later.
    QByteArray m_filesStamp;
    bool m_checking = false;
    const Clock &m_clock;
    QList<CalEvent> m_events;
    QList<CalReminder> m_reminders;
    CalendarAccess m_eventAccess = CalendarAccess::Denied;
    CalendarAccess m_reminderAccess = CalendarAccess::Denied;
    int m_calendarCount = 0;
    int m_taskListCount = 0;
    int m_followers = 0;
    int m_monthFollowers = 0;
    bool m_reading = false;
    // The window asked for while a read was running; read next.
    std::optional<Window> m_waiting;
    // Each calendar is read on its own: one slow to read holds no other. What
    // each gave last stands until it is read again; one still being read from
    // an earlier read is not read twice, and the read in hand does not wait for it.
    QStringList m_partOrder; // the files'
    QSet<QString> m_partKeys;
    bool m_showQueued = false;
    QHash<QString, Part> m_parts;
    QSet<QString> m_partsReading;
    QSet<QString> m_partsWaited;
    QHash<QString, Window> m_partsStale; // read again once their earlier read ends
    quint64 m_reads = 0;
    int m_servedCalendars = 0;
    int m_servedTaskLists = 0;
    ContinuousSleep *m_period = nullptr;
    QFileSystemWatcher *m_watcher = nullptr;
};
