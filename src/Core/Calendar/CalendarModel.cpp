#include "Core/Calendar/CalendarModel.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/IcsCalendar.h"
#include "Core/Time/Clock.h"
#include "Core/Time/ContinuousSleep.h"
#include "Core/WorkPool.h"

#include <QDir>
#include <QFileSystemWatcher>
#include <QStandardPaths>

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

CalendarModel::~CalendarModel() = default;

CalendarModel *CalendarModel::standard(const Clock &clock, QObject *parent)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return new CalendarModel(&IcsCalendar::standardFiles,
                             {data + u"/com.velmarch.Velmarch/calendars"_qs,
                              data + u"/evolution/calendar/system"_qs,
                              data + u"/evolution/tasks/system"_qs},
                             clock,
                             parent);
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
    // Listing the folders may block on a slow disk as much as reading the files.
    WorkPool::run(
        this,
        [window, files = m_files, watched = m_watched] {
            Found found{files(), {}, {}};
            for (const QString &folder : watched)
                if (QDir(folder).exists())
                    found.folders.append(folder);
            if (window.events && !found.files.isEmpty())
                found.contents = IcsCalendar::read(found.files,
                                                   window.from,
                                                   window.to,
                                                   window.dueBefore,
                                                   IcsCalendar::userAddresses());
            return found;
        },
        [this, events = window.events](Found found) {
            m_reading = false;
            watch(found.folders, found.files);
            const CalendarAccess access = found.files.isEmpty() ? CalendarAccess::Denied
                                                                : CalendarAccess::Allowed;
            // Kept even when a newer read waits: it is still newer than what is shown.
            if (events)
                apply(access, std::move(found.contents.events), std::move(found.contents.reminders));
            else
                apply(access, m_events, m_reminders);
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

void CalendarModel::apply(CalendarAccess access,
                          QList<CalEvent> events,
                          QList<CalReminder> reminders)
{
    const bool differs = access != m_eventAccess || access != m_reminderAccess || events != m_events
                         || reminders != m_reminders;
    m_eventAccess = access;
    m_reminderAccess = access;
    m_events = std::move(events);
    m_reminders = std::move(reminders);
    if (differs)
        emit changed();
}
