#include "Core/Calendar/CalendarModel.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/IcsCalendar.h"
#include "Core/Time/Clock.h"
#include "Core/Time/ContinuousSleep.h"
#include "Core/WorkPool.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QStandardPaths>
#include <QTimer>

CalendarModel::CalendarModel(Files files, QStringList watched, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_files(std::move(files))
    , m_watched(std::move(watched))
    , m_clock(clock)
    , m_period(new ContinuousSleep(this))
{
    connect(m_period, &ContinuousSleep::elapsed, this, [this] {
        if (m_followers > 0) {
            reload();
            arm();
        }
    });
}

CalendarModel::~CalendarModel()
{
    // The service's thread ends here, so nothing it says reaches a model half gone.
    m_service.reset();
}

CalendarModel *CalendarModel::standard(const Clock &clock, QObject *parent, ServiceMaker service)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    auto *model = new CalendarModel(&IcsCalendar::standardFiles,
                                    {data + u"/com.velmarch.Velmarch/calendars"_qs,
                                     data + u"/evolution/calendar/system"_qs,
                                     data + u"/evolution/tasks/system"_qs},
                                    clock,
                                    parent);
    // Evolution's own files are the service's local calendar and task list.
    if (service)
        model->useService(std::move(service), {data + u"/evolution/"_qs});
    return model;
}

void CalendarModel::useService(ServiceMaker service, QStringList served)
{
    m_makeService = std::move(service);
    m_servedPaths = std::move(served);
}

// A file directly in a watched folder is a calendar of its own; the files of a
// folder below are one, as a synced collection keeps them.
static int collections(const QStringList &files, const QStringList &watched)
{
    QSet<QString> seen;
    for (const QString &file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        seen.insert(watched.contains(folder) ? file : folder);
    }
    return int(seen.size());
}

void CalendarModel::arm()
{
    m_period->start(std::chrono::seconds(ReloadSeconds));
}

void CalendarModel::follow(bool month)
{
    ++m_followers;
    if (month)
        ++m_monthFollowers;
    if (!m_watcher) {
        m_watcher = new QFileSystemWatcher(this);
        connect(m_watcher,
                &QFileSystemWatcher::directoryChanged,
                this,
                &CalendarModel::onStoreChanged);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CalendarModel::onStoreChanged);
    }
    reload();
    arm();
}

void CalendarModel::unfollow(bool month)
{
    m_followers = std::max(0, m_followers - 1);
    if (month)
        m_monthFollowers = std::max(0, m_monthFollowers - 1);
    if (m_followers == 0)
        m_period->stop();
}

void CalendarModel::onStoreChanged()
{
    if (m_followers > 0)
        reload();
}

void CalendarModel::refreshAccess()
{
    // Only the listing is wanted; a whole read asked for already tells it too.
    if (!m_waiting)
        m_waiting = Window{};
    if (!m_reading)
        startReading();
}

void CalendarModel::requestAccess()
{
    if (m_followers > 0)
        reload();
    else
        refreshAccess();
}

void CalendarModel::reload()
{
    const QDateTime now = m_clock.now().toLocalTime();
    const QDateTime today = Agenda::startOfDay(now);
    QDateTime from = today;
    QDateTime to = today.addDays(7);
    if (m_monthFollowers > 0) {
        const QDate first(now.date().year(), now.date().month(), 1);
        from = std::min(from, first.startOfDay());
        to = std::max(to, first.addMonths(1).startOfDay());
    }
    // The lists shown stay until the read ends; the newest window asked for is read next.
    m_waiting = Window{true, from, to, today.addDays(1)};
    if (!m_reading)
        startReading();
}

void CalendarModel::startReading()
{
    const Window window = *std::exchange(m_waiting, std::nullopt);
    m_reading = true;
    if (m_makeService) {
        m_service = std::exchange(m_makeService, nullptr)();
        if (m_service)
            m_service->watch([this] {
                QMetaObject::invokeMethod(this,
                                          &CalendarModel::onStoreChanged,
                                          Qt::QueuedConnection);
            });
    }
    if (!m_service || m_serviceBusy) {
        // A service stuck on one of its calendars holds no read: what it last said stands.
        readFiles(window, m_served);
        return;
    }
    askService(window);
}

void CalendarModel::askService(const Window &window)
{
    m_serviceBusy = true;
    const quint64 ask = ++m_serviceAsks;
    m_serviceAsk = ask;
    const auto answered = [this, window, ask](CalendarService::Reading served) {
        m_serviceBusy = false;
        if (window.events)
            m_served = served;
        if (m_serviceAsk == ask) {
            m_serviceAsk = 0;
            readFiles(window, std::move(served));
        } else if (window.events) {
            // Late, but newer than what was shown.
            onStoreChanged();
        }
    };
    m_service->read(window.events ? window.from : QDateTime(),
                    window.to,
                    [this, answered](CalendarService::Reading served) {
                        QMetaObject::invokeMethod(
                            this,
                            [answered, served = std::move(served)]() mutable {
                                answered(std::move(served));
                            },
                            Qt::QueuedConnection);
                    });
    QTimer::singleShot(ServiceWaitMs, this, [this, window, ask] {
        if (m_serviceAsk != ask)
            return;
        m_serviceAsk = 0;
        readFiles(window, m_served);
    });
}

void CalendarModel::readFiles(const Window &window, CalendarService::Reading served)
{
    // Listing the folders may block on a slow disk as much as reading the files.
    WorkPool::run(
        this,
        [window,
         files = m_files,
         watched = m_watched,
         servedPaths = m_servedPaths,
         served = std::move(served)] {
            Found found{files(), {}, {}};
            if (served.reachable)
                found.files.removeIf([&](const QString &file) {
                    return std::any_of(servedPaths.cbegin(),
                                       servedPaths.cend(),
                                       [&](const QString &path) { return file.startsWith(path); });
                });
            for (const QString &folder : watched)
                if (QDir(folder).exists())
                    found.folders.append(folder);
            // Without a window the files are read only to count what they hold.
            const QDateTime none = QDateTime::fromSecsSinceEpoch(0);
            const QDateTime from = window.events ? window.from : none;
            const QDateTime to = window.events ? window.to : none;
            const QDateTime dueBefore = window.events ? window.dueBefore : none;
            const QStringList addresses = window.events
                                              ? IcsCalendar::userAddresses() + served.addresses
                                              : QStringList();
            found.contents = IcsCalendar::read(found.files, from, to, dueBefore, addresses);
            for (const QByteArray &text : std::as_const(served.texts)) {
                const IcsCalendar::Contents one = IcsCalendar::parse(text,
                                                                     from,
                                                                     to,
                                                                     dueBefore,
                                                                     addresses);
                found.contents.events += one.events;
                found.contents.reminders += one.reminders;
            }
            found.calendars = served.calendars + collections(found.contents.calendarFiles, watched);
            found.taskLists = served.taskLists + collections(found.contents.taskListFiles, watched);
            return found;
        },
        [this, events = window.events](Found found) {
            m_reading = false;
            watch(found.folders, found.files);
            // Kept even when a newer read waits: it is still newer than what is shown.
            if (events)
                apply(found, std::move(found.contents.events), std::move(found.contents.reminders));
            else
                apply(found, m_events, m_reminders);
            if (m_waiting)
                startReading();
        });
}

void CalendarModel::watch(const QStringList &folders, const QStringList &files)
{
    if (!m_watcher)
        return;
    QStringList watch;
    for (const QString &folder : folders)
        if (!m_watcher->directories().contains(folder))
            watch.append(folder);
    for (const QString &file : files)
        if (!m_watcher->files().contains(file))
            watch.append(file);
    if (!watch.isEmpty())
        m_watcher->addPaths(watch);
}

void CalendarModel::apply(const Found &found, QList<CalEvent> events, QList<CalReminder> reminders)
{
    const CalendarAccess access = found.calendars + found.taskLists > 0 ? CalendarAccess::Allowed
                                                                        : CalendarAccess::Denied;
    const bool differs = access != m_eventAccess || access != m_reminderAccess || events != m_events
                         || reminders != m_reminders || found.calendars != m_calendarCount
                         || found.taskLists != m_taskListCount;
    m_calendarCount = found.calendars;
    m_taskListCount = found.taskLists;
    m_eventAccess = access;
    m_reminderAccess = access;
    m_events = std::move(events);
    m_reminders = std::move(reminders);
    if (differs)
        emit changed();
}
