/*
 * Tests FileWrite on real files, links, FIFOs and sockets in temporary folders: what it replaces,
 * what it refuses, how it follows links and what it clears up. A returned error does not show what
 * is left on disk, so the tests also look at the type of each entry and list the folders. A write
 * through a link must change the file the link names and keep both the link and the file's mode. A
 * refused write reports an errno value and leaves the entry alone. Clearing leftovers is a call of
 * its own, which must pass over a copy that is locked.
 */
#include "Core/FileWrite.h"

#include "Support/HangGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A failed open also gives an empty array, so an empty result cannot tell a missing file from an
// empty one. The tests therefore compare with text that is not empty.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat does not follow a link, so a link is reported as S_IFLNK whatever it points to. 0 stands
// for a failed lstat.
mode_t typeOf(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

} // namespace

TEST(FileWrite, refusesToReplaceWhatIsNotARegularFileAndWritesNothing)
{
    QTemporaryDir dir;
    const auto at = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("fifo"), at("link-to-fifo")));
    // The target is relative, so it is looked up from the link's own folder, and it takes two
    // links to get to the FIFO.
    ASSERT_TRUE(QFile::link("link-to-fifo", at("relative-link-to-link")));
    ASSERT_TRUE(QDir().mkpath(at("folder")));
    ASSERT_TRUE(QDir().mkpath(at("full-folder/inside")));
    // A link may name something that does not exist yet, which is what lets the first half of the
    // loop be made.
    ASSERT_TRUE(QFile::link(at("loop-b"), at("loop-a")));
    ASSERT_TRUE(QFile::link(at("loop-a"), at("loop-b")));
    {
        // bind creates the socket file, and closing the descriptor does not remove it, so the
        // entry is still there for the cases.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(at("socket"));
        // sun_path has a fixed size, so a long temporary path stops the test here before the copy
        // can run past its end. Strictly less leaves room for the closing zero, which the zeroed
        // struct supplies.
        ASSERT_LT(size_t(name.size()), sizeof(address.sun_path));
        std::copy(name.begin(), name.end(), address.sun_path);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
        ::close(fd);
    }
    // A device node of our own, never one under /dev: a fault here must not harm the machine.
    const bool device = ::mknod(QFile::encodeName(at("device")).constData(),
                                S_IFCHR | 0600,
                                makedev(1, 3))
                        == 0;

    struct Case
    {
        const char *name;
        QString path;
        mode_t type; // what must still be there
    };
    std::vector<Case> cases = {
        {"a FIFO", at("fifo"), S_IFIFO},
        {"a link to a FIFO", at("link-to-fifo"), S_IFLNK},
        {"a relative link to that link", at("relative-link-to-link"), S_IFLNK},
        {"an empty folder", at("folder"), S_IFDIR},
        {"a folder with something in it", at("full-folder"), S_IFDIR},
        {"a socket", at("socket"), S_IFSOCK},
        {"a link loop", at("loop-a"), S_IFLNK},
    };
    if (device) // only root may make one
        cases.push_back({"a device", at("device"), S_IFCHR});
    // Without System, Qt leaves FIFOs, sockets and devices out of the listing; Hidden would show a
    // temporary file whose name starts with a dot.
    const auto entries = [&dir] {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();

    // Opening a FIFO with nobody at its other end can block for good, so the guard lives through
    // the whole loop.
    const HangGuard guard;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const FileWrite written = FileWrite::write(c.path, "new", FileWrite::Existing::Replace);
        EXPECT_FALSE(written.ok());
        EXPECT_NE(written.error, 0);
        // For a link this sees the link itself, not what it leads to, which is why the FIFO is
        // looked at once more after the loop.
        EXPECT_EQ(typeOf(c.path), c.type);
    }
    EXPECT_EQ(typeOf(at("fifo")), mode_t(S_IFIFO)) << "nothing took the FIFO's place by a link";
    EXPECT_EQ(entries(), before) << "no temporary file is left beside any of them";
}

TEST(FileWrite, writesThroughALinkToARegularFileAndKeepsTheLink)
{
    QTemporaryDir dir;
    const QString kept = dir.filePath("dotfiles/settings.json");
    const QString link = dir.filePath("settings.json");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dotfiles")));
    {
        QFile file(kept);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
        // Read and write for the owner plus read for the group is 0640, the mode that has to
        // survive the write.
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    }
    ASSERT_TRUE(QFile::link("dotfiles/settings.json", link));

    const FileWrite written = FileWrite::write(link, "new", FileWrite::Existing::Replace);
    ASSERT_TRUE(written.ok()) << written.failed.toStdString();
    EXPECT_EQ(typeOf(link), mode_t(S_IFLNK));
    EXPECT_EQ(contents(kept), "new");
    struct stat status;
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, mode_t(0640));
    // The two entries are the dotfiles folder and the link; a third would be a temporary file left
    // behind. The folder of the real file is checked as well, since the copy could lie in either.
    EXPECT_EQ(QDir(dir.path())
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                  .size(),
              2);
    EXPECT_EQ(QDir(dir.filePath("dotfiles")).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A link to nowhere yet makes the file it names, as a fresh save would.
    const QString later = dir.filePath("dotfiles/later.json");
    ASSERT_TRUE(QFile::link(later, dir.filePath("later.json")));
    ASSERT_TRUE(
        FileWrite::write(dir.filePath("later.json"), "made", FileWrite::Existing::Replace).ok());
    EXPECT_EQ(typeOf(dir.filePath("later.json")), mode_t(S_IFLNK));
    EXPECT_EQ(contents(later), "made");
}

TEST(FileWrite, keepingLeavesAnythingAlreadyThere)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString plain = dir.filePath("plain");
    // Keep still creates a file where there is none; it fails only once the path is taken, as in
    // the loop below.
    ASSERT_TRUE(FileWrite::write(plain, "first", FileWrite::Existing::Keep).ok());
    for (const QString &path : {fifo, plain}) {
        SCOPED_TRACE(path.toStdString());
        const FileWrite written = FileWrite::write(path, "second", FileWrite::Existing::Keep);
        EXPECT_EQ(written.error, EEXIST);
    }
    EXPECT_EQ(typeOf(fifo), mode_t(S_IFIFO));
    EXPECT_EQ(contents(plain), "first");
}

// A settings file kept as a chain of links: as long as the kernel reads it, it is saved.
TEST(FileWrite, followsAsManyLinksAsTheKernelDoes)
{
    // Linux follows at most 40 links in one lookup, so these two lengths are the longest chain
    // that can be read and the first that gives ELOOP.
    for (const int links : {40, 41}) {
        SCOPED_TRACE(links);
        QTemporaryDir dir;
        const QString file = dir.filePath("file.json");
        ASSERT_TRUE(FileWrite::write(file, "old", FileWrite::Existing::Replace).ok());
        // Makes link0 name link1 and so on, until the last one names the file: with 40 links,
        // link39 points to file.json.
        for (int i = 0; i < links; ++i) {
            const QString target = i + 1 == links ? QStringLiteral("file.json")
                                                  : QStringLiteral("link%1").arg(i + 1);
            ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("link%1").arg(i))));
        }
        const QString first = dir.filePath("link0");
        // An ordinary open gives the kernel's own answer, and the write is then held to it.
        const bool kernelReads = QFile(first).open(QIODevice::ReadOnly);
        EXPECT_EQ(kernelReads, links <= 40);

        const FileWrite written = FileWrite::write(first, "new", FileWrite::Existing::Replace);
        EXPECT_EQ(written.ok(), kernelReads) << written.failed.toStdString();
        EXPECT_EQ(contents(file), kernelReads ? "new" : "old");
        EXPECT_EQ(written.error, kernelReads ? 0 : ELOOP);
        EXPECT_EQ(typeOf(first), mode_t(S_IFLNK));
    }
}

TEST(FileWrite, leftoversOfWritesCutShortAreRemovedButNotOneBeingWritten)
{
    QTemporaryDir dir;
    // A failed ASSERT_TRUE returns from the lambda only, so the test itself would go on.
    const auto make = [&](const QString &name) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("part");
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir("dotfiles"));
    // A leftover is the name of the file, a dot and six more characters, such as a1B2c3. "abc12"
    // has only five and the "bad-" name has more, so both stay, and other.json.a1B2c3 belongs to a
    // different file.
    for (const char *name : {"settings.json",
                             "settings.json.a1B2c3",
                             "settings.json.Zz9Yy8",
                             "settings.json.bad-20240101T000000",
                             "settings.json.abc12",
                             "other.json.a1B2c3",
                             "dotfiles/real.json.Q1w2E3"})
        make(QString::fromLatin1(name));
    // The name fits the pattern of a leftover, but a FIFO is not a regular file, so it has to
    // stay.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("settings.json.fifo00")).constData(), 0600),
              0);
    ASSERT_TRUE(QFile::link("dotfiles/real.json", dir.filePath("link.json")));
    // A write in progress holds its copy.
    const int held = ::open(QFile::encodeName(dir.filePath("settings.json.Zz9Yy8")).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // flock belongs to the open file, not to the process, so this lock also counts against a
    // second open in the same process. That lets the test play the other writer itself.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(FileWrite::removeLeftovers(dir.filePath("settings.json")), 1);
    // real.json does not exist, yet the folder the link points into is still searched, and
    // real.json.Q1w2E3 is found there.
    EXPECT_EQ(FileWrite::removeLeftovers(dir.filePath("link.json")), 1)
        << "beside the file the link names";
    ::close(held);

    QStringList left = QDir(dir.path())
                           .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left,
              (QStringList{"dotfiles",
                           "link.json",
                           "other.json.a1B2c3",
                           "settings.json",
                           "settings.json.Zz9Yy8",
                           "settings.json.abc12",
                           "settings.json.bad-20240101T000000",
                           "settings.json.fifo00"}));
    EXPECT_TRUE(QDir(dir.filePath("dotfiles")).isEmpty());
}
