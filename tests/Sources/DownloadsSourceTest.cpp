/*
 * Checks how unfinished downloads in a folder become jobs, and how access to the folder is tested
 * and stored. The first test fills a temporary folder with files of chosen sizes and ages, then
 * reads it against a fixed moment, so the result does not depend on how long the setup took.
 */
#include "Sources/DownloadsSource.h"

#include "Core/Settings/Defaults.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/time.h>

// The flush comes before the time is set, because data written afterwards would move the
// modification time to the present again.
static void write(const QString &path, qint64 bytes, const QDateTime &modified)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
    file.flush();
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

TEST(DownloadsSource, partialFilesAreJobs)
{
    // The sizes below are formatted with the default locale, and another one could write 1,5 kB.
    QLocale::setDefault(QLocale::c());
    QTemporaryDir folder;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDir dir(folder.path());
    write(dir.filePath("report.pdf.crdownload"), 1200, now.addSecs(-60));
    write(dir.filePath("movie.mkv.PART"), 2'500'000, now.addSecs(-5));
    write(dir.filePath(".hidden.part"), 10, now);
    write(dir.filePath("notes.txt"), 10, now);
    // Ten minutes without a change counts as stalled, while the report's one minute does not.
    write(dir.filePath("stalled.iso.part"), 10, now.addSecs(-600));
    // A download can be a folder too. Its files add up to 1000 + 500 = 1500 bytes, shown as 1.5
    // kB, so the link adds nothing. File b, changed 30 seconds ago, is recent although a is old.
    dir.mkdir("bundle.download");
    write(dir.filePath("bundle.download/a"), 1000, now.addSecs(-3000));
    write(dir.filePath("bundle.download/b"), 500, now.addSecs(-30));
    QFile::link(dir.filePath("notes.txt"), dir.filePath("bundle.download/link"));
    dir.mkdir("old.download");
    write(dir.filePath("old.download/a"), 1000, now.addSecs(-3000));
    // Creating a file inside has just renewed the folder's own time, so that is set back as well;
    // otherwise the folder would look recently changed.
    const timeval old[2] = {{now.toSecsSinceEpoch() - 3000, 0}, {now.toSecsSinceEpoch() - 3000, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(dir.filePath("old.download")).constData(), old), 0);

    const DownloadsSource::Reading reading = DownloadsSource::read(folder.path(), now);
    QStringList ids, titles, details;
    for (const Job &job : reading.jobs) {
        ids.append(job.id);
        titles.append(job.title);
        details.append(job.detail.value_or("-"));
        EXPECT_EQ(job.state, Job::State::Running);
        EXPECT_EQ(job.started, now);
        EXPECT_FALSE(job.progress);
    }
    EXPECT_EQ(ids,
              (QStringList{"download:bundle.download",
                           "download:movie.mkv.PART",
                           "download:report.pdf.crdownload"}));
    // The partial suffix is removed whatever its case, and the real extension stays.
    EXPECT_EQ(titles, (QStringList{"bundle", "movie.mkv", "report.pdf"}));
    EXPECT_EQ(details, (QStringList{"1.5 kB", "2.5 MB", "1.2 kB"}));
    // The names cover everything at the top level, including hidden, finished and stalled entries
    // that give no job.
    EXPECT_EQ(reading.names,
              (QSet<QString>{".hidden.part",
                             "bundle.download",
                             "movie.mkv.PART",
                             "notes.txt",
                             "old.download",
                             "report.pdf.crdownload",
                             "stalled.iso.part"}));

    const DownloadsSource::Reading missing = DownloadsSource::read(dir.filePath("nope"), now);
    EXPECT_TRUE(missing.jobs.isEmpty());
    EXPECT_TRUE(missing.names.isEmpty());
    QLocale::setDefault(QLocale::system());
}

TEST(DownloadsSource, accessIsAListingTestThatIsStored)
{
    QTemporaryDir config;
    QTemporaryDir folder;
    Defaults defaults(config.path());
    EXPECT_TRUE(DownloadsSource::requestAccess(defaults, folder.path()));
    EXPECT_EQ(defaults.storedBool("downloadsAllowed"), true);
    // The refusal must overwrite the stored true, not merely return false.
    EXPECT_FALSE(DownloadsSource::requestAccess(defaults, folder.filePath("missing")));
    EXPECT_EQ(defaults.storedBool("downloadsAllowed"), false);
    EXPECT_EQ(DownloadsSource::byteCount(1'234'567'890),
              QLocale().formattedDataSize(1'234'567'890, 1, QLocale::DataSizeSIFormat));
}
