#pragma once

#include <chrono>
#include <csignal>
#include <unistd.h>

// Ends the test process when a step blocks for good (opening a FIFO, say), so a hang fails
// the run at once instead of holding it until ctest gives up. Generous: it bounds a hang,
// it does not time anything.
class HangGuard final
{
public:
    explicit HangGuard(std::chrono::seconds bound = std::chrono::seconds(60))
    {
        std::signal(SIGALRM, SIG_DFL);
        ::alarm(unsigned(bound.count()));
    }
    ~HangGuard() { ::alarm(0); }
    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;
};
