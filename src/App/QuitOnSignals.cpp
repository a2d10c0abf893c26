#include "App/QuitOnSignals.h"

#include "Core/PromisedWork.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono;

// Posted when a quit begins, and when the quit is over.
struct QuitDeadline
{
    QuitDeadline() { ::sem_init(&posted, 0, 0); }
    ~QuitDeadline() { ::sem_destroy(&posted); }

    sem_t posted;
    std::atomic<bool> over = false;
    // The main thread's processor time: it grows while the quit works, not while it waits.
    clockid_t mainCpu = CLOCK_MONOTONIC;
    bool hasMainCpu = false;
};

static int s_pipe[2] = {-1, -1};
static std::atomic<QuitDeadline *> s_deadline = nullptr;

namespace {

// How often the watch looks, and the share of that time the main thread must
// spend working for it to count as moving: a main thread that waits uses
// next to none, a working one gets far more even on a loaded machine.
constexpr milliseconds Look{100};
constexpr nanoseconds WorkingPerLook = duration_cast<nanoseconds>(Look) / 20;

nanoseconds readClock(clockid_t clock)
{
    timespec now{};
    ::clock_gettime(clock, &now);
    return seconds(now.tv_sec) + nanoseconds(now.tv_nsec);
}

[[noreturn]] void cutShort(const char *why)
{
    QStringList dropped = PromisedWork::left();
    if (dropped.isEmpty())
        dropped.append(QStringLiteral("what the main thread was waiting for"));
    const QByteArray note = QByteArrayLiteral("velmarch-app: the quit was cut short (") + why
                            + QByteArrayLiteral("); dropped: ") + dropped.join(u"; ").toUtf8()
                            + '\n';
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO,
                                                     note.constData(),
                                                     size_t(note.size()));
    ::_exit(QuitOnSignals::CutShort);
}

} // namespace

// Ends the process when the quit stops moving. One that keeps working is let be, however
// long: a large store takes seconds to write on a busy machine.
static void watch(const std::shared_ptr<QuitDeadline> &deadline)
{
    while (::sem_wait(&deadline->posted) != 0 && errno == EINTR) {
    }
    const auto cpu = [&deadline] {
        return deadline->hasMainCpu ? readClock(deadline->mainCpu) : nanoseconds::max();
    };
    steady_clock::time_point lastMoved = steady_clock::now();
    nanoseconds lastCpu = cpu();
    quint64 lastProgress = PromisedWork::progress();
    // More posts may come (a signal and then aboutToQuit); only the end of the quit or a
    // standstill ends the watch.
    while (!deadline->over) {
        timespec until{};
        ::clock_gettime(CLOCK_REALTIME, &until);
        const nanoseconds next = seconds(until.tv_sec) + nanoseconds(until.tv_nsec) + Look;
        until.tv_sec = time_t(duration_cast<seconds>(next).count());
        until.tv_nsec = long((next % seconds(1)).count());
        while (::sem_timedwait(&deadline->posted, &until) == 0 && !deadline->over) {
        }
        if (deadline->over)
            break;
        const steady_clock::time_point now = steady_clock::now();
        const nanoseconds cpuNow = cpu();
        const quint64 progress = PromisedWork::progress();
        if (cpuNow - lastCpu >= WorkingPerLook || progress != lastProgress)
            lastMoved = now;
        lastCpu = cpuNow;
        lastProgress = progress;
        if (now - lastMoved >= QuitOnSignals::StillFor)
            cutShort("nothing moved for 5 s");
    }
}

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent)
    , m_deadline(std::make_shared<QuitDeadline>())
{
    m_deadline->hasMainCpu = ::pthread_getcpuclockid(::pthread_self(), &m_deadline->mainCpu) == 0;
    s_deadline = m_deadline.get();
    std::thread(watch, m_deadline).detach();
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [deadline = m_deadline.get()] {
            ::sem_post(&deadline->posted);
        });

    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, s_pipe) != 0)
        return;
    ::fcntl(s_pipe[0], F_SETFL, O_NONBLOCK);
    ::fcntl(s_pipe[1], F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(s_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &QuitOnSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = &QuitOnSignals::handle;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

QuitOnSignals::~QuitOnSignals()
{
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    for (int &fd : s_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    s_deadline = nullptr;
    m_deadline->over = true;
    ::sem_post(&m_deadline->posted);
}

void QuitOnSignals::handle(int signal)
{
    // Only async-signal-safe work here: the event loop does the rest, and the
    // watching thread starts counting even when the event loop is held up.
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = ::write(s_pipe[0], &byte, 1);
    if (QuitDeadline *deadline = s_deadline)
        ::sem_post(&deadline->posted);
}

void QuitOnSignals::readSignal()
{
    char byte = 0;
    while (::read(s_pipe[1], &byte, 1) > 0) {
    }
    quitWhenDone();
}

void QuitOnSignals::quitWhenDone(int round)
{
    // A call answered as accepted is applied first; what it starts may promise more, so the
    // work promised meanwhile is waited for too, a few rounds and not for ever.
    // The watch starts with the quit, however the quit began.
    if (round == 0)
        ::sem_post(&m_deadline->posted);
    if (round < 3 && PromisedWork::pending()) {
        PromisedWork::whenDone(this, [this, round] { quitWhenDone(round + 1); });
        return;
    }
    QCoreApplication::quit();
}
