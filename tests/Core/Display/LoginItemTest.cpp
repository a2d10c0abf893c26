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
    const QString folder = home.filePath("config/autostart");
    LoginItem item(folder, "/opt/velmarch/bin/velmarch-app");
    EXPECT_FALSE(item.isEnabled());
    QSignalSpy changed(&item, &LoginItem::changed);

    item.set(true);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_EQ(item.problem(), std::nullopt);
    QFile entry(item.entryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("Exec=\"/opt/velmarch/bin/velmarch-app\"\n"));

    item.set(true);
    EXPECT_EQ(changed.count(), 1) << "no change, no signal";

    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_FALSE(QFile::exists(item.entryPath()));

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

    item.set(false);
    EXPECT_FALSE(item.isEnabled());
    EXPECT_EQ(item.problem(), std::nullopt);
}

TEST(LoginItem, aFifoAsTheEntryReadsAsOffWithoutBlockingAndIsReplacedBySwitchingOn)
{
    QTemporaryDir home;
    const QString folder = home.filePath("autostart");
    ASSERT_TRUE(QDir().mkpath(folder));
    const HangGuard guard;
    LoginItem probe(folder, "/usr/bin/velmarch-app");
    ASSERT_EQ(::mkfifo(QFile::encodeName(probe.entryPath()).constData(), 0600), 0);

    LoginItem item(folder, "/usr/bin/velmarch-app");
    EXPECT_FALSE(item.isEnabled());

    item.set(true);
    EXPECT_TRUE(item.isEnabled());
    EXPECT_TRUE(QFileInfo(item.entryPath()).isFile());
}
