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
static QString collection(const QString &file, const QStringList &watched)
{
    const QString folder = QFileInfo(file).absolutePath();
    return watched.contains(folder) ? file : folder;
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
        [window, files = m_files, watched = m_watched, servedPaths = m_servedPaths, served] {
            Listing listing{files(), {}, {}};
            if (served.reachable)
                listing.files.removeIf([&](const QString &file) {
                    return std::any_of(servedPaths.cbegin(),
                                       servedPaths.cend(),
                                       [&](const QString &path) { return file.startsWith(path); });
                });
            for (const QString &folder : watched)
                if (QDir(folder).exists())
                    listing.folders.append(folder);
            if (window.events)
                listing.addresses = IcsCalendar::userAddresses() + served.addresses;
            return listing;
        },
        [this, window, served](Listing listing) { readParts(window, served, std::move(listing)); });
}

void CalendarModel::readParts(const Window &window,
                              const CalendarService::Reading &served,
                              Listing listing)
{
    const quint64 read = ++m_reads;
    watch(listing.folders, listing.files);
    m_servedCalendars = served.calendars;
    m_servedTaskLists = served.taskLists;

    QStringList order;
    QHash<QString, QStringList> files;
    for (const QString &file : std::as_const(listing.files)) {
        const QString key = collection(file, m_watched);
        if (!files.contains(key))
            order.append(key);
        files[key].append(file);
    }
    // The service's calendars, by keys that are no paths. Only counted, they
    // keep the events they gave.
    const QString servedKey = u"service:"_qs;
    QHash<QString, QByteArray> texts;
    QSet<QString> kept;
    if (window.events) {
        for (qsizetype i = 0; i < served.texts.size(); ++i) {
            // By the calendar it is of, so what each showed stays its own.
            const QString key = servedKey
                                + (i < served.sources.size() ? served.sources.at(i)
                                                             : QString::number(i));
            order.append(key);
            texts.insert(key, served.texts.at(i));
        }
    } else {
        for (const QString &key : std::as_const(m_partOrder)) {
            if (key.startsWith(servedKey)) {
                kept.insert(key);
                order.append(key);
            }
        }
    }
    m_partOrder = order;
    m_partKeys = QSet<QString>(order.cbegin(), order.cend());
    m_parts.removeIf([&](const auto &part) {
        return !files.contains(part.key()) && !texts.contains(part.key())
               && !kept.contains(part.key());
    });
    m_partsWaited.clear();

    // Without a window the files are read only to count what they hold.
    const QDateTime none = QDateTime::fromSecsSinceEpoch(0);
    const QDateTime from = window.events ? window.from : none;
    const QDateTime to = window.events ? window.to : none;
    const QDateTime dueBefore = window.events ? window.dueBefore : none;
    for (const QString &key : std::as_const(order)) {
        if (kept.contains(key))
            continue;
        // Still read by an earlier pass, perhaps from older text or for another window: read
        // again once that ends.
        if (m_partsReading.contains(key)) {
            m_partsStale.insert(key, window);
            continue;
        }
        m_partsReading.insert(key);
        m_partsWaited.insert(key);
        WorkPool::run(
            this,
            [from,
             to,
             dueBefore,
             addresses = listing.addresses,
             paths = files.value(key),
             text = texts.value(key)] {
                const IcsCalendar::Contents contents
                    = paths.isEmpty() ? IcsCalendar::parse(text, from, to, dueBefore, addresses)
                                      : IcsCalendar::read(paths, from, to, dueBefore, addresses);
                Part part;
                part.events = contents.events;
                part.reminders = contents.reminders;
                // Calendars and task lists are counted by their files.
                if (!paths.isEmpty()) {
                    part.calendars = contents.calendarFiles.isEmpty() ? 0 : 1;
                    part.taskLists = contents.taskListFiles.isEmpty() ? 0 : 1;
                }
                return part;
            },
            [this, key, read, events = window.events](Part part) {
                partRead(key, read, events, std::move(part));
            });
    }
    if (m_partsWaited.isEmpty()) {
        showParts();
        readEnded();
        return;
    }
    QTimer::singleShot(CalendarWaitMs, this, [this, read] {
        if (read != m_reads || m_partsWaited.isEmpty())
            return;
        m_partsWaited.clear();
        readEnded();
    });
}

void CalendarModel::partRead(const QString &key, quint64 read, bool events, Part part)
{
    m_partsReading.remove(key);
    if (const auto stale = m_partsStale.constFind(key); stale != m_partsStale.cend()) {
        if (!m_waiting)
            m_waiting = *stale;
        m_partsStale.erase(stale);
        if (!m_reading)
            startReading();
    }
    if (m_partKeys.contains(key)) {
        if (events) {
            m_parts.insert(key, std::move(part));
        } else {
            // Counted only: the events it gave last stay.
            Part &kept = m_parts[key];
            kept.calendars = part.calendars;
            kept.taskLists = part.taskLists;
        }
    }
    if (read == m_reads && m_partsWaited.remove(key) && m_partsWaited.isEmpty()) {
        showParts();
        readEnded();
        return;
    }
    // Each calendar shows as soon as it is read; those read together, at once.
    if (std::exchange(m_showQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_showQueued = false;
            showParts();
        },
        Qt::QueuedConnection);
}

void CalendarModel::readEnded()
{
    m_reading = false;
    if (m_waiting)
        startReading();
}

void CalendarModel::showParts()
{
    int calendars = m_servedCalendars;
    int taskLists = m_servedTaskLists;
    QList<CalEvent> events;
    QList<CalReminder> reminders;
    for (const QString &key : std::as_const(m_partOrder)) {
        const auto found = m_parts.constFind(key);
        if (found == m_parts.cend())
            continue;
        events += found->events;
        reminders += found->reminders;
        calendars += found->calendars;
        taskLists += found->taskLists;
    }
    apply(calendars, taskLists, std::move(events), std::move(reminders));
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

void CalendarModel::apply(int calendars,
                          int taskLists,
                          QList<CalEvent> events,
                          QList<CalReminder> reminders)
{
    const CalendarAccess access = calendars + taskLists > 0 ? CalendarAccess::Allowed
                                                            : CalendarAccess::Denied;
    const bool differs = access != m_eventAccess || access != m_reminderAccess || events != m_events
                         || reminders != m_reminders || calendars != m_calendarCount
                         || taskLists != m_taskListCount;
    m_calendarCount = calendars;
    m_taskListCount = taskLists;
    m_eventAccess = access;
    m_reminderAccess = access;
    m_events = std::move(events);
    m_reminders = std::move(reminders);
    if (differs)
        emit changed();
}
