/*
 * Checks what a screen reader finds in the display and what its presses do. The interfaces are
 * walked from the display down to the face, its cards and their buttons, and an action is then
 * checked on the face store, the player or the timers. Names follow what was painted, so tests
 * grab the widget after moving the clock. Name changes are watched through a process-wide hook
 * that its test has to set and clear.
 */
#include "UI/Display/FaceContainerAccessible.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Timers/TimerStore.h"
#include "Faces/Kit/NameNotice.h"
#include "Faces/Kit/PartsAccessible.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "UI/Display/DisplayRig.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Display/FaceMaker.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The word clock and a board of the now-playing widget and the timer, on a
// display of 1000 × 600 placed away from the screen's corner, with a
// player the test drives.
struct AccessibleDisplay : DisplayRig
{
    // The order of these members matters: the model keeps a reference to the source, and the
    // host's pages use the model and the timers. Members are destroyed in reverse, so the host
    // goes first and the source last.
    FakeNowPlayingSource source;
    NowPlayingModel music{source};
    std::unique_ptr<TimerStore> timers;
    std::unique_ptr<FaceContainerView> host;

    AccessibleDisplay()
        : DisplayRig({"digitalClock", "deck1"}, "digitalClock")
    {
        // The look and the board are stored before the host is made, so the first pages it builds
        // already find them.
        defaults.setString(SettingKey::style(Face::DigitalClock), "word");
        BoardDocument document = BoardDocument::standard();
        WidgetBoard board = document.board(Face::Board1);
        board.widgets
            = {WidgetInstance{QUuid::createUuid(), WidgetKind::NowPlaying, {0, 0, 4, 4}, {}, {}, {}},
               WidgetInstance{QUuid::createUuid(), WidgetKind::Timers, {4, 0, 4, 4}, {}, {}, {}}};
        document.set(board);
        defaults.setString(SettingKey::widgetBoards, *document.json());
        timers = std::make_unique<TimerStore>(defaults, clock);
        clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 10)));
        // The maker lambda captures this rig and reads the timers when a page is built, so the
        // timers have to exist before the host and the rig has to stay where it is.
        host = std::make_unique<FaceContainerView>(
            *faces,
            [this](Face face) {
                FacePageContext context{jobs, defaults, clock};
                context.nowPlaying = &music;
                context.timers = timers.get();
                return makeFace(face, context);
            },
            &foley,
            clock,
            motion);
        Environment env;
        env.isCurrentFace = true;
        host->setEnvironment(env);
        // An origin other than (0, 0) tells screen coordinates from widget coordinates: the
        // widget's point (500, 300) is (620, 380) on the screen. A rectangle handed out without
        // mapping would fail the checks below.
        host->setGeometry(120, 80, 1000, 600);
        host->show();
        QCoreApplication::processEvents();
    }

    QAccessibleInterface *display() const
    {
        return QAccessible::queryAccessibleInterface(host.get());
    }
    // A paused song, once the board on screen follows the player.
    void pausedSong()
    {
        // Painting the board is what makes it ask for the player, and that request fills in the
        // source's report callback. Without the grab there would be nothing to call.
        host->grab();
        ASSERT_TRUE(source.report) << "the board never asked for the player";
        NowPlayingInfo info;
        info.title = QStringLiteral("Dil hai");
        info.artist = QStringLiteral("The Fakes");
        info.duration = 200;
        info.elapsed = 20;
        // The elapsed time is stamped with the rig's clock, so the song stands at 20 of its 200
        // seconds now.
        info.elapsedAt = double(clock.now().toSecsSinceEpoch());
        source.report(NowPlayingState::playing(info));
    }
};

// The first element below `under`, depth first, with this name and role.
QAccessibleInterface *find(QAccessibleInterface *under, const QString &name, QAccessible::Role role)
{
    for (int i = 0; i < under->childCount(); ++i) {
        QAccessibleInterface *child = under->child(i);
        if (!child)
            continue;
        if (child->text(QAccessible::Name) == name && child->role() == role)
            return child;
        if (QAccessibleInterface *found = find(child, name, role))
            return found;
    }
    return nullptr;
}

// The hook is a free function without captures, so what it hears goes into this file-level list.
// The pointers are not owned and are used while the rig that made them is alive; the test clears
// the list before it starts.
QList<QAccessibleInterface *> s_told;

void recordTold(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::NameChanged)
        s_told.append(event->accessibleInterface());
}

} // namespace

TEST(FaceContainerAccessible, readersHearTheFaceTheCardsAndPressTheButtons)
{
    AccessibleDisplay rig;
    QAccessibleInterface *display = rig.display();
    ASSERT_NE(display, nullptr);

    // GIVEN the word clock on screen: it is read as its sentence, where it shows.
    QAccessibleInterface *face = display->child(0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("It Is Ten Minutes Past Three"));
    EXPECT_EQ(face->role(), QAccessible::Graphic);
    EXPECT_TRUE(face->rect().contains(rig.host->mapToGlobal(QPoint(500, 300))));
    // The hit test takes screen coordinates, so the middle of the widget is mapped first. It has
    // to give the same interface as child 0, not a second one for the same face.
    EXPECT_EQ(display->childAt(rig.host->mapToGlobal(QPoint(500, 300)).x(),
                               rig.host->mapToGlobal(QPoint(500, 300)).y()),
              face);
    // The controls are read while hidden too, as hidden buttons.
    QAccessibleInterface *next = find(display, QStringLiteral("Next face"), QAccessible::Button);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->state().invisible);
    EXPECT_EQ(next->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});

    // WHEN the controls show, THEN they are shown buttons; pressing "Next face"
    // moves to the board, quietly, and without closing the display.
    rig.host->setControlsVisible(true);
    QSignalSpy taps(rig.host.get(), &FaceContainerView::tapped);
    EXPECT_EQ(find(display, QStringLiteral("Previous face"), QAccessible::Button), nullptr)
        << "the first face has none before it";
    // The button is looked up again because showing the controls may change the elements below the
    // display.
    next = find(display, QStringLiteral("Next face"), QAccessible::Button);
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->state().invisible);
    ASSERT_NE(next->actionInterface(), nullptr);
    EXPECT_EQ(next->parent(), display);
    EXPECT_TRUE(QRect(rig.host->mapToGlobal(QPoint()), rig.host->size()).contains(next->rect()));
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.faces->currentFace(), Face::Board1);
    EXPECT_TRUE(rig.silent());

    // The board's cards hold their buttons; the paused player's Play plays.
    ASSERT_NO_FATAL_FAILURE(rig.pausedSong());
    face = display->child(0);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->text(QAccessible::Name), QStringLiteral("Widgets"));
    QAccessibleInterface *card = find(face, QStringLiteral("Now Playing"), QAccessible::Grouping);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->text(QAccessible::Description), QStringLiteral("Dil hai, The Fakes"));
    EXPECT_NE(find(face, QStringLiteral("Timers"), QAccessible::Grouping), nullptr);
    QAccessibleInterface *play = find(card, QStringLiteral("Play"), QAccessible::Button);
    ASSERT_NE(play, nullptr);
    // The button belongs to its card rather than to the face or the display, so a reader moving
    // through the card meets it there, and its rectangle has to lie inside the card's.
    EXPECT_EQ(play->parent(), card);
    EXPECT_TRUE(card->rect().contains(play->rect()));
    EXPECT_EQ(play->actionInterface()->actionNames(),
              QStringList{QAccessibleActionInterface::pressAction()});
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.source.sent, std::vector<NowPlayingCommand>{NowPlayingCommand::TogglePlayPause});

    QAccessibleInterface *start = find(face, QStringLiteral("Start"), QAccessible::Button);
    ASSERT_NE(start, nullptr);
    start->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(rig.timers->run().isRunning());
    EXPECT_EQ(taps.count(), 0) << "a press never closes the display";
}

TEST(FaceContainerAccessible, aReaderPressesTheControlsWhileTheyAreHidden)
{
    AccessibleDisplay rig;
    QSignalSpy taps(rig.host.get(), &FaceContainerView::tapped);
    QAccessibleInterface *next = find(rig.display(),
                                      QStringLiteral("Next face"),
                                      QAccessible::Button);
    // The controls are not shown first: the action goes straight to the button's command, where a
    // mouse click at the same spot would count as a tap on the display.
    ASSERT_NE(next, nullptr);
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(rig.faces->currentFace(), Face::Board1);
    EXPECT_FALSE(rig.host->controlsVisible()) << "a reader's press shows nothing";
    EXPECT_EQ(taps.count(), 0);
}

TEST(FaceContainerAccessible, thePiecesAreWorkedOutAgainOnlyWhenThePictureMayChange)
{
    AccessibleDisplay rig;
    auto *display = dynamic_cast<PartsAccessible *>(rig.display());
    ASSERT_NE(display, nullptr);
    const AccessiblePart *face = display->partAt({0});
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(display->child(0)->text(QAccessible::Name), face->name);
    // Equal pointers show that the list of parts was kept. Had it been rebuilt between the two
    // calls, the part would likely stand at another address.
    EXPECT_EQ(display->partAt({0}), face) << "nothing changed between the questions";

    QAccessibleInterface *next = find(display, QStringLiteral("Next face"), QAccessible::Button);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->state().invisible);
    rig.host->setControlsVisible(true);
    // The same interface is asked before and after, with no paint between, so its state has to be
    // read from the current controls and not from a value kept since the lookup.
    EXPECT_FALSE(next->state().invisible) << "a change is heard at once, before it is painted";
    // Five minutes take the clock from 15:10 to 15:15, the next phrase of the word clock. The grab
    // paints it, which is when the face's name is taken up.
    rig.clock.advance(5 * 60'000);
    rig.host->grab();
    EXPECT_EQ(display->child(0)->text(QAccessible::Name), QStringLiteral("It Is Quarter Past Three"))
        << "and the face as it was painted";
}

TEST(FaceContainerAccessible, aSteadyNameIsWorkedOutAboutOnceASecondHoweverOftenItPaints)
{
    // A display at its frame rate paints dozens of times a second; working
    // out the face's name is no small thing, so it is looked at once a gap.
    QWidget widget;
    widget.resize(40, 40);
    int asked = 0;
    new NameNotice(widget, [&] {
        ++asked;
        return QStringLiteral("steady");
    });
    widget.grab();
    // Whatever the first paint sets off is waited out, then the count starts again from zero, so
    // the thirty paints are measured on their own.
    QTest::qWait(NameNotice::GapMs + 100);
    asked = 0;
    for (int frame = 0; frame < 30; ++frame)
        widget.grab();
    EXPECT_LE(asked, 1) << "thirty paints within a gap";
}

TEST(FaceContainerAccessible, noNameIsWorkedOutWhileNoScreenReaderListens)
{
    // Qt's bridge is inactive here, as on a desktop with no reader: a clock's
    // repaints must not wake anything to work out a name nobody hears.
    ASSERT_FALSE(QAccessible::isActive());
    QWidget widget;
    widget.resize(40, 40);
    int asked = 0;
    new NameNotice(widget, [&] {
        ++asked;
        return QStringLiteral("unheard");
    });
    widget.grab();
    // Each paint is followed by more than a gap, which gives a delayed look time to run. A check
    // made straight after the grab would miss it.
    QTest::qWait(NameNotice::GapMs + 100);
    widget.grab();
    QTest::qWait(NameNotice::GapMs + 100);
    EXPECT_EQ(asked, 0);
}

TEST(FaceContainerAccessible, aClickOnABoardsButtonStaysOnTheBoardAndOtherClicksTapTheDisplay)
{
    AccessibleDisplay rig;
    rig.host->setControlsVisible(true);
    rig.faces->move(+1);
    ASSERT_NO_FATAL_FAILURE(rig.pausedSong());
    QAccessibleInterface *face = rig.display()->child(0);
    ASSERT_NE(face, nullptr);
    // The search starts at the face, so it finds the player's "Next" and not the display's own
    // control for changing faces.
    QAccessibleInterface *next = find(face, QStringLiteral("Next"), QAccessible::Button);
    QAccessibleInterface *start = find(face, QStringLiteral("Start"), QAccessible::Button);
    ASSERT_NE(next, nullptr);
    ASSERT_NE(start, nullptr);
    QSignalSpy taps(rig.host.get(), &FaceContainerView::tapped);

    // Element rectangles are in screen coordinates while the click needs the widget's, hence the
    // mapping back.
    QTest::mouseClick(rig.host.get(),
                      Qt::LeftButton,
                      {},
                      rig.host->mapFromGlobal(next->rect().center()));
    EXPECT_EQ(rig.source.sent, std::vector<NowPlayingCommand>{NowPlayingCommand::Next});
    QTest::mouseClick(rig.host.get(),
                      Qt::LeftButton,
                      {},
                      rig.host->mapFromGlobal(start->rect().center()));
    EXPECT_TRUE(rig.timers->run().isRunning());
    EXPECT_EQ(taps.count(), 0);

    // Between the cards the click is the display's.
    QTest::mouseClick(rig.host.get(), Qt::LeftButton, {}, QPoint(500, 560));
    EXPECT_EQ(taps.count(), 1);
}

TEST(FaceContainerAccessible, theFaceOnScreenIsToldWhenItsNameChangesNoOftenerThanItChanges)
{
    s_told.clear();
    // The hook is set before the display exists, so a change told while it is being built would
    // also be recorded and make the first check fail.
    NameNotice::setTell(recordTold);
    AccessibleDisplay rig;
    rig.host->grab();

    // Repaints within the same five minutes of the word clock say nothing.
    for (int i = 0; i < 3; ++i) {
        // The three steps give 15:11, 15:12 and 15:13, which the word clock reads like 15:10. The
        // later step of two minutes gives 15:15 and a new sentence.
        rig.clock.advance(60'000);
        rig.host->grab();
    }
    QTest::qWait(1300);
    rig.host->grab();
    EXPECT_TRUE(s_told.isEmpty());

    // The turn to quarter past is told once, about the face.
    rig.clock.advance(2 * 60'000);
    rig.host->grab();
    rig.host->grab();
    // The wait runs the event loop, so a delayed notice can arrive. Two paints of the same new
    // name still have to end in a single event.
    QTest::qWait(1300);
    ASSERT_EQ(s_told.size(), 1);
    ASSERT_NE(s_told.first(), nullptr);
    EXPECT_EQ(s_told.first()->text(QAccessible::Name), QStringLiteral("It Is Quarter Past Three"));
    EXPECT_EQ(s_told.first(), rig.display()->child(0));

    // The hook outlives this test, so it is cleared to keep later tests from adding to the list.
    NameNotice::setTell(nullptr);
}
