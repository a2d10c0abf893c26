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
    const CalendarAccess access = m_files().isEmpty() ? CalendarAccess::Denied
                                                      : CalendarAccess::Allowed;
    if (access == m_eventAccess && access == m_reminderAccess)
        return;
    m_eventAccess = access;
    m_reminderAccess = access;
    emit changed();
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
    const QStringList files = m_files();
    const CalendarAccess access = files.isEmpty() ? CalendarAccess::Denied
                                                  : CalendarAccess::Allowed;
    const QDateTime now = m_clock.now().toLocalTime();
    const QDateTime today = Agenda::startOfDay(now);
    const QDateTime tomorrow = today.addDays(1);
    QDateTime from = today;
    QDateTime to = today.addDays(7);
    if (m_monthFollowers > 0) {
        const QDate first(now.date().year(), now.date().month(), 1);
        from = std::min(from, first.startOfDay());
        to = std::max(to, first.addMonths(1).startOfDay());
    }
    if (m_watcher) {
        QStringList watch;
        for (const QString &folder : m_watched)
            if (QDir(folder).exists() && !m_watcher->directories().contains(folder))
                watch.append(folder);
        for (const QString &file : files)
            if (!m_watcher->files().contains(file))
                watch.append(file);
        if (!watch.isEmpty())
            m_watcher->addPaths(watch);
    }
    m_requested = access;
    if (access != CalendarAccess::Allowed) {
        // A read still running ends unheard.
        m_waiting.reset();
        apply(access, {}, {});
        return;
    }
    // The lists stay until the read ends.
    apply(access, m_events, m_reminders);
    m_waiting = Window{files, from, to, tomorrow};
    if (!m_reading)
        startReading();
}

void CalendarModel::startReading()
{
    const Window window = *std::exchange(m_waiting, std::nullopt);
    m_reading = true;
    WorkPool::run(
        this,
        [window] {
            return IcsCalendar::read(window.files,
                                     window.from,
                                     window.to,
                                     window.dueBefore,
                                     IcsCalendar::userAddresses());
        },
        [this](IcsCalendar::Contents contents) {
            m_reading = false;
            // Kept even when a newer read waits: it is still newer than what is shown.
            if (m_requested == CalendarAccess::Allowed) {
                apply(CalendarAccess::Allowed,
                      std::move(contents.events),
                      std::move(contents.reminders));
            }
            if (m_waiting)
                startReading();
        });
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
