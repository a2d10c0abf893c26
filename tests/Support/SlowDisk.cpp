// A disk that takes its time: preloaded into the staged application, it holds each flush
// of a file whose path contains $VELMARCH_SLOW_DISK_PATH for a minute, as a loaded machine's
// disk may. Everything else goes straight to the C library.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <unistd.h>

extern "C" int fsync(int fd)
{
    using Fsync = int (*)(int);
    static const Fsync real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    const char *slow = std::getenv("VELMARCH_SLOW_DISK_PATH");
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t size = ::readlink(link, path, sizeof path - 1);
    if (size > 0)
        path[size] = '\0';
    if (slow && *slow && size > 0 && std::strstr(path, slow)) {
        // As a disk would, signals or not.
        timespec until{};
        ::clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_sec += 60;
        while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
        }
    }
    return real(fd);
}
