/*
 * Checks which command words count as wrappers or interpreters, and which wrapper options take the
 * next word as their value.
 */
#include "Shared/CommandWords.h"

#include <gtest/gtest.h>

TEST(CommandWords, wrappersAndTheirValues)
{
    struct Case
    {
        const char *wrapper;
        const char *option;
        bool takesValue;
    };
    // The answer depends on the wrapper and the option together: -n takes a value after nice but
    // not after nohup. In nice -5 the number is part of the option, so no further word belongs to
    // it.
    const Case cases[] = {
        {"nice", "-n", true},
        {"nice", "--adjustment", true},
        {"nice", "-5", false},
        {"time", "-f", true},
        {"time", "--output", true},
        {"time", "-a", false},
        {"nohup", "-n", false},
        {"make", "-f", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.wrapper) + " " + c.option);
        EXPECT_EQ(CommandWords::takesValue(c.wrapper, c.option), c.takesValue);
    }
    EXPECT_TRUE(CommandWords::isWrapper("nohup"));
    EXPECT_FALSE(CommandWords::isWrapper("sudo"));
}

TEST(CommandWords, interpreters)
{
    for (const char *name : {"sh", "bash", "zsh", "node", "ruby", "tcsh", "python3", "python3.12"})
        EXPECT_TRUE(CommandWords::isInterpreter(name)) << name;
    // Neither a shortened name nor another case is accepted.
    for (const char *name : {"make", "npm", "py", "Bash", ""})
        EXPECT_FALSE(CommandWords::isInterpreter(name)) << name;
}
