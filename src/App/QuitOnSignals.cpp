#include "App/QuitOnSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <thread>

#include <fcntl.h>
#include <semaphore.h>
#include <sys/socket.h>
#include <unistd.h>

// Posted when a quit begins, and when the quit is over.
struct QuitDeadline
{
    QuitDeadline() { ::sem_init(&posted, 0, 0); }
    ~QuitDeadline() { ::sem_destroy(&posted); }

    sem_t posted;
    std::atomic<bool> over = false;
};

static int s_pipe[2] = {-1, -1};
static std::atomic<QuitDeadline *> s_deadline = nullptr;

// Ends the process when the quit is not over within the bound.
static void watch(const std::shared_ptr<QuitDeadline> &deadline)
{
    while (::sem_wait(&deadline->posted) != 0 && errno == EINTR) {
    }
    timespec until{};
    ::clock_gettime(CLOCK_REALTIME, &until);
    const auto bound
        = std::chrono::duration_cast<std::chrono::nanoseconds>(QuitOnSignals::QuitWithin).count();
    until.tv_sec += time_t((until.tv_nsec + bound) / 1000000000);
    until.tv_nsec = long((until.tv_nsec + bound) % 1000000000);
    // More posts may come (a signal and then aboutToQuit); only the end of the quit or the
    // bound ends the wait.
    while (!deadline->over) {
        if (::sem_timedwait(&deadline->posted, &until) != 0 && errno == ETIMEDOUT) {
            if (deadline->over)
                break;
            static const char note[] = "velmarch-app: the quit took too long; ending now\n";
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, note, sizeof note - 1);
            ::_exit(0);
        }
    }
}

QuitOnSignals::QuitOnSignals(QObject *parent)
    : QObject(parent)
    , m_deadline(std::make_shared<QuitDeadline>())
{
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
    QCoreApplication::quit();
}
