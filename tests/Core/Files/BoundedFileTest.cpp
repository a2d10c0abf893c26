#include "Core/Files/BoundedFile.h"

#include "Support/HangGuard.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using Problem = BoundedFile::Problem;

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
        BoundedFile::Links links = BoundedFile::Links::Follow;
    };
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
    const HangGuard guard;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BoundedFile::Read read = BoundedFile::read(c.path, c.cap, c.links);
        EXPECT_EQ(problemOf(read), c.problem);
        if (!c.problem) {
            EXPECT_EQ(std::get<QByteArray>(read), "twelve bytes");
        }
    }
}
