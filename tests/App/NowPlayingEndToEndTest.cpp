#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/StagedApp.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application on the test X server and a private bus that a
// fake media player shares with it.
class NowPlayingDisplay : public StagedApp
{
protected:
    void SetUp() override
    {
        stage(
            R"({"idleMinutes": 1, "welcomeSeen": true, "facesOn": ["digitalClock", "nowPlaying"], "currentFace": "nowPlaying"})");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = stagedEnvironment();
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmarch.*.debug=true"));
        env.insert(QStringLiteral("VELMARCH_IDLE_SECONDS_FOR_TESTS"), QStringLiteral("1"));
        return env;
    }

    void xdotool(const QStringList &arguments)
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("xdotool"), arguments);
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, WaitMs))
            process.kill();
    }

    // A song playing on the fake player, and where its play/pause button
    // shows on the test display.
    QPoint play(FakeMprisPlayer &player)
    {
        player.setPosition(5'000'000);
        player.play(QStringLiteral("Song \"of\" Tests"), QStringLiteral("The Fakes"));
        NowPlayingInfo info;
        info.title = QStringLiteral("Song \"of\" Tests");
        info.artist = QStringLiteral("The Fakes");
        info.album = QStringLiteral("Album");
        info.duration = 200;
        info.elapsed = 5;
        info.elapsedAt = 0;
        // The display draws a little past every edge.
        const QRectF page = QRectF(QPointF(), QSizeF(screenSize(environment())))
                                .adjusted(-8, -8, 8, 8);
        return NowPlayingFace::layout(page, 1.0, info).buttons[1].center().toPoint();
    }

    void launchUntilItPlays()
    {
        ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
        ASSERT_TRUE(appSays(QStringLiteral("display opened on nowPlaying")))
            << m_output.toStdString();
        ASSERT_TRUE(appSays(QStringLiteral(R"(now playing shows "Song \"of\" Tests" by "The Fakes")")))
            << m_output.toStdString();
    }
};

} // namespace

TEST_F(NowPlayingDisplay, showsWhatPlaysAndItsPlayPauseReachesThePlayer)
{
    FakeMprisPlayer player(m_bus->address(), QStringLiteral("e2eplayer"));
    // The pointer rests on play/pause when the display opens.
    const QPoint button = play(player);
    movePointer(environment(), button);
    ASSERT_NO_FATAL_FAILURE(launchUntilItPlays());

    // Once the display has stood a while, the pointer only shows the controls.
    QTest::qWait(11000);
    movePointer(environment(), button + QPoint(2, 0));
    QTest::qWait(500);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    const bool reached = QTest::qWaitFor([&] { return player.calls().contains("PlayPause"); }, 5000);
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_TRUE(reached) << m_output.toStdString();
}

// Until the pointer moves the transport buttons are hidden: a click on
// play/pause then ends the display and tells the player nothing.
TEST_F(NowPlayingDisplay, aClickInPlaceOverTheHiddenPlayPauseEndsTheDisplayAndSendsNothing)
{
    FakeMprisPlayer player(m_bus->address(), QStringLiteral("e2eplayer"));
    movePointer(environment(), play(player));
    ASSERT_NO_FATAL_FAILURE(launchUntilItPlays());

    clickInPlaceOnTheDisplay(environment());
    EXPECT_TRUE(appSays(QStringLiteral("display closed"))) << m_output.toStdString();
    // The player's calls arrive while the test's event loop runs.
    QTest::qWait(500);
    EXPECT_TRUE(player.calls().isEmpty()) << player.calls().join(u' ').toStdString();
}
