/*
 * Tests how a job's host program is found among the open windows, brought forward and named.
 * windowFor() resolves the host's path and looks for a window whose process runs exactly that
 * executable, and bringForward() activates what it finds. The process lookup is passed in as a
 * function, so most cases need no real processes. The naming tests parse desktop entries, match
 * them to a program by path, and read them from a directory that also holds files the reader must
 * pass over.
 */
#include "UI/Panels/JobBringForward.h"

#include "Support/Fakes/FakeAppWindows.h"
#include "Support/HangGuard.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Two executables with the same file name in different directories, and a link to the first. They
// exist on disk because paths are resolved through the file system. The directory is declared
// first, since the other members' initialisers build their paths from it.
struct Programs
{
    QTemporaryDir dir;
    QString program = dir.filePath(QStringLiteral("program"));
    QString otherCopy = dir.filePath(QStringLiteral("copy/program"));
    QString link = dir.filePath(QStringLiteral("link"));

    Programs()
    {
        // The subdirectory has to exist before the second file can be created in it.
        QDir(dir.path()).mkpath(QStringLiteral("copy"));
        for (const QString &path : {program, otherCopy}) {
            QFile file(path);
            file.open(QIODevice::WriteOnly);
            file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        QFile::link(program, link);
    }
};

JobHost host(const QString &app)
{
    return JobHost{app, std::nullopt, std::nullopt};
}

} // namespace

TEST(JobBringForward, onlyACopyRunningFromThatPathIsChosen)
{
    Programs programs;
    ASSERT_TRUE(programs.dir.isValid());
    // pid → the executable of one of our processes; 30 belongs to someone else.
    const QHash<qint64, QString> running = {{10, programs.otherCopy}, {20, programs.program}};
    const JobBringForward::Executable executable = [&](qint64 pid) -> std::optional<QString> {
        // An empty result means that the process cannot be identified, as with pid 30, and its
        // window must then not be chosen.
        if (!running.contains(pid))
            return std::nullopt;
        return running.value(pid);
    };
    const QList<AppWindows::Window> windows = {{1, 10}, {2, std::nullopt}, {3, 20}, {4, 30}};

    struct Case
    {
        const char *name;
        QString app;
        QList<AppWindows::Window> windows;
        std::optional<AppWindows::WindowID> expected;
    };
    // For the first case, window 1 is passed over because pid 10 runs the other copy, window 2 has
    // no pid, and window 3 matches through pid 20. Sharing a file name is not enough, and a
    // relative, missing or empty path matches nothing.
    const Case cases[] = {
        {"the copy from that path", programs.program, windows, 3},
        {"a link resolves to the program", programs.link, windows, 3},
        {"only another copy runs", programs.program, {{1, 10}, {4, 30}}, std::nullopt},
        {"a path that does not resolve", programs.dir.filePath("gone"), windows, std::nullopt},
        {"a relative path", QStringLiteral("program"), windows, std::nullopt},
        {"no path", QString(), windows, std::nullopt},
        {"no windows", programs.program, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobBringForward::windowFor(host(c.app), c.windows, executable), c.expected);

        FakeAppWindows fake;
        fake.listed = c.windows;
        // The return value must agree with windowFor(), and the fake's list shows that nothing was
        // activated when no window matched.
        EXPECT_EQ(JobBringForward::bringForward(host(c.app), fake, executable),
                  c.expected.has_value());
        EXPECT_EQ(fake.activated,
                  c.expected ? QList<AppWindows::WindowID>{*c.expected}
                             : QList<AppWindows::WindowID>{});
    }
}

TEST(JobBringForward, ownProcessesReadsTheRunningExecutable)
{
    const JobBringForward::Executable executable = JobBringForward::ownProcesses();
    // The path is made canonical because the lookup reports the real file, with links resolved.
    EXPECT_EQ(executable(QCoreApplication::applicationPid()),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_FALSE(executable(0));
    EXPECT_FALSE(executable(-5));
    // 2^40 does not fit in a 32-bit pid. Cut down to 32 bits it would become 0, so it has to be
    // refused rather than converted.
    EXPECT_FALSE(executable(qint64(1) << 40));
}

TEST(JobBringForward, desktopEntriesNameTheirPrograms)
{
    struct Case
    {
        const char *name;
        QByteArray text;
        std::optional<JobBringForward::DesktopEntry> expected;
    };
    // The expected entry lists the name, the program from Exec and the one from TryExec. Arguments
    // such as %U are dropped, the translated Name[de] does not replace Name, and keys in a later
    // action group are ignored. Without a name, or without the group header, there is no entry.
    const Case cases[] = {
        {"name and program",
         "[Desktop Entry]\nName=Kitty\nName[de]=Katze\nExec=kitty --single %U\n",
         JobBringForward::DesktopEntry{"Kitty", "kitty", {}}},
        {"try-exec and a quoted program",
         "# comment\n[Desktop Entry]\nExec=\"/opt/my app/run\"\nTryExec=/opt/tool\nName=Tool\n",
         JobBringForward::DesktopEntry{"Tool", "/opt/my", "/opt/tool"}},
        {"actions do not count",
         "[Desktop Entry]\nName=Main\nExec=main\n[Desktop Action new]\nName=New\nExec=other\n",
         JobBringForward::DesktopEntry{"Main", "main", {}}},
        {"no name", "[Desktop Entry]\nExec=x\n", std::nullopt},
        {"not an entry", "Name=Stray\n", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(JobBringForward::parseDesktopEntry(c.text), c.expected);
    }
}

TEST(JobBringForward, appNameComesFromTheEntryElseTheFileName)
{
    Programs programs;
    const QList<JobBringForward::DesktopEntry> entries
        = {{"Other", programs.otherCopy, {}}, {"My Program.app", "/nowhere", programs.link}};
    // The second entry matches through its TryExec, a link that resolves to the program, although
    // its Exec points elsewhere. Its name then loses the .app ending.
    EXPECT_EQ(JobBringForward::appName(programs.program, entries), "My Program");
    EXPECT_EQ(JobBringForward::appName(programs.otherCopy, entries), "Other");
    // No entry matches this path, so the file name is used with both occurrences of .app removed,
    // not just the last one.
    EXPECT_EQ(JobBringForward::appName(QStringLiteral("/opt/My.app.tool.app"), entries), "My.tool");
    EXPECT_EQ(JobBringForward::appName(QStringLiteral("/usr/bin/kitty"), {}), "kitty");
}

TEST(JobBringForward, installedEntriesAreReadThroughTheBoundedReader)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(u"vendor"_qs));
    // A fatal assertion in here returns from the lambda alone; the test is marked as failed but
    // goes on.
    const auto entry = [&](const QString &name, const QByteArray &text) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    entry(u"tool.desktop"_qs, "[Desktop Entry]\nName=Tool\nExec=/usr/bin/tool %f\n");
    entry(u"vendor/deep.desktop"_qs, "[Desktop Entry]\nName=Deep\nExec=deep\n");
    // The entry is well formed at its start, so its size, just over 1 MiB, is what keeps it out of
    // the result.
    entry(u"huge.desktop"_qs,
          "[Desktop Entry]\nName=Huge\nExec=huge\n" + QByteArray(1024 * 1024, '#'));
    // Any program may leave a FIFO there, or a link to one.
    const QString fifo = dir.filePath(u"fifo.desktop"_qs);
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, dir.filePath(u"linked.desktop"_qs)));

    // Set up before the read, because an ordinary blocking open of a FIFO waits until a writer
    // appears, and here none ever does.
    const HangGuard guard;
    QStringList names;
    for (const JobBringForward::DesktopEntry &found : JobBringForward::readEntries({dir.path()}))
        names << found.name;
    // Sorted because the order in which entries are found is not part of the check. Deep in the
    // result shows that subdirectories are searched too.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Deep"_qs, u"Tool"_qs}));
}
