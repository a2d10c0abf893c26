// A disk that takes its time: preloaded into the staged application, it holds each flush
// of a file whose path contains $VELMARCH_SLOW_DISK_PATH for a minute, as a loaded machine's
// disk may, and makes no progress meanwhile. Writes to a file whose path contains
// $VELMARCH_SLOW_WRITE_PATH go on, but slowly: a few kilobytes at a time, a tenth of a
// second each, as a busy machine writes a large file. Writes to a file whose path contains
// $VELMARCH_FULL_DISK_PATH fail as on a full disk. Everything else goes straight to the C
// library.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <unistd.h>

namespace {

bool names(int fd, const char *variable)
{
    const char *part = std::getenv(variable);
    if (!part || !*part)
        return false;
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    if (size <= 0)
        return false;
    path[size] = '\0';
    return std::strstr(path, part) != nullptr;
}

// As a disk would, signals or not.
void sleepFor(time_t seconds, long nanoseconds)
{
    timespec until{};
    ::clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += seconds + (until.tv_nsec + nanoseconds) / 1000000000;
    until.tv_nsec = (until.tv_nsec + nanoseconds) % 1000000000;
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

} // namespace

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    if (names(fd, "VELMARCH_SLOW_DISK_PATH"))
        sleepFor(60, 0);
    return real(fd);
}

extern "C" ssize_t write(int fd, const void *bytes, size_t count)
{
    using Write = ssize_t (*)(int, const void *, size_t);
    static const Write real = reinterpret_cast<Write>(::dlsym(RTLD_NEXT, "write"));
    if (count > 0 && names(fd, "VELMARCH_FULL_DISK_PATH")) {
        errno = ENOSPC;
        return -1;
    }
    if (count > 0 && names(fd, "VELMARCH_SLOW_WRITE_PATH")) {
        sleepFor(0, 100000000);
        return real(fd, bytes, count < 16384 ? count : 16384);
    }
    return real(fd, bytes, count);
}
