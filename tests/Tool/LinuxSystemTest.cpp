/*
 * Runs the real Linux implementation against the test's own process, its parent and a pipe put in
 * place of standard input.
 */
#include "velmarch/LinuxSystem.h"

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(LinuxSystem, jobKeysNameTheProcessAndItsStart)
{
    LinuxSystem system;
    const std::string own = system.ownJobKey();
    const std::string parent = system.parentJobKey();
    EXPECT_TRUE(own.starts_with(std::to_string(::getpid()) + ':')) << own;
    EXPECT_TRUE(parent.starts_with(std::to_string(::getppid()) + ':')) << parent;
    // The key must go on past the pid and its colon.
    EXPECT_GT(own.size(), std::to_string(::getpid()).size() + 1);
    EXPECT_EQ(system.parentJobKey(), parent) << "the same shell keeps the same job";
}

TEST(LinuxSystem, inputIsReadToItsEnd)
{
    // Larger than a pipe's buffer, so the writer only finishes once it is read.
    const std::string payload(1 << 20, 'x');
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        ::close(pipe[0]);
        std::size_t written = 0;
        while (written < payload.size()) {
            const ssize_t count = ::write(pipe[1],
                                          payload.data() + written,
                                          payload.size() - written);
            if (count <= 0)
                ::_exit(1);
            written += static_cast<std::size_t>(count);
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    // The parent's write end is closed by now; left open, it would keep the read from ever
    // reaching the end.
    ASSERT_EQ(::dup2(pipe[0], STDIN_FILENO), STDIN_FILENO);
    ::close(pipe[0]);

    LinuxSystem system;
    EXPECT_EQ(system.readInput(), payload);
    // Waiting comes after the read, since the writer blocks while the pipe is full. The -1 keeps a
    // failed wait from looking like exit status 0.
    int status = -1;
    ::waitpid(writer, &status, 0);
    EXPECT_EQ(status, 0);
}
