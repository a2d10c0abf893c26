/*
 * Checks that clicks on a board reach the right widget and do what its button says. The helper
 * board holds a timer, a now-playing poster and a mini player over a fake source that records the
 * commands sent to it. Tests find buttons through the accessible parts, as a screen reader would,
 * and tap their centres, so what is read out and what can be clicked are checked together. The
 * player must be set with play() before its buttons are looked up.
 */
#include "Core/Boards/WidgetKind.h"
#include "Core/Jobs/JobStore.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Core/Timers/TimerStore.h"
#include "Faces/Boards/BoardFace.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/Environment.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QDateTime Moment(QDate(2026, 12, 16), QTime(15, 0));
// With 12 columns and 8 rows this gives roughly 100 by 100 for a cell, margins aside.
const QRectF Bounds(0, 0, 1200, 800);

// A board of a timer, the now-playing widget and the mini player, tall
// enough for their buttons, over a player the test drives.
struct Board
{
    // Members are declared in the order they depend on each other: the settings need the folder,
    // the music model needs the source, and the view uses all of them, so it comes late and is
    // destroyed before them.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    ManualClock clock{Moment};
    JobStore jobs;
    FakeNowPlayingSource source;
    NowPlayingModel music{source};
    std::unique_ptr<TimerStore> timers;
    std::unique_ptr<WidgetBoardView> view;
    QHash<WidgetKind, QUuid> ids;

    Board()
    {
        registerAll(defaults);
        timers = std::make_unique<TimerStore>(defaults, clock);
        FaceView::Context context{jobs, true, {}};
        context.timers = timers.get();
        context.defaults = &defaults;
        context.nowPlaying = &music;
        view = std::make_unique<WidgetBoardView>(context, defaults);
        WidgetBoard board;
        board.id = storedName(Face::Board1);
        // Three cards of 4 by 4 side by side fill the upper half of the grid and leave the lower
        // half empty for clicks that hit nothing.
        const std::pair<WidgetKind, GridRect> placed[] = {
            {WidgetKind::Timers, {0, 0, 4, 4}},
            {WidgetKind::NowPlaying, {4, 0, 4, 4}},
            {WidgetKind::MiniPlayer, {8, 0, 4, 4}},
        };
        for (const auto &[kind, rect] : placed) {
            const QUuid id = QUuid::createUuid();
            ids.insert(kind, id);
            board.widgets.append(
                WidgetInstance{id, kind, rect, std::nullopt, std::nullopt, std::nullopt});
        }
        view->setBoard(board);
    }

    // Time comes from the manual clock, so advancing it shows in the next lookup or tap. Passing
    // false hides the controls.
    Environment environment(bool controls = true) const
    {
        Environment env;
        env.now = clock.now();
        env.isCurrentFace = true;
        env.controlsVisible = controls;
        return env;
    }

    // A painted board follows the player; then it plays, or holds paused.
    void play(bool playing)
    {
        // Painting is what makes the board start following the player. Until then the source has
        // no report callback to call.
        render(Bounds.size().toSize(), *view, environment());
        NowPlayingInfo info;
        info.title = QStringLiteral("Dil hai");
        info.artist = QStringLiteral("The Fakes");
        info.playing = playing;
        // A track of 200 seconds that stood at 20 at the fixed moment.
        info.duration = 200;
        info.elapsed = 20;
        info.elapsedAt = double(Moment.toSecsSinceEpoch());
        // A fatal failure leaves just this helper, not the test, so callers wrap play() in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(source.report) << "the board never asked for the player";
        source.report(NowPlayingState::playing(info));
    }

    // The card of a kind, as a screen reader finds it.
    AccessiblePart card(WidgetKind kind, bool controls = true) const
    {
        for (const AccessiblePart &part : view->accessibleParts(Bounds, environment(controls)))
            if (part.name == title(kind))
                return part;
        // An empty part has no buttons either, so button() then gives an empty rectangle instead
        // of failing.
        return {};
    }
    // A button of a card; empty when the card shows none of that name.
    QRectF button(WidgetKind kind, const QString &name, bool controls = true) const
    {
        for (const AccessiblePart &part : card(kind, controls).parts)
            if (part.role == AccessibleRole::Button && part.name == name)
                return part.rect;
        return {};
    }
    // True means a widget took the click; false leaves it to whoever shows the board.
    bool tap(const QPointF &at, bool controls = true)
    {
        return view->tap(at, Bounds, environment(controls));
    }
};

} // namespace

TEST(BoardTap, theWidgetUnderTheClickTakesItAndTheButtonsDoWhatTheySay)
{
    Board board;
    // Paused, so that the main button of both music cards is named Play.
    ASSERT_NO_FATAL_FAILURE(board.play(false));

    struct Case
    {
        const char *name;
        WidgetKind kind;
        QString button;
        NowPlayingCommand sent;
    };
    const Case cases[] = {
        {"the paused poster's Play",
         WidgetKind::NowPlaying,
         "Play",
         NowPlayingCommand::TogglePlayPause},
        {"the poster's Next", WidgetKind::NowPlaying, "Next", NowPlayingCommand::Next},
        {"the poster's Previous", WidgetKind::NowPlaying, "Previous", NowPlayingCommand::Previous},
        {"the paused mini player's Play",
         WidgetKind::MiniPlayer,
         "Play",
         NowPlayingCommand::TogglePlayPause},
        {"the mini player's Next", WidgetKind::MiniPlayer, "Next", NowPlayingCommand::Next},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QRectF button = board.button(c.kind, c.button);
        // An empty rectangle would have its centre at the origin, and the tap would test the wrong
        // place.
        ASSERT_FALSE(button.isEmpty());
        EXPECT_TRUE(board.card(c.kind).rect.contains(button));
        // Cleared before each tap, so the comparison below proves that exactly one command was
        // sent. The fake reports no new state in between, so the player still counts as paused and
        // Play keeps its name.
        board.source.sent.clear();
        EXPECT_TRUE(board.tap(button.center()));
        EXPECT_EQ(board.source.sent, std::vector<NowPlayingCommand>{c.sent});
    }

    // Start, then the same button pauses, and reset returns the timer to rest.
    const QRectF start = board.button(WidgetKind::Timers, "Start");
    ASSERT_FALSE(start.isEmpty());
    EXPECT_TRUE(board.tap(start.center()));
    EXPECT_TRUE(board.timers->run().isRunning());
    // The button changes its name but not its place, which is why the same point can be tapped
    // again to pause.
    EXPECT_EQ(board.button(WidgetKind::Timers, "Pause"), start);
    // Lets some time run, so that the timer is paused partway and the reset has something to undo.
    board.clock.advance(5000);
    EXPECT_TRUE(board.tap(start.center()));
    EXPECT_TRUE(board.timers->run().isPaused());
    const QRectF reset = board.button(WidgetKind::Timers, "Reset");
    ASSERT_FALSE(reset.isEmpty());
    EXPECT_TRUE(board.tap(reset.center()));
    EXPECT_TRUE(board.timers->run().isReset());
}

// A tap that hits no visible button must be refused and have no effect on either the player or the
// timer.
TEST(BoardTap, clicksBesideTheButtonsAreLeftToTheDisplay)
{
    Board board;
    ASSERT_NO_FATAL_FAILURE(board.play(true));
    const QRectF timer = board.card(WidgetKind::Timers).rect;
    const QRectF start = board.button(WidgetKind::Timers, "Start");
    // Makes sure the last case really aims at the button. With an empty rectangle it would pass
    // for the wrong reason.
    ASSERT_FALSE(start.isEmpty());

    struct Case
    {
        const char *name;
        QPointF at;
        bool controls;
    };
    const Case cases[] = {
        {"the top of a card", timer.topLeft() + QPointF(10, 10), true},
        {"below every card", QPointF(600, 780), true},
        {"the timer's Start while the controls hide", start.center(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        board.source.sent.clear();
        // The return value is not enough, so the commands and the timer are checked too: a widget
        // could act and still report the click as not taken.
        EXPECT_FALSE(board.tap(c.at, c.controls));
        EXPECT_TRUE(board.source.sent.empty());
        EXPECT_FALSE(board.timers->run().isRunning());
    }
    // Hidden buttons are not read either; the playing poster offers Pause.
    EXPECT_TRUE(board.button(WidgetKind::Timers, "Start", false).isEmpty());
    // The name follows the state: a playing poster offers Pause where the paused one offers Play.
    EXPECT_FALSE(board.button(WidgetKind::NowPlaying, "Pause").isEmpty());
    EXPECT_EQ(board.card(WidgetKind::NowPlaying).description, QStringLiteral("Dil hai, The Fakes"));
}

// Goes through BoardFace instead of the view, to show that the face passes on the point, the
// bounds and the environment.
TEST(BoardTap, theBoardFaceHandsItsClicksToItsBoard)
{
    Board board;
    ASSERT_NO_FATAL_FAILURE(board.play(true));
    FaceView::Context context{board.jobs, true, {}};
    context.timers = board.timers.get();
    context.defaults = &board.defaults;
    BoardFace face(Face::Board1, context, board.defaults);
    // Given the same board as the helper's view, so a button found there lies at the same place on
    // this face.
    face.view().setBoard(board.view->board());
    const QRectF start = board.button(WidgetKind::Timers, "Start");
    EXPECT_TRUE(face.tap(start.center(), Bounds, board.environment()));
    // Both share one timer store, so the effect of a tap on the face can be read from the helper.
    EXPECT_TRUE(board.timers->run().isRunning());
}
