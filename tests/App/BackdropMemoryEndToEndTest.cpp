#include "Support/ResidentMemory.h"
#include "Support/StagedApp.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <gtest/gtest.h>

#include <iostream>

namespace {

constexpr int WaitMs = 30000;
// What a showing may leave behind: the code of the libraries it loaded
// (about 18 MB) and threads that end a little later.
constexpr qint64 KeptMegabytes = 40;
// A full-HD video on screen takes far more than this.
constexpr qint64 ShowingMegabytes = 40;

// The staged application showing its desk display by itself, its backdrop
// chosen as the Appearance page chooses it: by the stored settings.
class BackdropMemory : public StagedApp
{
protected:
    void SetUp() override { stage(QJsonDocument(settings(QStringLiteral("none"))).toJson()); }

    static QJsonObject settings(const QString &backdrop)
    {
        return {{"idleMinutes", 1},
                {"welcomeSeen", true},
                {"nightMode", "off"},
                {"currentFace", "digitalClock"},
                {"backdrop", backdrop},
                {"backdropFile", VELMARCH_TEST_DATA "/backdrops/clip-1080p.webm"}};
    }

    void choose(const QString &backdrop)
    {
        QFile file(QDir(m_configPath).filePath(QStringLiteral("defaults.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(settings(backdrop)).toJson());
    }

    // The application's resident memory now, in megabytes.
    qint64 resident() const { return residentMegabytes(QString::number(m_app.processId())); }
};

} // namespace

// A video backdrop turned off gives back what its first showing took: the
// decoder, its threads and frames, and no graphics driver stays loaded for
// converting them.
TEST_F(BackdropMemory, aVideoTurnedOffGivesBackWhatItsFirstShowingTook)
{
    if (!staged())
        return;
    QProcessEnvironment env = stagedEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
    env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
    ASSERT_NO_FATAL_FAILURE(launch(env, WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on digitalClock")))
        << m_output.toStdString();
    // The clock's first seconds settle its own caches.
    QTest::qWait(3000);
    const qint64 before = resident();
    ASSERT_GT(before, 0);

    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("video")));
        qint64 on = 0;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                on = std::max(on, resident());
                return on >= before + ShowingMegabytes;
            },
            WaitMs))
            << "the video never showed: " << on << " MB from " << before << " MB";
        // A few seconds of frames.
        QTest::qWait(3000);
        on = std::max(on, resident());

        ASSERT_NO_FATAL_FAILURE(choose(QStringLiteral("none")));
        qint64 off = resident();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                off = std::min(off, resident());
                return off <= before + KeptMegabytes;
            },
            WaitMs))
            << off << " MB after it was turned off, " << before << " MB before, " << on << " MB on";
        std::cout << "video backdrop " << showing << ": " << before << " MB before, " << on
                  << " MB on, " << off << " MB off\n";
    }
}
