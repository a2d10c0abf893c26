/*
 * Waits for a deadline on the boot-time clock through a kernel timer descriptor that the event
 * loop watches. start() records the deadline and arms the descriptor; when that turns readable, or
 * recheck() is called from outside, the deadline is compared with the clock and elapsed() is
 * emitted if it has passed. Live objects stay in one static set, which is how recheckAll() reaches
 * them.
 */
#include "Core/Time/ContinuousSleep.h"

#include <QSet>
#include <QSocketNotifier>
#include <QtDebug>

#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>

using namespace std::chrono;

static QSet<ContinuousSleep *> s_sleeps;

ContinuousSleep::ContinuousSleep(QObject *parent)
    : ContinuousSleep(&ContinuousSleep::bootTime, parent)
{}

ContinuousSleep::ContinuousSleep(BootClock bootClock, QObject *parent)
    : QObject(parent)
    , m_bootClock(std::move(bootClock))
{
    s_sleeps.insert(this);
    m_fd = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        // Without a timer descriptor only recheck() can end the sleep.
        qWarning("ContinuousSleep: timerfd_create failed");
        return;
    }
    m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
    m_notifier->setEnabled(false);
    connect(m_notifier, &QSocketNotifier::activated, this, &ContinuousSleep::onReadable);
}

ContinuousSleep::~ContinuousSleep()
{
    s_sleeps.remove(this);
    if (m_fd >= 0)
        ::close(m_fd);
}

nanoseconds ContinuousSleep::bootTime()
{
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return seconds(ts.tv_sec) + nanoseconds(ts.tv_nsec);
}

void ContinuousSleep::start(milliseconds duration)
{
    m_deadline = m_bootClock() + duration_cast<nanoseconds>(qMax(duration, milliseconds(0)));
    m_active = true;
    if (m_fd < 0)
        return;
    // The kernel wants a non-zero deadline; a past one fires at once.
    const nanoseconds at = qMax(m_deadline, nanoseconds(1));
    itimerspec spec{};
    spec.it_value.tv_sec = time_t(duration_cast<seconds>(at).count());
    // The part left after the whole seconds: 2.5 s becomes tv_sec 2 and tv_nsec 500000000.
    spec.it_value.tv_nsec = long((at - duration_cast<seconds>(at)).count());
    timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr);
    m_notifier->setEnabled(true);
}

void ContinuousSleep::stop()
{
    m_active = false;
    if (m_fd < 0)
        return;
    const itimerspec disarm{};
    timerfd_settime(m_fd, 0, &disarm, nullptr);
    m_notifier->setEnabled(false);
}

void ContinuousSleep::recheck()
{
    if (m_active && m_bootClock() >= m_deadline)
        fire();
}

void ContinuousSleep::recheckAll()
{
    // A sleep that fires may start or end others; walk a copy.
    const QSet<ContinuousSleep *> sleeps = s_sleeps;
    for (ContinuousSleep *sleep : sleeps) {
        // A slot run earlier in this loop may have deleted this sleep; its destructor takes it out
        // of the set, so the pointer is looked up before use.
        if (s_sleeps.contains(sleep))
            sleep->recheck();
    }
}

nanoseconds ContinuousSleep::remaining() const
{
    if (!m_active)
        return nanoseconds(0);
    return qMax(m_deadline - m_bootClock(), nanoseconds(0));
}

void ContinuousSleep::onReadable()
{
    std::uint64_t expirations = 0;
    // Reading clears the expiry; otherwise the descriptor would stay readable and wake the
    // notifier over and over.
    if (::read(m_fd, &expirations, sizeof expirations) < 0)
        return;
    recheck();
}

void ContinuousSleep::fire()
{
    // Stopped before the signal, so that a slot can call start() without its new deadline being
    // cancelled here.
    stop();
    emit elapsed();
}
