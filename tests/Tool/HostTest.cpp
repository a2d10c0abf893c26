#include "velmarch/Host.h"
#include "velmarch/ProcStat.h"

#include <gtest/gtest.h>

#include <map>

TEST(ProcStat, readsTheFieldsAfterTheName)
{
    // A name may hold spaces and ")"; the fields start after the last one.
    const std::string line = "4242 (my (odd) name) S 4100 4242 4100 34817 4242 4194304 120 0 0 0 "
                             "3 1 0 0 20 0 1 0 987654 10854400 600 18446744073709551615\n";
    EXPECT_EQ(ProcStat::parse(line), (ProcStat{4100, 34817, 987654}));
    EXPECT_EQ(ProcStat::parse("4242 (short) S 4100 4242"), std::nullopt);
    EXPECT_EQ(ProcStat::parse("no name at all"), std::nullopt);
}

TEST(ProcStat, terminalNames)
{
    struct Case
    {
        const char *name;
        int ttyNr;
        std::string tty;
    };
    const Case cases[] = {
        {"first pseudo-terminal", 136 << 8, "pts/0"},
        {"pts/3", (136 << 8) | 3, "pts/3"},
        {"second pseudo-terminal major", (137 << 8) | 4, "pts/260"},
        {"virtual console", (4 << 8) | 2, "tty2"},
        {"serial line", (4 << 8) | 64, ""},
        {"none", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcStat::ttyName(c.ttyNr), c.tty);
    }
}

TEST(Host, terminalAndItsApplicationFromTheAncestors)
{
    const int pts5 = (136 << 8) | 5;
    struct Case
    {
        const char *name;
        std::map<int, ProcStat> table; // pid → stat
        Host expected;
    };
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
