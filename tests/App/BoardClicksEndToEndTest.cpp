/*
 * Moves and clicks a real pointer over the staged application's board, then looks for the effects
 * outside the display: calls that reach a fake player, the timer in the stored settings, and the
 * log. The click positions are not asked of the application. The test works them out with the same
 * grid and widget layout code, from the screen's size and m_board, so the board SetUp stores and
 * the one kept here must stay the same.
 */
#include "Core/Boards/BoardDocument.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Timers/TimerRun.h"
#include "Core/Timers/TimerStore.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/Media/NowPlayingWidget.h"
#include "Faces/Widgets/Work/TimerWidget.h"
#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/ManualClock.h"
#include "Support/StagedApp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// Both the stored board and the click positions are built from these cells, so changing one moves
// the card and its click together.
const GridRect PlayingCell{0, 0, 4, 4};
const GridRect TimerCell{4, 0, 4, 4};

// The staged application showing a board of the now-playing widget and the
// timer, opened by the idle start, with a fake player on its bus.
class BoardClicks : public StagedApp
{
protected:
    void SetUp() override
    {
        // Only this board's widgets are replaced in the standard document. The changed copy goes
        // back by set() before json() is taken, and m_board keeps it for the geometry below.
        BoardDocument document = BoardDocument::standard();
        m_board = document.board(Face::Board1);
        m_board.widgets
            = {WidgetInstance{QUuid::createUuid(), WidgetKind::NowPlaying, PlayingCell, {}, {}, {}},
               WidgetInstance{QUuid::createUuid(), WidgetKind::Timers, TimerCell, {}, {}, {}}};
        document.set(m_board);
        const QJsonObject stored{{u"idleMinutes"_qs, 1},
                                 {u"welcomeSeen"_qs, true},
                                 {u"nightMode"_qs, u"off"_qs},
                                 {u"facesOn"_qs, QJsonArray{u"deck1"_qs}},
                                 {u"currentFace"_qs, u"deck1"_qs},
                                 {u"widgetBoards"_qs, *document.json()}};
        stage(QJsonDocument(stored).toJson());
    }

    // The application, xdotool and xwininfo all get this environment, so they work on the same
    // display.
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
        // Waits with the event loop turning, which waitForFinished would not do, so events for
        // objects in this process are still delivered meanwhile.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, WaitMs))
            process.kill();
    }

    void moveTo(const QPoint &at)
    {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }

    // A click where a user would make it: the pointer comes to the button,
    // which shows the controls, and presses there.
    void clickAt(const QPoint &at)
    {
        // Coming from 3 pixels off makes the second move a real one even if the pointer already
        // rests on the target.
        moveTo(at + QPoint(3, 3));
        moveTo(at);
        // Gives the controls time to appear before the press.
        QTest::qWait(400);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    QSize screenSize()
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("xwininfo"), {QStringLiteral("-root")});
        process.waitForFinished(WaitMs);
        const QString root = QString::fromUtf8(process.readAllStandardOutput());
        // A line such as "Width: 1920" gives 1920; output without a match gives 0.
        return {QRegularExpression(QStringLiteral("Width: (\\d+)")).match(root).captured(1).toInt(),
                QRegularExpression(QStringLiteral("Height: (\\d+)")).match(root).captured(1).toInt()};
    }

    // The board as the display lays it out on a screen of this size: the
    // picture reaches 8 past every edge.
    QRectF page(const QSize &screen) const
    {
        // A screen of 1920 by 1080 gives a page of 1936 by 1096 that starts at (-8, -8).
        return QRectF(QPointF(), QSizeF(screen)).adjusted(-8, -8, 8, 8);
    }
    QRectF frameOf(const GridRect &cell, const QSize &screen) const
    {
        const QRectF bounds = page(screen);
        // The grid is given only a size and so counts from the page's own corner; the shift by
        // (-8, -8) turns its frame into screen coordinates.
        return WidgetGrid::frame(cell, bounds.size(), WidgetBoardView::isSquare(m_board))
            .translated(bounds.topLeft());
    }
    qreal unit(const QSize &screen) const
    {
        // Both widgets must be laid out with this unit, taken from the same page as their frames,
        // or the buttons would be worked out at another scale.
        return WidgetBoardView::widgetUnit(page(screen).size(), WidgetBoardView::isSquare(m_board));
    }

    // Where the timer's start button shows with the controls, worked out
    // by the widget itself over a timer at rest.
    QPoint timerStart(const QSize &screen)
    {
        // An empty directory of its own keeps this store apart from the application's settings,
        // and the fixed clock makes the result independent of the time of day.
        QTemporaryDir dir;
        Defaults defaults(dir.path());
        ManualClock clock(QDateTime(QDate(2026, 12, 16), QTime(15, 0)));
        TimerStore store(defaults, clock);
        TimerWidget widget(store);
        Environment env;
        env.now = clock.now();
        env.widgetUnit = unit(screen);
        env.controlsVisible = true;
        const std::vector<AccessiblePart> buttons = widget.accessibleParts(frameOf(TimerCell,
                                                                                   screen),
                                                                           env);
        // The first part is taken as the start button, so this relies on the widget's order. No
        // parts give a null point, which the test checks before clicking.
        return buttons.empty() ? QPoint() : buttons.front().rect.center().toPoint();
    }

    // Whether the timer the application stored is running.
    bool timerRuns() const
    {
        // Opened anew on each call, so polling does not hold on to values from an earlier look. A
        // timer that is absent or cannot be decoded counts as not running, and the polling goes
        // on.
        const Defaults stored(m_configPath);
        const std::optional<QByteArray> data = stored.storedData(TimerRun::Key);
        const std::optional<TimerRun> run = data ? TimerRun::decoded(*data) : std::nullopt;
        return run && run->isRunning();
    }

    WidgetBoard m_board;
};

} // namespace

TEST_F(BoardClicks, theBoardsButtonsReachThePlayerAndTheTimerAndTheDisplayStaysOpen)
{
    if (!staged())
        return;
    FakeMprisPlayer player(m_bus->address(), QStringLiteral("boardplayer"));
    player.setPosition(5'000'000);
    player.play(QStringLiteral("Dil hai"), QStringLiteral("The Fakes"));

    const QSize screen = screenSize();
    // The layout depends on the track, so the title and artist repeat what the fake player was
    // given.
    NowPlayingInfo info;
    info.title = QStringLiteral("Dil hai");
    info.artist = QStringLiteral("The Fakes");
    info.duration = 200;
    const NowPlayingWidget::Layout poster = NowPlayingWidget::layout(frameOf(PlayingCell, screen),
                                                                     unit(screen),
                                                                     info);
    ASSERT_TRUE(poster.buttons) << "the poster is too low for its buttons";
    // The transport buttons are picked by position: index 1 is play and pause, index 2 is next.
    const QPoint playPause = poster.transport[1].center().toPoint();
    const QPoint next = poster.transport[2].center().toPoint();
    const QPoint start = timerStart(screen);
    ASSERT_FALSE(start.isNull()) << "the timer card shows no buttons";
    // The pointer rests between the cards while the display opens.
    moveTo(QPoint(screen.width() / 2, screen.height() - 40));

    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on deck1"))) << m_output.toStdString();
    // Once the display has stood a while, the pointer only shows the controls;
    // the player has long been found by then.
    QTest::qWait(11000);

    clickAt(next);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.calls().contains("Next"); }, 5000))
        << m_output.toStdString();

    clickAt(start);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRuns(); }, 5000));

    // A paused player's Play plays.
    player.setStatus(QStringLiteral("Paused"));
    // Time for the application to hear of the paused status before the click.
    QTest::qWait(1500);
    clickAt(playPause);
    EXPECT_TRUE(QTest::qWaitFor([&] { return player.calls().contains("PlayPause"); }, 5000));

    // Takes in what was logged since the last read; without it a display that closed during the
    // clicks would go unnoticed below.
    m_output += QString::fromUtf8(m_app.readAll());
    EXPECT_EQ(m_output.indexOf(QStringLiteral("display closed")), -1) << m_output.toStdString();
    EXPECT_EQ(m_app.state(), QProcess::Running);
}
