#include "App/QuitOnSignals.h"
#include "Support/StagedApp.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application, idle from the start, with a large settings store: a save takes a
// few hundred kilobytes. A face change from the keyboard is a save.
class Saving : public StagedApp
{
protected:
    void SetUp() override
    {
        const QByteArray filler(300 * 1024, 'n');
        // Settled: nothing is left to migrate.
        stage(R"({"idleMinutes": 1, "welcomeSeen": true, "breaksOn": true, )"
              R"("currentFace": "digitalClock", "widgetBoards": "{\"boards\":[{\"glass\":)"
              R"(\"clear\",\"id\":\"deck1\",\"tint\":\"theme\",\"widgets\":[]}],)"
              R"(\"schema\":1}", "note": ")"
              + filler + R"("})");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        return env;
    }

    // With the preloaded disk, which treats the store's temporary copies as variable says.
    QProcessEnvironment diskEnvironment(const QString &variable) const
    {
        QProcessEnvironment env = environment();
        env.insert(u"LD_PRELOAD"_qs, QStringLiteral(VELMARCH_SLOW_DISK));
        env.insert(variable, u"/defaults.json."_qs);
        return env;
    }

    QString settingsPath() const { return QDir(m_configPath).filePath(u"defaults.json"_qs); }

    // Every save puts a new file in place.
    ino_t inode() const
    {
        struct stat status;
        return ::stat(QFile::encodeName(settingsPath()).constData(), &status) == 0 ? status.st_ino
                                                                                   : 0;
    }

    QJsonObject settings() const
    {
        QFile file(settingsPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // The temporary copies that saves leave beside the store while they write it.
    QStringList copies() const
    {
        return QDir(m_configPath).entryList({u"defaults.json.??????"_qs}, QDir::Files | QDir::Hidden);
    }

    // Opens the display by idle and turns to the next face, which saves the store.
    void changeFace()
    {
        ASSERT_TRUE(appSays(u"display opened on digitalClock, by idle"_qs))
            << m_output.toStdString();
        QProcess key;
        key.setProcessEnvironment(environment());
        key.start(u"xdotool"_qs, {u"key"_qs, u"Right"_qs});
        key.waitForFinished(WaitMs);
    }
};

} // namespace

// The store stays as it is until something changes: its file is not even replaced.
TEST_F(Saving, aStartWithNothingToChangeWritesNothing)
{
    if (!staged())
        return;
    const ino_t before = inode();
    ASSERT_NE(before, 0u);
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    // A user at the keyboard through the first ticks of the breaks, which count screen time.
    const QDeadlineTimer ticks(7000);
    while (!ticks.hasExpired()) {
        QProcess move;
        move.setProcessEnvironment(environment());
        move.start(u"xdotool"_qs, {u"mousemove_relative"_qs, u"--"_qs, u"1"_qs, u"0"_qs});
        move.waitForFinished(WaitMs);
        QTest::qWait(250);
    }
    ASSERT_TRUE(appSays(u"break phase: counting"_qs)) << m_output.toStdString();
    EXPECT_EQ(inode(), before) << "the store was written";
}

// Past a file-size limit the save fails as on a full disk; the application goes on, and no
// temporary copy is left.
TEST_F(Saving, aFileSizeLimitFailsTheSaveWithoutEndingTheApplication)
{
    if (!staged())
        return;
    m_app.setChildProcessModifier([] {
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 64 * 1024;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_NO_FATAL_FAILURE(changeFace());
    // The save comes before the face says it changed.
    ASSERT_TRUE(appSays(u"display face analogClock"_qs)) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(u"settings not saved"_qs)) << m_output.toStdString();
    EXPECT_FALSE(m_app.waitForFinished(500)) << "the application ended: " << m_app.exitStatus();
    EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();

    m_app.terminate();
    ASSERT_TRUE(m_app.waitForFinished(WaitMs));
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(settings().value(u"currentFace").toString(), u"digitalClock"_qs)
        << "the last good store stays";
}

// A save held up on a disk that makes no progress is all a quit cuts short: the application
// ends with a failing status and names the save it dropped; the save is left whole (the store
// keeps its last good contents), and the next start clears its copy.
TEST_F(Saving, aQuitCutsShortASaveHeldUpOnTheDisk)
{
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(diskEnvironment(u"VELMARCH_SLOW_DISK_PATH"_qs), WaitMs));
    ASSERT_NO_FATAL_FAILURE(changeFace());
    const QDeadlineTimer writing(WaitMs);
    while (copies().isEmpty() && !writing.hasExpired())
        QTest::qWait(50);
    ASSERT_EQ(copies().size(), 1) << "the save is under way";

    m_app.terminate();
    // The disk holds the save for a minute; a quit must not wait for it. Generous: this
    // bounds a wait, it does not time one.
    ASSERT_TRUE(m_app.waitForFinished(WaitMs)) << m_output.toStdString();
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(m_app.exitCode(), 0);
    EXPECT_TRUE(m_output.contains(u"the quit was cut short"_qs)) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(u"dropped: writing "_qs + settingsPath()))
        << m_output.toStdString();
    EXPECT_EQ(settings().value(u"currentFace").toString(), u"digitalClock"_qs)
        << "abandoned whole, the store keeps its last good contents";

    // A copy another writer still holds is left alone; the abandoned one goes.
    const QString held = settingsPath() + u".Held01"_qs;
    QFile heldFile(held);
    ASSERT_TRUE(heldFile.open(QIODevice::WriteOnly));
    ASSERT_EQ(::flock(heldFile.handle(), LOCK_EX), 0);
    m_output.clear();
    m_read = 0;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    EXPECT_TRUE(appSays(u"removed 1 temporary copies"_qs)) << m_output.toStdString();
    EXPECT_EQ(copies(), QStringList{u"defaults.json.Held01"_qs});
}

// A quit whose last save fails on a full disk ends with a failing status, as one cut short
// does, and names what it could not save; the store keeps its last good contents.
TEST_F(Saving, aQuitWhoseSaveFailsOnAFullDiskEndsWithAFailingStatus)
{
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(diskEnvironment(u"VELMARCH_FULL_DISK_PATH"_qs), WaitMs));
    // Counting, the breaks have statistics to save at quit.
    ASSERT_TRUE(appSays(u"break phase: counting"_qs)) << m_output.toStdString();

    m_app.terminate();
    ASSERT_TRUE(m_app.waitForFinished(WaitMs)) << m_output.toStdString();
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_app.exitCode(), QuitOnSignals::CutShort) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(u"No space left on device"_qs)) << m_output.toStdString();
    EXPECT_TRUE(m_output.contains(u"not saved: the settings in "_qs + settingsPath()))
        << m_output.toStdString();
    EXPECT_FALSE(settings().contains(u"breakStats"_qs));
    EXPECT_EQ(settings().value(u"currentFace").toString(), u"digitalClock"_qs)
        << "the last good store stays";
    EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();
}

namespace {

// Saves that take seconds, as a large store takes on a busy machine: they go on all the
// while, a few kilobytes at a time.
class SlowSaving : public Saving
{
protected:
    QProcessEnvironment slowEnvironment() const
    {
        return diskEnvironment(u"VELMARCH_SLOW_WRITE_PATH"_qs);
    }

    // SIGTERM, as at logout, and the end of the quit however long it takes.
    void quitAndWait()
    {
        m_app.terminate();
        ASSERT_TRUE(m_app.waitForFinished(120000)) << m_output.toStdString();
        m_output += QString::fromUtf8(m_app.readAll());
        EXPECT_EQ(m_app.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(m_app.exitCode(), 0) << m_output.toStdString();
        EXPECT_FALSE(m_output.contains(u"cut short"_qs)) << m_output.toStdString();
    }
};

} // namespace

// A change whose save is under way when the quit comes is saved all the same.
TEST_F(SlowSaving, aQuitLetsASaveUnderWayFinish)
{
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(slowEnvironment(), WaitMs));
    ASSERT_NO_FATAL_FAILURE(changeFace());
    const QDeadlineTimer writing(WaitMs);
    while (copies().isEmpty() && !writing.hasExpired())
        QTest::qWait(20);
    ASSERT_EQ(copies().size(), 1) << "the save is under way";

    ASSERT_NO_FATAL_FAILURE(quitAndWait());
    EXPECT_EQ(settings().value(u"currentFace").toString(), u"analogClock"_qs);
    EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();
}

// A theme pack import the application answered as accepted is applied and saved, even when
// the quit comes right after the answer and the save takes seconds.
TEST_F(SlowSaving, aQuitRightAfterAnAcceptedImportAppliesIt)
{
    if (!staged())
        return;
    if (QStandardPaths::findExecutable(u"dbus-send"_qs).isEmpty())
        GTEST_SKIP() << "dbus-send is not installed: nothing to send the import with";
    const QString pack = m_home.filePath(u"forest.velmarch"_qs);
    QFile packFile(pack);
    ASSERT_TRUE(packFile.open(QIODevice::WriteOnly));
    packFile.write(R"({"schema": 1, "theme": "forest"})");
    packFile.close();
    ASSERT_NO_FATAL_FAILURE(launch(slowEnvironment(), WaitMs));

    // Asked until the running application answers: before it listens, the call fails.
    const QDeadlineTimer listening(WaitMs);
    bool accepted = false;
    while (!accepted && !listening.hasExpired()) {
        QProcess call;
        call.setProcessEnvironment(environment());
        call.start(u"dbus-send"_qs,
                   {u"--session"_qs,
                    u"--print-reply"_qs,
                    u"--dest=com.velmarch.Velmarch"_qs,
                    u"/com/velmarch/Velmarch"_qs,
                    u"com.velmarch.importPack"_qs,
                    u"string:"_qs + pack});
        ASSERT_TRUE(call.waitForFinished(WaitMs));
        accepted = call.exitStatus() == QProcess::NormalExit && call.exitCode() == 0;
        if (!accepted)
            QTest::qWait(100);
    }
    ASSERT_TRUE(accepted) << "the import was not accepted";

    ASSERT_NO_FATAL_FAILURE(quitAndWait());
    EXPECT_EQ(settings().value(u"theme").toString(), u"forest"_qs);
}

// A test host leaves the store as it found it: with none, it makes none, also at quit.
TEST_F(Saving, aTestHostWritesNothing)
{
    if (!staged())
        return;
    ASSERT_TRUE(QFile::remove(settingsPath()));
    QProcessEnvironment host = environment();
    host.insert(u"VELMARCH_TEST_HOST"_qs, u"1"_qs);
    ASSERT_NO_FATAL_FAILURE(launch(host, WaitMs));
    // Launched, and the display up by idle: the faces read and write their settings.
    ASSERT_TRUE(appSays(u"display opened on"_qs)) << m_output.toStdString();

    m_app.terminate();
    ASSERT_TRUE(m_app.waitForFinished(WaitMs)) << m_output.toStdString();
    EXPECT_EQ(m_app.exitCode(), 0);
    EXPECT_FALSE(QFile::exists(settingsPath())) << "the store was written";
    EXPECT_TRUE(copies().isEmpty()) << copies().join(u' ').toStdString();
}
