/*
 * Checks reading with a limit: read gives the whole file or a failure with its problem, readStart
 * gives the first bytes together with the size of the whole file. Both are tried on regular files,
 * FIFOs, devices and missing paths, and read on links and a directory too. What is not a regular
 * file must be refused by its type, because opening or reading some of these would never come
 * back. That is why both tests run under a HangGuard.
 */
#include "Core/Files/BoundedFile.h"

#include "Support/HangGuard.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Problem = BoundedFile::Problem;

// An ASSERT_ macro leaves the function with a plain return, so the helper has to return void. A
// failed open ends the helper but not the test that called it.
void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// No value means the read succeeded, so a single comparison serves the rows that succeed and those
// that fail.
std::optional<Problem> problemOf(const BoundedFile::Read &read)
{
    if (const auto *failure = std::get_if<BoundedFile::Failure>(&read))
        return failure->problem;
    return std::nullopt;
}

} // namespace

TEST(BoundedFile, refusesEveryFileThatIsNotARegularOneOrTooLarge)
{
    QTemporaryDir dir;
    const auto at = [&dir](const char *name) { return dir.filePath(QString::fromLatin1(name)); };
    write(at("plain"), "twelve bytes");
    ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(at("fifo"), at("link-to-fifo")));
    // Reading this device never comes to an end, so waiting for the end of the file would not
    // finish.
    ASSERT_TRUE(QFile::link("/dev/zero", at("link-to-zero")));
    ASSERT_TRUE(QFile::link(at("loop-b"), at("loop-a")));
    ASSERT_TRUE(QFile::link(at("loop-a"), at("loop-b")));
    ASSERT_TRUE(QFile::link(at("plain"), at("link-to-plain")));
    {
        // Sparse: a huge size costs no disk.
        QFile huge(at("huge"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(qint64(8) * 1024 * 1024 * 1024));
    }

    struct Case
    {
        const char *name;
        QString path;
        qint64 cap;
        std::optional<Problem> problem; // none: read whole
        // Only the last row refuses links, and it uses the same link that an earlier row reads
        // whole.
        BoundedFile::Links links = BoundedFile::Links::Follow;
    };
    // The text is 12 bytes long, so a cap of 12 still reads it and a cap of 11 gives TooLarge: the
    // cap itself is allowed.
    const Case cases[] = {
        {"a regular file", at("plain"), 1024, std::nullopt},
        {"a file exactly at the cap", at("plain"), 12, std::nullopt},
        {"a link to a regular file", at("link-to-plain"), 1024, std::nullopt},
        {"a missing file", at("none"), 1024, Problem::Missing},
        {"a file one byte over the cap", at("plain"), 11, Problem::TooLarge},
        {"a huge file", at("huge"), 64 * 1024 * 1024, Problem::TooLarge},
        {"a FIFO, whose open would block", at("fifo"), 1024, Problem::NotARegularFile},
        {"a link to a FIFO", at("link-to-fifo"), 1024, Problem::NotARegularFile},
        {"a link to a device that never ends", at("link-to-zero"), 1024, Problem::NotARegularFile},
        {"a device", "/dev/null", 1024, Problem::NotARegularFile},
        {"a link loop", at("loop-a"), 1024, Problem::NotARegularFile},
        {"a directory", dir.path(), 1024, Problem::NotARegularFile},
        {"a link where links are refused",
         at("link-to-plain"),
         1024,
         Problem::NotARegularFile,
         BoundedFile::Links::Refuse},
    };
    // Has to be alive before the first read, since a FIFO without a writer would hold up a plain
    // open.
    const HangGuard guard;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedFile::Read read = BoundedFile::read(c.path, c.cap, c.links);
        EXPECT_EQ(problemOf(read), c.problem);
        if (!c.problem) {
            // The rows without a problem all lead to the same plain file, so one text fits them.
            // If the read had failed, std::get would throw and the test would fail.
            EXPECT_EQ(std::get<QByteArray>(read), "twelve bytes");
        }
    }
}

// The start of a file of any size, read with the same refusals: a FIFO or a
// device is never opened for reading.
TEST(BoundedFile, readStartTakesTheFirstBytesAndTellsTheWholeSize)
{
    const HangGuard guard;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    write(plain, "twelve bytes");
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Six bytes are "twelve", while fileSize stays 12: it tells the size of the file, not of the
    // part returned.
    const BoundedFile::StartRead head = BoundedFile::readStart(plain, 6);
    ASSERT_TRUE(std::holds_alternative<BoundedFile::Start>(head));
    EXPECT_EQ(std::get<BoundedFile::Start>(head).bytes, "twelve");
    EXPECT_EQ(std::get<BoundedFile::Start>(head).fileSize, 12);
    // Asking for more than there is gives the whole content and is no failure.
    const BoundedFile::StartRead whole = BoundedFile::readStart(plain, 100);
    ASSERT_TRUE(std::holds_alternative<BoundedFile::Start>(whole));
    EXPECT_EQ(std::get<BoundedFile::Start>(whole).bytes, "twelve bytes");

    // The device is named directly here, not through a link, and must be refused by its type just
    // like the FIFO.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        const BoundedFile::StartRead read = BoundedFile::readStart(path, 6);
        ASSERT_TRUE(std::holds_alternative<BoundedFile::Failure>(read));
        EXPECT_EQ(std::get<BoundedFile::Failure>(read).problem, Problem::NotARegularFile);
    }
    // A missing path has a problem of its own, so a caller can tell it from a file that was
    // refused.
    const BoundedFile::StartRead missing = BoundedFile::readStart(dir.filePath("none"), 6);
    ASSERT_TRUE(std::holds_alternative<BoundedFile::Failure>(missing));
    EXPECT_EQ(std::get<BoundedFile::Failure>(missing).problem, Problem::Missing);
}
