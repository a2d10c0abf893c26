#include "velmarch/LinuxSystem.h"

#include "Shared/ProcStat.h"
#include "Shared/ProcessHost.h"
#include "velmarch/HookMessages.h"

#include <dbus/dbus.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static volatile sig_atomic_t s_child = 0;

// A hang-up or termination meant for the tool goes to the command as well, so
// the tool outlives it and reports how it ended.
static void forward(int signal)
{
    if (s_child > 0)
        ::kill(s_child, signal);
}

static std::optional<std::string> readFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return text;
}

static std::optional<ProcStat> statOf(int pid)
{
    const std::optional<std::string> line = readFile("/proc/" + std::to_string(pid) + "/stat");
    return line ? ProcStat::parse(*line) : std::nullopt;
}

static std::string exeOf(int pid)
{
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    char resolved[PATH_MAX];
    if (!::realpath(link.c_str(), resolved))
        return {};
    return resolved;
}

// A process's start in clock ticks since boot tells a reused pid apart, and
// needs no read of the whole-system /proc/stat.
static std::string jobKey(int pid)
{
    const std::optional<ProcStat> status = statOf(pid);
    if (!status)
        return {};
    return std::to_string(pid) + ':' + std::to_string(status->startTicks);
}

LinuxSystem::LinuxSystem()
{
    // libdbus would otherwise ignore SIGPIPE for the whole process, and a
    // command started by "run" would inherit that.
    dbus_connection_set_change_sigpipe(FALSE);
}

std::string LinuxSystem::readInput()
{
    if (::isatty(STDIN_FILENO))
        return {};
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = std::min(Clock::now() + InputWait,
                                           m_deadline.value_or(Clock::time_point::max()));
    std::string input;
    char buffer[65536];
    // An agent closes the pipe once the event is written; a writer that keeps it open, or
    // input without end, is not an event, and the hook must still end in time.
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0)
            return {};
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR)
            continue;
        if (polled <= 0)
            return {};
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (count < 0)
            return {};
        if (count == 0)
            return input;
        if (input.size() + static_cast<std::size_t>(count) > MaxHookInput)
            return {};
        input.append(buffer, static_cast<std::size_t>(count));
    }
}

void LinuxSystem::prepare()
{
    m_bus.prepare();
}

void LinuxSystem::finishWithin(std::chrono::milliseconds time)
{
    m_deadline = std::chrono::steady_clock::now() + time;
    m_bus.finishBy(*m_deadline);
}

Delivery LinuxSystem::send(const Message &message, Wait wait)
{
    return m_bus.send(message, wait);
}

Spawned LinuxSystem::spawn(std::span<const std::string> words)
{
    std::vector<char *> argv;
    for (const std::string &word : words)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);

    // A Ctrl-C reaches the command, and the tool lives on to report how it ended.
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction oldInt
    {};
    struct sigaction oldQuit
    {};
    ::sigaction(SIGINT, &ignore, &oldInt);
    ::sigaction(SIGQUIT, &ignore, &oldQuit);
    // Blocked until the child's pid is known, so none is lost before it starts.
    sigset_t forwarded;
    sigset_t oldMask;
    sigemptyset(&forwarded);
    sigaddset(&forwarded, SIGHUP);
    sigaddset(&forwarded, SIGTERM);
    ::sigprocmask(SIG_BLOCK, &forwarded, &oldMask);
    struct sigaction forwarding
    {};
    forwarding.sa_handler = forward;
    sigemptyset(&forwarding.sa_mask);
    struct sigaction oldHup
    {};
    struct sigaction oldTerm
    {};
    ::sigaction(SIGHUP, nullptr, &oldHup);
    ::sigaction(SIGTERM, nullptr, &oldTerm);
    // An ignored signal (under nohup) stays ignored, for the command too.
    if (oldHup.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &forwarding, nullptr);
    if (oldTerm.sa_handler != SIG_IGN)
        ::sigaction(SIGTERM, &forwarding, nullptr);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    if (oldInt.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGINT);
    if (oldQuit.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGQUIT);
    if (oldHup.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGHUP);
    if (oldTerm.sa_handler != SIG_IGN)
        sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &oldMask);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    Spawned result;
    pid_t child = 0;
    const int error = ::posix_spawnp(&child, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        result = {127, error};
        ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    } else {
        s_child = child;
        ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
        int status = 0;
        pid_t waited = 0;
        do {
            waited = ::waitpid(child, &status, 0);
        } while (waited < 0 && errno == EINTR);
        if (waited < 0)
            result.status = 127;
        else if (WIFSIGNALED(status))
            result.status = 128 + WTERMSIG(status);
        else
            result.status = WEXITSTATUS(status);
    }
    ::sigprocmask(SIG_BLOCK, &forwarded, nullptr);
    s_child = 0;
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGHUP, &oldHup, nullptr);
    ::sigaction(SIGTERM, &oldTerm, nullptr);
    ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    return result;
}

Host LinuxSystem::host()
{
    return Host::find(::getpid(), statOf, exeOf, ProcessHost::ttyInode);
}

std::string LinuxSystem::ownJobKey()
{
    const std::string key = jobKey(::getpid());
    if (!key.empty())
        return key;
    return std::to_string(::getpid()) + ':' + std::to_string(std::time(nullptr));
}

std::string LinuxSystem::parentJobKey()
{
    return jobKey(::getppid());
}

std::string LinuxSystem::workingFolder()
{
    char path[PATH_MAX];
    if (!::getcwd(path, sizeof path))
        return {};
    std::string_view folder(path);
    const std::size_t slash = folder.rfind('/');
    if (folder == "/" || slash == std::string_view::npos)
        return {};
    return std::string(folder.substr(slash + 1));
}
