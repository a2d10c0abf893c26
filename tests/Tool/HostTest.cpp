/*
 * Checks the walk from a process up through its parents that finds a terminal and the application
 * holding it, then the message fields made from that result. Process data comes from a small table
 * and fixed lookups, so no real process is read.
 */
#include "velmarch/Host.h"
#include "Shared/ProcStat.h"

#include <gtest/gtest.h>

#include <map>

TEST(Host, terminalAndItsApplicationFromTheAncestors)
{
    const int pts5 = (136 << 8) | 5;
    struct Case
    {
        const char *name;
        std::map<int, ProcStat> table; // pid → stat
        Host expected;
    };
    // In the first case 900 has no terminal, 800 and 700 share pts/5, and 600, the first ancestor
    // above them without it, is the application.
    const Case cases[] = {
        {"hook without a terminal under an agent in a terminal",
         {{900, {800, 0, 1}}, {800, {700, pts5, 1}}, {700, {600, pts5, 1}}, {600, {1, 0, 1}}},
         {"/usr/libexec/gnome-terminal-server", "pts/5", 77}},
        {"no terminal anywhere", {{900, {800, 0, 1}}, {800, {1, 0, 1}}}, {}},
        {"a login console's ancestor is not an application",
         {{900, {1, (4 << 8) | 2, 1}}},
         {"", "tty2", 77}},
        {"ancestry breaks off", {{900, {800, pts5, 1}}}, {"", "pts/5", 77}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Host host = Host::find(
            900,
            [&](int pid) -> std::optional<ProcStat> {
                const auto found = c.table.find(pid);
                return found == c.table.end() ? std::nullopt : std::optional(found->second);
            },
            [](int pid) {
                // Every pid but 600 reads as bash, so an application taken from the wrong ancestor
                // shows up in the comparison.
                return pid == 600 ? std::string("/usr/libexec/gnome-terminal-server")
                                  : std::string("/usr/bin/bash");
            },
            [](std::string_view) { return std::optional<std::uint64_t>(77); });
        EXPECT_EQ(host, c.expected);
    }
}

TEST(Host, fieldsOnlyWhenKnown)
{
    Message message{{"id", "cmd:1"}};
    Host{}.addTo(message);
    EXPECT_EQ(message, (Message{{"id", "cmd:1"}}));
    Host{"/usr/bin/xterm", "pts/2", 12}.addTo(message);
    EXPECT_EQ(message,
              (Message{{"id", "cmd:1"},
                       {"app", "/usr/bin/xterm"},
                       {"tty", "pts/2"},
                       {"ttyInode", "12"}}));
}
