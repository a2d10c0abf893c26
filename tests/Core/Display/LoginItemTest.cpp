/*
 * Manages the desktop file that starts the app at login: quoting and parsing its Exec value,
 * telling whether it is switched on, writing or removing it, and pointing it at the running copy
 * when it names a stale one. The file itself is the state, so a new LoginItem on the same folder
 * sees what an earlier one left. Everything happens in temporary folders, which keeps the tests
 * away from the user's real autostart entries.
 */
#include "Core/Display/LoginItem.h"
#include "Support/HangGuard.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(LoginItem, execArgumentIsQuotedForDesktopFiles)
{
    struct Case
    {
        const char *name;
        QString path;
        QString exec;
    };
    // Two layers of escaping add up. Quoting an argument puts a backslash before a dollar sign,
    // backtick, double quote or backslash, and the desktop file's string rules then double each
    // backslash. So a dollar sign gets two in front, and a single backslash ends up as four. A
    // percent sign is doubled because a single one starts a field code.
    const Case cases[] = {
        {"plain", "/usr/bin/velmarch-app", R"("/usr/bin/velmarch-app")"},
        {"space", "/home/a b/bin/velmarch-app", R"("/home/a b/bin/velmarch-app")"},
        {"shell characters", "/x/$HOME/`id`/\"q\"", R"("/x/\\$HOME/\\`id\\`/\\"q\\"")"},
        {"backslash takes four", "/x\\y", R"("/x\\\\y")"},
        {"field code", "/x/100%u", R"("/x/100%%u")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoginItem::execArgument(c.path), c.exec);
    }
}

TEST(LoginItem, enabledMeansPresentReadableAndNotHidden)
{
    struct Case
    {
        const char *name;
        QByteArray contents;
        bool enabled;
    };
    // Hidden only counts inside the [Desktop Entry] group, so the same key under an action leaves
    // the entry on. Without that group the file is off, even if it has an Exec line.
    const Case cases[] = {
        {"ours", LoginItem::desktopEntry("/usr/bin/velmarch-app"), true},
        {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n", false},
        {"hidden false", "[Desktop Entry]\nType=Application\nHidden=false\n", true},
        {"hidden in another group",
         "[Desktop Entry]\nExec=x\n[Desktop Action a]\nHidden=true\n",
         true},
        {"no group", "Exec=x\n", false},
        {"garbage", "\x01\x02 not a desktop file", false},
        {"empty", "", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoginItem::isEnabledEntry(c.contents), c.enabled);
    }
}

TEST(LoginItem, switchingOnAndOffWritesAndRemovesTheEntry)
{
    QTemporaryDir home;
    // Neither config nor autostart exists yet, so switching on has to create both folders.
    const QString folder = home.filePath("config/autostart");
    LoginItem item(folder, "/opt/velmarch/bin/velmarch-app");
    EXPECT_FALSE(item.isEnabled());
    // Set up before the first change, so the count of 1 further down covers both calls that switch
    // on.
    QSignalSpy changed(&item, &LoginItem::changed);

    item.set(true);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.problem(), std::nullopt);
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    // The newline right after the closing quote shows that no arguments follow the path.
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/velmarch/bin/velmarch-app\"\n"));

    item.set(true);
    EXPECT_EQ(changed.count(), 1) << "no change, no signal";

    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));

    // A second object has no memory of the calls above and must find the entry gone from the disk.
    LoginItem again(folder, "/opt/velmarch/bin/velmarch-app");
    EXPECT_FALSE(again.isEnabled());
}

TEST(LoginItem, aRefusedChangeSaysWhyAndALaterSuccessClearsIt)
{
    QTemporaryDir home;
    // A file where the folder should be: the entry cannot be written.
    QFile blocker(home.filePath("autostart"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    LoginItem item(home.filePath("autostart"), "/usr/bin/velmarch-app");
    item.set(true);
    EXPECT_FALSE(item.isEnabled());
    ASSERT_TRUE(item.problem().has_value());
    EXPECT_TRUE(item.problem()->startsWith("Linux didn't change it: "));

    // There is no entry to remove, so switching off counts as a success and clears the earlier
    // message.
    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.problem(), std::nullopt);
}

TEST(LoginItem, execArgumentsReadBackWhatTheEntryWrites)
{
    struct Case
    {
        const char *name;
        QByteArray value;
        // Empty when the value cannot be parsed, as with an unclosed quote.
        std::optional<QStringList> arguments;
    };
    // Escapes of the string layer are undone before the value is split, so \s becomes a space that
    // separates "/opt/my" from "app". A doubled percent sign becomes one, while a real field code
    // such as %U is kept as written.
    const Case cases[] = {
        {"plain", "/usr/bin/velmarch-app", QStringList{"/usr/bin/velmarch-app"}},
        {"ours, quoted", R"("/home/a b/velmarch-app")", QStringList{"/home/a b/velmarch-app"}},
        {"shell characters", R"("/x/\\$HOME/\\`id\\`/\\"q\\"")", QStringList{"/x/$HOME/`id`/\"q\""}},
        {"backslash", R"("/x\\\\y")", QStringList{"/x\\y"}},
        {"field code", R"("/x/100%%u" %U)", QStringList{"/x/100%u", "%U"}},
        {"extra arguments",
         "/usr/bin/velmarch-app  --quiet",
         QStringList{"/usr/bin/velmarch-app", "--quiet"}},
        {"a space escape still separates", R"(/opt/my\sapp)", QStringList{"/opt/my", "app"}},
        {"unclosed quote", R"("/usr/bin/velmarch-app)", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoginItem::execArguments(c.value), c.arguments);
    }
    // Holds a space and each character that the quoting treats specially, so one round trip checks
    // that writing and reading undo each other.
    const QString odd = "/tmp/a b/$x/`y`/\"z\"/\\/100%/velmarch-app";
    EXPECT_EQ(LoginItem::execArguments(LoginItem::execArgument(odd).toUtf8()), QStringList{odd});
}

// An installed copy under prefix/bin and a build tree's staged copy, as files.
struct Copies
{
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order they are declared. Its destructor removes the whole tree.
    QTemporaryDir root;
    QString installed = root.filePath("usr/bin/velmarch-app");
    QString otherInstalled = root.filePath("home/u/.local/bin/velmarch-app");
    QString built = root.filePath("src/velmarch/build/stage/bin/velmarch-app");
    QString autostart = root.filePath("config/autostart");

    Copies()
    {
        // Lies in build, two folders above the bin folder of the built copy. Neither installed
        // copy has such a file above it.
        QFile cache(root.filePath("src/velmarch/build/CMakeCache.txt"));
        QDir().mkpath(QFileInfo(cache).path());
        cache.open(QIODevice::WriteOnly);
        for (const QString &path : {installed, otherInstalled, built}) {
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            // Gives the empty files the owner's execute permission, as a real program would have.
            file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
        }
    }
};

TEST(LoginItem, theEntryFollowsTheRunningCopyOnlyWhenItNamesAStaleOne)
{
    struct Case
    {
        const char *name;
        QString entryExec;
        QString running;
        bool rewritten;
        // The default lets rows without extra lines leave this out.
        QByteArray extraLines = {};
    };
    Copies copies;
    // This path is never created, so an entry that names it points at nothing.
    const QString gone = copies.root.filePath("opt/removed/bin/velmarch-app");
    const auto exec = [](const QString &path) { return LoginItem::execArgument(path); };
    // An entry is rewritten when its Exec is just one quoted path and that file is gone, or
    // belongs to a build tree while an installed copy runs. An entry for a working installed copy
    // stays, even when a build runs. Signs of the user's hand, such as added arguments, a wrapper,
    // a bare name or Hidden=true, also leave it as it is.
    const Case cases[] = {
        {"target removed", exec(gone), copies.installed, true},
        {"target removed, running a build", exec(gone), copies.built, true},
        {"build tree while installed runs", exec(copies.built), copies.installed, true},
        {"installed while a build runs", exec(copies.installed), copies.built, false},
        {"already this copy", exec(copies.installed), copies.installed, false},
        {"another installed copy", exec(copies.otherInstalled), copies.installed, false},
        {"user added arguments", exec(gone) + " --quiet", copies.installed, false},
        {"user wrapped it", "env GDK_SCALE=2 " + exec(copies.built), copies.installed, false},
        {"bare name", "velmarch-app", copies.installed, false},
        {"broken quoting", "\"" + gone, copies.installed, false},
        {"switched off", exec(gone), copies.installed, false, "Hidden=true\n"},
        {"keeps the user's keys", exec(gone), copies.installed, true, "X-GNOME-Autostart-Delay=10\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The copies are shared by all cases, but each one needs an autostart folder without the
        // entry from the case before.
        QDir(copies.autostart).removeRecursively();
        LoginItem item(copies.autostart, c.running);
        QDir().mkpath(copies.autostart);
        QByteArray before = "[Desktop Entry]\nType=Application\nName=Velmarch\nExec="
                            + c.entryExec.toUtf8() + "\n" + c.extraLines;
        QFile entry(item.entryPath());
        ASSERT_TRUE(entry.open(QIODevice::WriteOnly));
        entry.write(before);
        // Closing flushes the buffered text, so that followExecutable reads the complete entry.
        entry.close();

        item.followExecutable();

        // Opened by path again, so the new content is seen even if the file was replaced rather
        // than changed in place.
        ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
        const QByteArray after = entry.readAll();
        entry.close();
        if (!c.rewritten) {
            EXPECT_EQ(after, before);
            continue;
        }
        // Only the Exec value may change. The rest must match byte for byte, including an added
        // line such as the autostart delay.
        QByteArray expected = before;
        expected.replace(QByteArray("Exec=" + c.entryExec.toUtf8()),
                         QByteArray("Exec=" + exec(c.running).toUtf8()));
        EXPECT_EQ(after, expected);
    }
}

TEST(LoginItem, aFifoAsTheEntryReadsAsOffWithoutBlockingAndSwitchingOnSaysWhyItIsLeft)
{
    QTemporaryDir home;
    const QString folder = home.filePath("autostart");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Opening a FIFO for reading normally blocks until a writer appears, so the guard is in place
    // before the FIFO exists.
    const HangGuard guard;
    // Only supplies the path at which the FIFO has to be made.
    LoginItem probe(folder, "/usr/bin/velmarch-app");
    ASSERT_EQ(::mkfifo(QFile::encodeName(probe.entryPath()).constData(), 0600), 0);

    // Created once the FIFO is there, so that this object meets it from the start.
    LoginItem item(folder, "/usr/bin/velmarch-app");
    EXPECT_FALSE(item.isEnabled());

    item.set(true);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.problem().value_or(QString()),
              "Linux didn't change it: what is there is a FIFO, not a regular file");
    // lstat looks at the path without opening it or following a link, and so shows that the FIFO
    // was neither replaced nor removed.
    struct stat status;
    ASSERT_EQ(::lstat(QFile::encodeName(item.entryPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}
