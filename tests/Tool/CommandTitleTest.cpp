/*
 * Checks the short title derived from a command's words, with a table of rules in which the words
 * go in and the title comes out. The order of the words matters, as an option, path or assignment
 * ends a title that has begun.
 */
#include "velmarch/CommandTitle.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CommandTitle, titleRules)
{
    struct Case
    {
        const char *name;
        std::vector<std::string> words;
        std::string title;
    };
    // In the nice row, -n takes 10 as its value, so both are skipped and make is left. For time,
    // -a takes no value but -o takes log. With no command behind a wrapper, the wrapper itself is
    // the title.
    const Case cases[] = {
        {"at most three plain words", {"npm", "run", "build", "--", "--watch"}, "npm run build"},
        {"options end the title", {"cargo", "build", "--release"}, "cargo build"},
        {"paths end the title", {"pytest", "tests/unit"}, "pytest"},
        {"dot words end the title", {"go", "test", "./..."}, "go test"},
        {"assignments end the title", {"make", "CC=clang", "all"}, "make"},
        {"the command's own folder is left out", {"/usr/bin/make", "-j8", "all"}, "make"},
        {"nice with its value", {"nice", "-n", "10", "make"}, "make"},
        {"time with its format", {"/usr/bin/time", "-f", "%e", "make", "check"}, "make check"},
        {"time's switch takes no value", {"time", "-a", "-o", "log", "make"}, "make"},
        {"stacked wrappers", {"nohup", "nice", "--adjustment", "5", "rsync", "-a"}, "rsync"},
        {"a script names the work", {"bash", "./build.sh", "release"}, "build.sh release"},
        {"a python module", {"python3", "-m", "pytest", "-x"}, "pytest"},
        {"shell code", {"sh", "-c", "make test && make install"}, "make test"},
        {"a bare interpreter", {"python3"}, "python3"},
        {"only a wrapper", {"nice"}, "nice"},
        {"a wrapper without a command", {"nice", "-n", "5"}, "nice"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(commandTitle(c.words), c.title);
    }
}
