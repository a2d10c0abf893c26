/*
 * Checks the parsing of a process's stat line, the naming of its terminal from the device number,
 * and the tests on its state letter.
 */
#include "Shared/ProcStat.h"

#include <gtest/gtest.h>

TEST(ProcStat, readsTheFieldsAfterTheName)
{
    // A name may hold spaces and ")"; the fields start after the last one.
    const std::string line = "4242 (my (odd) name) S 4100 4242 4100 34817 4242 4194304 120 0 0 0 "
                             "3 1 0 0 20 0 1 0 987654 10854400 600 18446744073709551615\n";
    const std::optional<ProcStat> stat = ProcStat::parse(line);
    ASSERT_TRUE(stat);
    // The expected values skip many fields of the line: 3 and 1 are the user and system times, and
    // 987654 is the start time, far to the right.
    EXPECT_EQ(*stat, (ProcStat{4100, 34817, 987654, 4242, 4242, 'S', 3, 1, "my (odd) name"}));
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
    // The device number holds the major above the low eight bits. Each pseudo-terminal major
    // covers 256 terminals, so major 137 with minor 4 is (137 - 136) * 256 + 4 = 260. Under major
    // 4, minors from 64 on are serial lines and get no name.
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

TEST(ProcStat, states)
{
    // Builds a complete line in which only the state letter varies; a shorter one would not parse,
    // and the dereferences below rely on a result.
    const auto withState = [](char state) {
        return "7 (x) " + std::string(1, state) + " 1 7 7 0 7 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0\n";
    };
    EXPECT_TRUE(ProcStat::parse(withState('T'))->isStopped());
    EXPECT_TRUE(ProcStat::parse(withState('Z'))->isExited());
    EXPECT_FALSE(ProcStat::parse(withState('S'))->isExited());
    EXPECT_EQ(ProcStat::parse("7 (x) SS 1 7 7 0 7 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0"), std::nullopt)
        << "the state is one letter";
    EXPECT_EQ(ProcStat::parse("(x) S 1 7 7 0 7 0 0 0 0 0 0 0 0 0 20 0 1 0 5 0 0"), std::nullopt)
        << "no process id";
}
