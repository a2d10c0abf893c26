/*
 * Checks how the command's symbolic link is put into a folder, found again and taken away, using
 * real files under a temporary directory. A fixture supplies two candidate folders and two tool
 * paths. A test creates the folders it needs, calls install or uninstall, then compares the
 * returned message and administrator command and looks at the links left on disk. Tests share no
 * state, since each fixture has its own temporary root.
 */
#include "Core/Agents/CommandInstall.h"

#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A temporary home with two link folders and the tool of this copy and of another one.
struct Folders
{
    // Members are initialised in the order they are declared, so root must stay first and home
    // must stay before local: the later paths are built from them.
    QTemporaryDir root;
    QString home = root.filePath("home");
    QString local = home + "/.local/bin";
    QString system = root.filePath("usr/local/bin");
    QString tool = root.filePath("Velmarch/libexec/velmarch/velmarch");
    // The constructor creates nothing here, so a link to this path dangles, although it ends like
    // the path of the real tool.
    QString otherTool = root.filePath("old copy/libexec/velmarch/velmarch");

    // Creates the tool alone. The link folders stay missing until a test makes them, which is how
    // a missing folder is tested.
    Folders()
    {
        QDir().mkpath(QFileInfo(tool).absolutePath());
        QFile file(tool);
        file.open(QIODevice::WriteOnly);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                            | QFileDevice::ExeOwner);
    }
    QStringList both() const { return {local, system}; }
};

// Reads the link itself, so it works for a dangling one too. For something that is not a link Qt
// returns an empty string.
QString target(const QString &link)
{
    return QFileInfo(link).symLinkTarget();
}

} // namespace

TEST(CommandInstall, toolLiesBesideTheApplication)
{
    EXPECT_EQ(CommandInstall::toolPath("/usr/bin"), "/usr/libexec/velmarch/velmarch");
    EXPECT_EQ(CommandInstall::toolPath("/opt/v/build/stage/bin"),
              "/opt/v/build/stage/libexec/velmarch/velmarch");
    EXPECT_EQ(CommandInstall::folders("/home/me"),
              (QStringList{"/home/me/.local/bin", "/usr/local/bin"}));
    // The staged build mirrors an installed copy.
    const QString staged = CommandInstall::toolPath(VELMARCH_STAGE_DIR "/bin");
    // A tool that exists gives its own path back, so the stage folder must be filled before this
    // test runs.
    EXPECT_EQ(CommandInstall::binary(staged), staged);
    Folders f;
    EXPECT_EQ(CommandInstall::binary(f.tool), f.tool);
    // The layout is the same but there is no file, so there is no value.
    EXPECT_EQ(CommandInstall::binary(f.otherTool), std::nullopt);
}

TEST(CommandInstall, installsIntoTheFirstWritableFolder)
{
    struct Case
    {
        const char *name;
        bool localExists;
        bool systemExists;
        bool inLocal; // else in system
    };
    const Case cases[] = {
        {"the home folder comes first and the other is not looked at", true, true, true},
        {"a missing home folder passes to the next", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh folders for each case, so a link from the case before cannot satisfy this one.
        Folders f;
        if (c.localExists)
            QDir().mkpath(f.local);
        if (c.systemExists)
            QDir().mkpath(f.system);
        const QString link = (c.inLocal ? f.local : f.system) + "/velmarch";
        const CommandInstall::Outcome outcome = CommandInstall::install(f.tool, f.both(), f.system);
        EXPECT_EQ(outcome,
                  (CommandInstall::Outcome{"Installed at " + link
                                               + ". Open a new terminal window to use it.",
                                           std::nullopt}));
        EXPECT_EQ(target(link), f.tool);
        // exists() follows links. That is enough here because the tool is a real file, so a stray
        // link to it would be seen.
        EXPECT_FALSE(QFileInfo::exists((c.inLocal ? f.system : f.local) + "/velmarch"));
        EXPECT_EQ(CommandInstall::installedPath(f.tool, f.both()), link);
    }
}

// Both replaceable links point at a path ending in libexec/velmarch/velmarch whose file is not
// there, so ownership must not depend on the target existing. A regular file or a link to another
// program has to survive, and the refusal must not fall through to the second folder.
TEST(CommandInstall, replacesOwnLinksAndRefusesForeignFiles)
{
    struct Case
    {
        const char *name;
        // Runs once both folders exist and puts its entry in the first. It takes the folders as an
        // argument because their paths differ from case to case.
        std::function<void(const Folders &)> prepare;
        bool replaced;
    };
    const QString link = QStringLiteral("/velmarch");
    const Case cases[] = {
        {"a link of another copy",
         [](const Folders &f) { QFile::link(f.otherTool, f.local + "/velmarch"); },
         true},
        {"a dangling link of our own",
         [](const Folders &f) {
             QFile::link("/nowhere/libexec/velmarch/velmarch", f.local + "/velmarch");
         },
         true},
        {"a regular file",
         [](const Folders &f) {
             QFile file(f.local + "/velmarch");
             file.open(QIODevice::WriteOnly);
             file.write("#!/bin/sh\n");
         },
         false},
        {"a link to some other program",
         [](const Folders &f) { QFile::link("/usr/bin/env", f.local + "/velmarch"); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Folders f;
        QDir().mkpath(f.local);
        QDir().mkpath(f.system);
        c.prepare(f);
        const QString path = f.local + link;
        const CommandInstall::Outcome outcome = CommandInstall::install(f.tool, f.both(), f.system);
        if (c.replaced) {
            EXPECT_EQ(outcome.message,
                      "Installed at " + path + ". Open a new terminal window to use it.");
            EXPECT_EQ(target(path), f.tool);
        } else {
            EXPECT_EQ(outcome,
                      (CommandInstall::Outcome{path
                                                   + " is something else, so Velmarch left it "
                                                     "alone.",
                                               std::nullopt}));
            // For the regular file target() is empty, for the foreign link it is the other
            // program; neither may have become the tool.
            EXPECT_NE(target(path), f.tool);
        }
        EXPECT_FALSE(QFileInfo::exists(f.system + link)) << "only the first folder is used";
    }
}

TEST(CommandInstall, administratorCommandLooksAtThePathFirst)
{
    struct Case
    {
        const char *name;
        int existing; // 0 nothing, 1 our own link, 2 a foreign file
        std::optional<QString> command;
    };
    // The apostrophe tests shell quoting: the quote is closed, an escaped apostrophe follows and
    // the quote is opened again, so it's becomes 'it'\''s'.
    const QString tool = QStringLiteral("/opt/it's here/libexec/velmarch/velmarch");
    const QString quotedTool = QStringLiteral("'/opt/it'\\''s here/libexec/velmarch/velmarch'");
    // One set of folders serves the whole table, since the expected commands contain its paths.
    // The loop therefore has to clear the system folder itself.
    Folders f;
    const QString system = f.system;
    // With nothing there the folder may be missing too, so mkdir -p comes first and ln runs only
    // if that succeeds. Over an old link, ln needs -f to replace it and -n so that a link to a
    // folder is not followed. A foreign file gets no command.
    const Case cases[] = {
        {"nothing there",
         0,
         "sudo mkdir -p '" + system + "' && sudo ln -s " + quotedTool + " '" + system
             + "/velmarch'"},
        {"our own stale link", 1, "sudo ln -sfn " + quotedTool + " '" + system + "/velmarch'"},
        {"a foreign file", 2, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the links below are made: QFile::link does not overwrite, so a leftover
        // from the previous case would stay.
        QDir(f.system).removeRecursively();
        if (c.existing > 0)
            QDir().mkpath(f.system);
        if (c.existing == 1)
            QFile::link(f.otherTool, f.system + "/velmarch");
        if (c.existing == 2)
            QFile::link("/usr/bin/env", f.system + "/velmarch");
        // No folder in the list exists, so none is writable.
        const CommandInstall::Outcome outcome = CommandInstall::install(tool,
                                                                        {f.root.filePath("none")},
                                                                        f.system);
        EXPECT_EQ(outcome.command, c.command);
        EXPECT_EQ(outcome.message,
                  c.command ? QStringLiteral("That needs an administrator. Run this in Terminal:")
                            : QString(system
                                      + "/velmarch is something else, so Velmarch left it alone."));
    }
}

// Goes through three states in order: nothing installed, two own links, then a foreign link where
// an own one was. The last state reads as not installed and the link stays.
TEST(CommandInstall, uninstallRemovesOnlyOwnLinks)
{
    Folders f;
    QDir().mkpath(f.local);
    QDir().mkpath(f.system);
    EXPECT_EQ(CommandInstall::uninstall(f.both()),
              (CommandInstall::Outcome{"It wasn't installed.", std::nullopt}));

    QFile::link(f.tool, f.local + "/velmarch");
    QFile::link(f.otherTool, f.system + "/velmarch");
    EXPECT_EQ(CommandInstall::installedPath(f.tool, f.both()), f.local + "/velmarch");
    // Counts as ours although it belongs to another copy and dangles, so the uninstall below takes
    // both links.
    EXPECT_TRUE(CommandInstall::isOurs(f.system + "/velmarch"));
    EXPECT_EQ(CommandInstall::uninstall(f.both()),
              (CommandInstall::Outcome{"Removed " + f.local + "/velmarch and " + f.system
                                           + "/velmarch.",
                                       std::nullopt}));
    // isSymLink looks at the link itself, so it would notice a link left behind even if its target
    // were gone.
    EXPECT_FALSE(QFileInfo(f.local + "/velmarch").isSymLink());

    QFile::link("/usr/bin/env", f.local + "/velmarch");
    EXPECT_EQ(CommandInstall::uninstall(f.both()).message, "It wasn't installed.");
    EXPECT_TRUE(QFileInfo(f.local + "/velmarch").isSymLink());
}

// Removing a link needs write permission on its folder, not on the link, so mode 0500 on the
// system folder blocks it. Root is not held back by that, hence the skip.
TEST(CommandInstall, aLinkThatCannotBeRemovedIsLeftToTheAdministrator)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    Folders f;
    QDir().mkpath(f.local);
    QDir().mkpath(f.system);
    QFile::link(f.tool, f.local + "/velmarch");
    QFile::link(f.tool, f.system + "/velmarch");
    ::chmod(QFile::encodeName(f.system).constData(), 0500);
    // Has to sit between the two chmod calls. The second restores the write bit, without which the
    // temporary directory could not be emptied at the end.
    const CommandInstall::Outcome outcome = CommandInstall::uninstall(f.both());
    ::chmod(QFile::encodeName(f.system).constData(), 0700);
    // The command names just the link that is left. The local one is gone all the same, so a
    // failure in one folder does not save the link in the other.
    EXPECT_EQ(outcome,
              (CommandInstall::Outcome{"That needs an administrator. Run this in Terminal:",
                                       "sudo rm '" + f.system + "/velmarch'"}));
    EXPECT_FALSE(QFileInfo(f.local + "/velmarch").isSymLink());
}
