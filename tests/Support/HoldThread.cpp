// Stops one thread of another process while its other threads run on, as a
// long piece of work holds a main thread. Traces it, so it needs the right to.
//   velmarch_hold_thread <thread id> <milliseconds>
// Prints "held" once the thread stands still and lets it go after the time,
// or at SIGTERM or SIGINT, whichever comes first.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/types.h>
#include <sys/wait.h>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fputs("usage: velmarch_hold_thread <thread id> <milliseconds>\n", stderr);
        return 2;
    }
    const auto thread = static_cast<pid_t>(std::atol(argv[1]));
    const long milliseconds = std::atol(argv[2]);

    sigset_t ends;
    sigemptyset(&ends);
    sigaddset(&ends, SIGTERM);
    sigaddset(&ends, SIGINT);
    sigprocmask(SIG_BLOCK, &ends, nullptr);

    // Seizing leaves the process's other threads alone; only this one stops.
    if (ptrace(PTRACE_SEIZE, thread, nullptr, nullptr) != 0
        || ptrace(PTRACE_INTERRUPT, thread, nullptr, nullptr) != 0) {
        std::fprintf(stderr, "velmarch_hold_thread: %s\n", std::strerror(errno));
        return 1;
    }
    int status = 0;
    if (waitpid(thread, &status, __WALL) != thread || !WIFSTOPPED(status)) {
        std::fputs("velmarch_hold_thread: the thread did not stop\n", stderr);
        return 1;
    }
    // A signal that stopped it first goes on to it when it is let go.
    const int signal = (status >> 16) == PTRACE_EVENT_STOP ? 0 : WSTOPSIG(status);
    std::puts("held");
    std::fflush(stdout);

    const timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    while (sigtimedwait(&ends, nullptr, &wait) < 0 && errno == EINTR) {
    }
    ptrace(PTRACE_DETACH, thread, nullptr, reinterpret_cast<void *>(long(signal)));
    std::puts("released");
    return 0;
}
