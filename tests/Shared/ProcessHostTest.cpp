/*
 * Checks which terminal names are accepted, and that an inode is given only for a device bearing
 * such a name.
 */
#include "Shared/ProcessHost.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ProcessHost, terminalNames)
{
    struct Case
    {
        const char *name;
        bool valid;
    };
    // One to five digits are allowed after ttys or pts/. The whole name must match, so a trailing
    // space or a path climbing out of the folder is refused.
    const Case cases[] = {
        {"ttys003", true},
        {"tty1", true},
        {"ttys99999", true},
        {"pts/0", true},
        {"pts/12345", true},
        {"ttys", false},
        {"ttys123456", false},
        {"pts/", false},
        {"pts/123456", false},
        {"pts/1/../../etc", false},
        {"../tty1", false},
        {"tty1 ", false},
        {"ttyS0", false},
        {"", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ProcessHost::isTTYName(c.name), c.valid);
    }
}

TEST(ProcessHost, inodeOnlyForCharacterDevicesWithTerminalNames)
{
    EXPECT_EQ(ProcessHost::ttyInode("null"), std::nullopt) << "not a terminal name";
    EXPECT_EQ(ProcessHost::ttyInode("ttys99999"), std::nullopt) << "no such device";

    struct stat status
    {};
    // Not every machine has this device, so the comparison is made only where it exists.
    if (::lstat("/dev/tty0", &status) == 0 && S_ISCHR(status.st_mode)) {
        EXPECT_EQ(ProcessHost::ttyInode("tty0"), status.st_ino);
    }
}
