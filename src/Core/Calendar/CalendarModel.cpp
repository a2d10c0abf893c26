/*
 * Gathers events and reminders from calendar files and an optional calendar service, and signals
 * when the combined result changes. A view's follow starts the refreshing: files go through
 * startReading, readFiles, readParts and partRead, the service through askService, served,
 * parseServed and partRead. Both paths put their results in m_parts, which showParts joins and
 * apply publishes. Worker jobs get copies of what they need, and the members change in the
 * callbacks. One file read and one service read run at a time, and a request made meanwhile waits
 * as a single window, the newest replacing the older.
 */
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
    // The period is armed again after each refresh, and a late signal after the last unfollow does
    // nothing.
    connect(m_period, &ContinuousSleep::elapsed, this, [this] {
        if (m_followers > 0) {
            refresh();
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

// Nothing is started here: the maker is kept until makeService first runs. served holds the
// folders whose files the service may take over from the file reading.
void CalendarModel::useService(ServiceMaker service, QStringList served)
{
    m_makeService = std::move(service);
    m_servedPaths = std::move(served);
}

// A file directly in a watched folder is a calendar of its own; the files of a
// folder below are one, as a synced collection keeps them.
static QString collection(const QString &file, const QStringList &watched)
{
    // With "/c" watched, "/c/home.ics" is its own key, while "/c/work/a.ics" and "/c/work/b.ics"
    // share the key "/c/work".
    const QString folder = QFileInfo(file).absolutePath();
    return watched.contains(folder) ? file : folder;
}

// Marks the service's keys in m_parts. File keys are absolute paths, so the prefix tells the two
// kinds apart when one side clears out its old parts.
static const QString ServedKey = u"service:"_qs;

void CalendarModel::arm()
{
    m_period->start(std::chrono::seconds(ReloadSeconds));
}

// Needs a matching unfollow with the same month value, since the two counts decide whether
// anything is refreshed and how wide the window is.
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
                &CalendarModel::onFilesChanged);
        connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &CalendarModel::onFilesChanged);
    }
    refresh();
    arm();
}

void CalendarModel::unfollow(bool month)
{
    m_followers = std::max(0, m_followers - 1);
    if (month)
        m_monthFollowers = std::max(0, m_monthFollowers - 1);
    // The lists read last stay in place; just the periodic refresh stops.
    if (m_followers == 0)
        m_period->stop();
}

// Changes are noted while nothing follows, and read when a view follows again.
void CalendarModel::onFilesChanged()
{
    m_filesDirty = true;
    if (m_followers > 0)
        refresh();
}

void CalendarModel::onServiceChanged()
{
    m_serviceDirty = true;
    if (m_followers > 0)
        refresh();
}

void CalendarModel::refreshAccess()
{
    // Only the listing is wanted; a whole read asked for already tells it too.
    if (!m_waiting)
        m_waiting = Window{};
    // m_waiting has to be set by now, because startReading takes its window from there.
    if (!m_reading)
        startReading();
    makeService();
    // A service read already running reports the counts as well, so no second one is asked for.
    if (m_service && !m_serviceBusy)
        askService(Window{});
}

void CalendarModel::requestAccess()
{
    if (m_followers > 0)
        reload();
    else
        refreshAccess();
}

CalendarModel::Window CalendarModel::window() const
{
    const QDateTime now = m_clock.now().toLocalTime();
    const QDateTime today = Agenda::startOfDay(now);
    QDateTime from = today;
    QDateTime to = today.addDays(7);
    // A month view widens the range and does not replace it: on the 28th of a 30-day month the
    // seven days run to the 5th, beyond the month's end, and the later bound is kept. All bounds
    // are starts of days, so windows taken on one day compare equal, and the first refresh after
    // midnight asks for a new read.
    if (m_monthFollowers > 0) {
        const QDate first(now.date().year(), now.date().month(), 1);
        from = std::min(from, first.startOfDay());
        to = std::max(to, first.addMonths(1).startOfDay());
    }
    return Window{true, from, to, today.addDays(1)};
}

// Whether what was read for `read` still stands for `window`: any read lists
// and counts; only one of the same events window reads its events.
bool CalendarModel::covers(const std::optional<Window> &read, const Window &window)
{
    return read && (!window.events || *read == window);
}

void CalendarModel::reload()
{
    // Both marks make refresh read again even where covers would say that the last read still
    // stands.
    m_filesDirty = true;
    m_serviceDirty = true;
    refresh();
}

void CalendarModel::refresh()
{
    const Window now = window();
    requestFiles(now);
    requestService(now);
}

void CalendarModel::requestFiles(const Window &window)
{
    // No change is known of, so a worker lists the files and compares their stamp with that of the
    // last events read. This finds changes the watcher did not report, without parsing anything. A
    // read or check already under way makes another check needless.
    if (!m_filesDirty && covers(m_filesRead, window)) {
        if (m_reading || m_checking)
            return;
        m_checking = true;
        WorkPool::run(
            this,
            [list = lister()] { return list().stamp; },
            [this](const QByteArray &stamp) {
                m_checking = false;
                if (stamp == m_filesStamp)
                    return;
                // Marked first, so that the nested call passes the check above and goes on to
                // read. The window is taken anew, as the day may have changed while the worker
                // ran.
                m_filesDirty = true;
                if (m_filesRead)
                    requestFiles(m_filesRead->events ? this->window() : Window{});
            });
        return;
    }
    // The lists shown stay until the read ends; the newest window asked for is read next.
    m_waiting = window;
    if (!m_reading)
        startReading();
}

void CalendarModel::requestService(const Window &window)
{
    makeService();
    if (!m_service || (!m_serviceDirty && covers(m_serviceRead, window)))
        return;
    if (m_serviceBusy) {
        // One read follows the one running, of the newest window.
        m_serviceNext = window;
        return;
    }
    askService(window);
}

void CalendarModel::makeService()
{
    if (!m_makeService)
        return;
    // The exchange empties the maker, so it is called once even when it returns no service.
    m_service = std::exchange(m_makeService, nullptr)();
    if (!m_service)
        return;
    // The callback may come on the service's thread; queueing moves the work to the model's own.
    m_service->watch([this] {
        QMetaObject::invokeMethod(this, &CalendarModel::onServiceChanged, Qt::QueuedConnection);
    });
    // A zone the files would refuse is never handed to the service to expand.
    m_service->check(&IcsCalendar::refusesZones);
}

void CalendarModel::startReading()
{
    // Needs m_waiting set and no read running, or the dereference has no window to take.
    const Window window = *std::exchange(m_waiting, std::nullopt);
    m_reading = true;
    if (window.events) {
        // Cleared before the files are listed, so a change during the read sets it again and leads
        // to another read. A read that only counts leaves the mark alone, and records its window
        // just when nothing was read before, so it does not hide an earlier events window.
        m_filesDirty = false;
        m_filesRead = window;
    } else if (!m_filesRead) {
        m_filesRead = window;
    }
    readFiles(window);
}

void CalendarModel::askService(const Window &window)
{
    m_serviceBusy = true;
    // Kept for served, which treats the files left over differently when the read only counted.
    m_serviceAsksEvents = window.events;
    if (window.events) {
        // Its calendars are expanded anew over another window, even from the same texts.
        if (m_serviceRead != window)
            m_servedTexts.clear();
        m_serviceDirty = false;
        m_serviceRead = window;
    } else if (!m_serviceRead) {
        m_serviceRead = window;
    }
    // Builds the two callbacks, for partial readings and for the final one. Both are queued to the
    // model's thread, so served changes the members without a lock.
    const auto queued = [this](bool whole) {
        return [this, whole](CalendarService::Reading reading) {
            QMetaObject::invokeMethod(
                this,
                [this, whole, reading = std::move(reading)]() mutable {
                    served(std::move(reading), whole);
                },
                Qt::QueuedConnection);
        };
    };
    m_service->read(window.events ? window.from : QDateTime(),
                    window.to,
                    queued(false),
                    queued(true));
}

// What the service said: its listing, one calendar, or at the end all of them.
void CalendarModel::served(CalendarService::Reading reading, bool whole)
{
    const bool listing = !reading.listed.isEmpty() || whole;
    // A partial reading that neither lists nor reaches anything leaves the counts as they were.
    if (listing || reading.reachable) {
        m_servedCalendars = reading.reachable ? reading.calendars : 0;
        m_servedTaskLists = reading.reachable ? reading.taskLists : 0;
    }
    // Gathered before the texts are handled below, so that these are parsed with the new addresses
    // too.
    for (const QString &address : std::as_const(reading.addresses))
        if (!m_serviceAddresses.contains(address))
            m_serviceAddresses.append(address);
    bool filesChanged = false;
    if (listing) {
        if (whole && !reading.reachable) {
            // Gone, or never there: its files are read here again.
            filesChanged = !m_givenFiles.isEmpty() || m_serviceReachable;
            m_givenFiles.clear();
            m_replaces.clear();
            reading.listed.clear();
            reading.leftFiles.clear();
        }
        m_serviceReachable = reading.reachable;
        QStringList order;
        // A final reading without a listing falls back to its sources, and texts beyond the names
        // get their index as a key. Two sources with three texts give two named keys and
        // "service:2", the same keys the loop over the texts builds below.
        const QStringList &listed = reading.listed.isEmpty() && whole ? reading.sources
                                                                      : reading.listed;
        for (qsizetype i = 0; i < listed.size(); ++i)
            order.append(ServedKey + listed.at(i));
        for (qsizetype i = listed.size(); i < reading.texts.size(); ++i)
            order.append(ServedKey + QString::number(i));
        m_servedOrder = order;
        m_parts.removeIf([&](const auto &part) {
            return part.key().startsWith(ServedKey) && !order.contains(part.key());
        });
        // The remembered text must go along with the part. Otherwise a calendar that returns with
        // the same text would be taken for already parsed and stay without events.
        m_servedTexts.removeIf([&](const auto &text) { return !order.contains(text.key()); });
        // A read that only counts opens nothing, so leaves nothing to the files.
        if ((m_serviceAsksEvents || !reading.reachable) && reading.leftFiles != m_leftFiles) {
            m_leftFiles = reading.leftFiles;
            filesChanged = true;
        }
    }
    for (qsizetype i = 0; i < reading.texts.size(); ++i) {
        const QString key = ServedKey
                            + (i < reading.sources.size() ? reading.sources.at(i)
                                                          : QString::number(i));
        const QString file = i < reading.files.size() ? QDir::cleanPath(reading.files.at(i))
                                                      : QString();
        if (!file.isEmpty() && !m_givenFiles.contains(file)
            && std::any_of(m_servedPaths.cbegin(), m_servedPaths.cend(), [&](const QString &path) {
                   return file.startsWith(QDir::cleanPath(path) + u'/');
               })) {
            m_givenFiles.insert(file);
            // The file's own part is not removed yet. partRead does that once the service's
            // version is parsed, so the calendar does not disappear in between.
            m_replaces.insert(key, collection(file, m_watched));
        }
        parseServed(key, reading.texts.at(i));
    }
    if (filesChanged && m_filesRead) {
        m_filesDirty = true;
        requestFiles(m_filesRead->events ? window() : Window{});
    }
    showParts();
    if (!whole)
        return;
    m_serviceBusy = false;
    // Goes through requestService again, so the waiting window is dropped if the read just ended
    // covers it and nothing has changed since.
    if (const std::optional<Window> next = std::exchange(m_serviceNext, std::nullopt))
        requestService(*next);
}

// A calendar of the service's is parsed from the text it gave, once for each
// new text; one still being parsed is parsed again after.
void CalendarModel::parseServed(const QString &key, const QByteArray &text)
{
    // Texts are expanded over the last events window asked for; without one there is nothing to
    // expand them over.
    const Window window = m_serviceRead && m_serviceRead->events ? *m_serviceRead : Window{};
    if (!window.events)
        return;
    if (const auto last = m_servedTexts.constFind(key);
        last != m_servedTexts.cend() && *last == text && !m_servedPending.contains(key))
        return;
    // The newest text is remembered even when its parse has to wait. One parse runs per key and a
    // newer waiting text replaces an older one, so results cannot arrive out of order.
    m_servedTexts.insert(key, text);
    if (m_partsReading.contains(key)) {
        m_servedPending.insert(key, text);
        return;
    }
    m_partsReading.insert(key);
    ++m_servedParsing;
    WorkPool::run(
        this,
        [window, text, addresses = m_serviceAddresses] {
            const IcsCalendar::Contents contents = IcsCalendar::parse(text,
                                                                      window.from,
                                                                      window.to,
                                                                      window.dueBefore,
                                                                      IcsCalendar::userAddresses()
                                                                          + addresses);
            // The counts stay 0 because showParts starts from the counts the service itself
            // reports; counting here would add them twice.
            return Part{contents.events, contents.reminders, 0, 0};
        },
        [this, key](Part part) { partRead(key, 0, true, std::move(part)); });
}

// Lists the files to read, on a worker thread.
std::function<CalendarModel::Listing()> CalendarModel::lister() const
{
    // Captures copies, so the returned function can run on a worker while the model changes. Files
    // the service left are added and those it gave are taken out.
    return [files = m_files, watched = m_watched, given = m_givenFiles, left = m_leftFiles] {
        Listing listing{files(), {}, {}, {}};
        for (const QString &file : left)
            if (!listing.files.contains(file))
                listing.files.append(file);
        // What the service gave is its own.
        listing.files.removeIf(
            [&](const QString &file) { return given.contains(QDir::cleanPath(file)); });
        for (const QString &folder : watched)
            if (QDir(folder).exists())
                listing.folders.append(folder);
        for (const QString &file : std::as_const(listing.files)) {
            const QFileInfo info(file);
            // One line of path, size and modification time per file, so an added, removed or
            // renamed file changes the stamp, and so does an edit that keeps the size but moves
            // the time.
            listing.stamp += file.toUtf8() + ' ' + QByteArray::number(info.size()) + ' '
                             + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + '\n';
        }
        return listing;
    };
}

void CalendarModel::readFiles(const Window &window)
{
    // Listing the folders may block on a slow disk as much as reading the files.
    WorkPool::run(
        this,
        [window, list = lister(), addresses = m_serviceAddresses] {
            Listing listing = list();
            if (window.events)
                listing.addresses = IcsCalendar::userAddresses() + addresses;
            return listing;
        },
        [this, window](Listing listing) { readParts(window, std::move(listing)); });
}

void CalendarModel::readParts(const Window &window, Listing listing)
{
    // Numbers the read, so that the timer and late parts of an earlier one can tell that they no
    // longer decide when reading ends.
    const quint64 read = ++m_reads;
    // Watching begins before the contents are read, so a change made during the read is noticed.
    watch(listing.folders, listing.files);
    // A read that only counts keeps the old events, so storing its stamp would make changed files
    // look already read.
    if (window.events)
        m_filesStamp = listing.stamp;

    QStringList order;
    QHash<QString, QStringList> files;
    for (const QString &file : std::as_const(listing.files)) {
        // Given by the service while the folders were listed.
        if (m_givenFiles.contains(QDir::cleanPath(file)))
            continue;
        const QString key = collection(file, m_watched);
        if (!files.contains(key))
            order.append(key);
        files[key].append(file);
    }
    m_partOrder = order;
    m_partKeys = QSet<QString>(order.cbegin(), order.cend());
    // Drops the parts of collections no longer listed; the service's parts are left to served.
    m_parts.removeIf([&](const auto &part) {
        return !part.key().startsWith(ServedKey) && !files.contains(part.key());
    });
    m_partsWaited.clear();

    // Without a window the files are read only to count what they hold.
    const QDateTime none = QDateTime::fromSecsSinceEpoch(0);
    const QDateTime from = window.events ? window.from : none;
    const QDateTime to = window.events ? window.to : none;
    const QDateTime dueBefore = window.events ? window.dueBefore : none;
    for (const QString &key : std::as_const(order)) {
        // Still read by an earlier pass, perhaps for another window: read
        // again once that ends.
        if (m_partsReading.contains(key)) {
            m_partsStale.insert(key, window);
            continue;
        }
        m_partsReading.insert(key);
        m_partsWaited.insert(key);
        WorkPool::run(
            this,
            [from, to, dueBefore, addresses = listing.addresses, paths = files.value(key)] {
                const IcsCalendar::Contents contents = IcsCalendar::read(paths,
                                                                         from,
                                                                         to,
                                                                         dueBefore,
                                                                         addresses);
                Part part;
                part.events = contents.events;
                // A collection counts as at most one calendar and one task list, however many
                // files it holds: five calendar files in a folder add 1.
                part.reminders = contents.reminders;
                // Calendars and task lists are counted by their files.
                part.calendars = contents.calendarFiles.isEmpty() ? 0 : 1;
                part.taskLists = contents.taskListFiles.isEmpty() ? 0 : 1;
                return part;
            },
            [this, key, read, events = window.events](Part part) {
                partRead(key, read, events, std::move(part));
            });
    }
    // Nothing to wait for: no files are left, or the ones listed are still being read by an
    // earlier pass. The read has to end here, as no part of it will arrive to end it.
    if (m_partsWaited.isEmpty()) {
        showParts();
        readEnded();
        return;
    }
    // A slow collection holds up the next read for CalendarWaitMs at most. Its job goes on, and
    // its result is still taken in by partRead when it comes.
    QTimer::singleShot(CalendarWaitMs, this, [this, read] {
        if (read != m_reads || m_partsWaited.isEmpty())
            return;
        m_partsWaited.clear();
        readEnded();
    });
}

void CalendarModel::partRead(const QString &key, quint64 read, bool events, Part part)
{
    // Has to come before parseServed below, which would otherwise find the key still being read
    // and put the text back to wait.
    m_partsReading.remove(key);
    if (key.startsWith(ServedKey)) {
        --m_servedParsing;
        // A calendar the service dropped while it was being parsed is discarded.
        if (m_servedOrder.contains(key)) {
            m_parts.insert(key, std::move(part));
            // Shown by the service now: the file read meanwhile goes.
            if (const QString file = m_replaces.take(key); !file.isEmpty()) {
                m_parts.remove(file);
                m_partOrder.removeAll(file);
                m_partKeys.remove(file);
                m_partsWaited.remove(file);
            }
        }
        if (const auto pending = m_servedPending.constFind(key); pending != m_servedPending.cend()) {
            // Copied before the erase, which destroys the entry it comes from. The remembered text
            // is then removed because it equals this one, and parseServed would skip it as
            // unchanged.
            const QByteArray text = *pending;
            m_servedPending.erase(pending);
            m_servedTexts.remove(key);
            parseServed(key, text);
        }
    } else {
        if (const auto stale = m_partsStale.constFind(key); stale != m_partsStale.cend()) {
            // A window already waiting was asked for later and is kept; it reads this collection
            // again as well.
            if (!m_waiting)
                m_waiting = *stale;
            m_partsStale.erase(stale);
            if (!m_reading)
                startReading();
        }
        // The collection may have left the listing while it was read; its result is then dropped.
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
        // Just the last awaited part of the current read ends it. The lists are shown first, so
        // they are up to date before another read starts.
        if (read == m_reads && m_partsWaited.remove(key) && m_partsWaited.isEmpty()) {
            showParts();
            readEnded();
            return;
        }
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
    // Parts are joined in listing order, files before the service, and not in the order they
    // arrived. A reload of the same data thus gives equal lists, and apply sees no change. A key
    // whose part is not read yet is passed over.
    for (const QString &key : m_partOrder + m_servedOrder) {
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
    // A file added to a collection's folder is a change too.
    QStringList all = folders;
    for (const QString &file : files)
        all.append(QFileInfo(file).absolutePath());
    // Paths already watched are skipped, and folders shared by several files are added once.
    // Running this at each read also takes back files the watcher let go of when they were deleted
    // or replaced.
    for (const QString &folder : std::as_const(all))
        if (!m_watcher->directories().contains(folder) && !watch.contains(folder))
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
    // Access is derived from the counts: one calendar or task list is enough, even without events,
    // and none at all reads as denied.
    const CalendarAccess access = calendars + taskLists > 0 ? CalendarAccess::Allowed
                                                            : CalendarAccess::Denied;
    // Compared before the members are overwritten. The signal goes out after all of them are set,
    // so a listener finds lists and counts that belong together.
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
