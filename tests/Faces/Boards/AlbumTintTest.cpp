/*
 * Checks that cards with the album tint take their colour from the playing artwork. Each test puts
 * a playback state into a model fed by a fake player, builds a board view over it, renders the
 * board and samples one pixel of a card's pane. The first test takes a fresh view for each state
 * and also counts the model's followers, on screen and off. The second keeps one view through a
 * run of states, so its steps depend on their order, and checks which cards ask to be redrawn.
 */
#include "Core/Boards/WidgetBoard.h"
#include "Core/Jobs/JobStore.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/Environment.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/Render.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Fixture
{
    // Declared before the settings, which are built from its path; the player likewise comes
    // before the model that takes it.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    FakeNowPlayingSource player;
    NowPlayingModel music{player};

    FaceView::Context context()
    {
        FaceView::Context context{jobs, false, {}};
        // The context holds a plain pointer, so the fixture has to outlive a view made from it.
        // The tests declare the fixture first for that reason.
        context.nowPlaying = &music;
        return context;
    }
};

const QSize Size(1200, 800);
const QColor Teal(30, 160, 110);
const QColor Amber(210, 130, 20);

// Builds a state that is playing; passing no value means the track has no artwork, which differs
// from bytes that fail to decode.
NowPlayingState playing(std::optional<QByteArray> artwork)
{
    NowPlayingInfo info;
    info.title = QStringLiteral("A Song");
    info.playing = true;
    info.artwork = std::move(artwork);
    return NowPlayingState::playing(info);
}

// Left out, glass and tint stay unset on the card, and the board's own settings decide its look.
WidgetInstance card(GridRect rect,
                    std::optional<WidgetGlass> glass = std::nullopt,
                    std::optional<WidgetTint> tint = std::nullopt)
{
    return WidgetInstance{QUuid::createUuid(), WidgetKind::Status, rect, std::nullopt, glass, tint};
}

WidgetBoard boardOf(WidgetTint tint, WidgetGlass glass, QList<WidgetInstance> widgets)
{
    WidgetBoard board;
    board.id = storedName(Face::Board1);
    board.glass = glass;
    board.tint = tint;
    board.widgets = std::move(widgets);
    return board;
}

// The fixed time keeps the cards' content the same from one render to the next, so pixels can be
// compared exactly.
Environment shown()
{
    Environment env;
    env.theme = Theme::dark();
    env.isCurrentFace = true;
    env.now = QDateTime(QDate(2026, 5, 4), QTime(10, 0, 10));
    return env;
}

// A point of the card's pane near its lower left corner, clear of its content.
QPoint paneOf(const WidgetBoard &board, const WidgetInstance &widget)
{
    // The sample point is one corner radius in from the left and half a radius up from the bottom.
    // With a radius of 20, a frame from x 0 down to y 400 gives (20, 390).
    const QRectF frame = WidgetGrid::frame(widget.rect,
                                           QSizeF(Size),
                                           WidgetBoardView::isSquare(board));
    const qreal r = WidgetBoardView::cardRadius(QSizeF(Size));
    return QPointF(frame.left() + r, frame.bottom() - 0.5 * r).toPoint();
}

// Greys are ruled out by saturation first, as they have no hue to compare (Qt gives -1). The hue
// difference does not wrap round the circle, so the wanted colour should sit away from red; Teal
// is near 156 and Amber near 34.
bool nearHue(const QColor &colour, const QColor &wanted)
{
    return colour.hsvSaturation() > 40 && std::abs(colour.hsvHue() - wanted.hsvHue()) <= 6;
}

} // namespace

TEST(WidgetBoardView, albumTintedCardsTakeTheAccentOfThePlayingArtwork)
{
    struct Case
    {
        const char *name;
        WidgetTint tint;
        WidgetGlass glass;
        NowPlayingState state;
        bool tinted;    // the cards take the cover's accent
        bool following; // the board keeps the reader running
    };
    // Following depends on the board's tint and glass, not on there being a cover: with nothing
    // playing, the board still follows the model. Ink glass takes no tint, so that board has no
    // need of the artwork.
    const Case cases[] = {
        {"a cover playing", WidgetTint::Album, WidgetGlass::Tinted, playing(pngOf(Teal)), true, true},
        {"paused still shows it",
         WidgetTint::Album,
         WidgetGlass::Frosted,
         [] {
             NowPlayingState paused = playing(pngOf(Teal));
             paused.info.playing = false;
             return paused;
         }(),
         true,
         true},
        {"no artwork", WidgetTint::Album, WidgetGlass::Tinted, playing(std::nullopt), false, true},
        {"artwork that is no picture",
         WidgetTint::Album,
         WidgetGlass::Tinted,
         playing(QByteArray("not a picture")),
         false,
         true},
        {"nothing playing",
         WidgetTint::Album,
         WidgetGlass::Tinted,
         NowPlayingState::nothing(),
         false,
         true},
        {"a tint of its own",
         WidgetTint::Ocean,
         WidgetGlass::Tinted,
         playing(pngOf(Teal)),
         false,
         false},
        {"no card takes a tint",
         WidgetTint::Album,
         WidgetGlass::Ink,
         playing(pngOf(Teal)),
         false,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.music.setState(c.state);
        const WidgetInstance widget = card({0, 0, 4, 4});
        const WidgetBoard board = boardOf(c.tint, c.glass, {widget});
        WidgetBoardView view(f.context(), f.defaults);
        view.setBoard(board);

        // Stops the test on a mismatch, because the checks below read the colour without asking
        // again whether there is one.
        ASSERT_EQ(view.albumColor().has_value(), c.tinted);
        if (c.tinted) {
            EXPECT_TRUE(nearHue(*view.albumColor(), Teal));
            // Brightening Teal until its green reaches 255 keeps its hue, so this check and the
            // hue check can both hold.
            EXPECT_EQ(view.albumColor()->value(), 255) << "the brightest channel is full";
            EXPECT_EQ(view.albumColor()->alpha(), 255);
        }
        const Environment env = shown();
        const QImage image = render(Size, view, env);
        EXPECT_EQ(nearHue(image.pixelColor(paneOf(board, widget)), Teal), c.tinted);
        EXPECT_EQ(f.music.followers(), c.following ? 1 : 0);

        Environment away = env;
        away.isCurrentFace = false;
        // Called for its effect on the follower count; the returned time is not needed.
        view.nextRedraw(away);
        EXPECT_EQ(f.music.followers(), 0) << "off screen the reader rests";
    }
}

TEST(WidgetBoardView, theAlbumColourFollowsPlaybackAndRedrawsOnlyTheAlbumCards)
{
    Fixture f;
    const WidgetInstance album = card({0, 0, 4, 4});
    // Its own tint overrides the board's album tint, which makes this card the control: no step
    // may change it.
    const WidgetInstance ocean = card({4, 0, 4, 4}, std::nullopt, WidgetTint::Ocean);
    const WidgetBoard board = boardOf(WidgetTint::Album, WidgetGlass::Tinted, {album, ocean});
    const Environment env = shown();
    // The card's own fallback, drawn while nothing plays.
    const QColor fallback = [&] {
        // Runs before the first cover is set, in a view of its own, so no earlier artwork can
        // colour the result.
        f.music.setState(NowPlayingState::nothing());
        WidgetBoardView quiet(f.context(), f.defaults);
        quiet.setBoard(board);
        return render(Size, quiet, env).pixelColor(paneOf(board, album));
    }();
    f.music.setState(playing(pngOf(Teal)));
    WidgetBoardView view(f.context(), f.defaults);
    view.setBoard(board);
    const QRectF bounds(QPointF(0, 0), QSizeF(Size));
    // This render sets the starting point: the view has drawn Teal before the first step asks what
    // changed.
    const QImage before = render(Size, view, env);
    ASSERT_TRUE(nearHue(before.pixelColor(paneOf(board, album)), Teal));
    const QRect albumFrame = WidgetGrid::frame(album.rect, bounds.size(), true).toRect();
    // Drawn in by two pixels, so a changed region that spills slightly over the album card's edge
    // does not count as touching this card.
    const QRect oceanFrame
        = WidgetGrid::frame(ocean.rect, bounds.size(), true).adjusted(2, 2, -2, -2).toRect();

    struct Step
    {
        const char *name;
        NowPlayingState state;
        std::optional<QColor> hue; // none: the card's own fallback
        bool redrawn;
    };
    // Each step is judged against the one before it, the first against the Teal cover already
    // drawn. Reordering them changes which ones should redraw.
    const Step steps[] = {
        {"the same cover again", playing(pngOf(Teal)), Teal, false},
        {"another cover", playing(pngOf(Amber)), Amber, true},
        {"playback stops", NowPlayingState::nothing(), std::nullopt, true},
        {"still nothing", NowPlayingState::nothing(), std::nullopt, false},
        {"playing again", playing(pngOf(Teal)), Teal, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        f.music.setState(s.state);
        // The test passes the news on by hand, then asks for the changed region before rendering
        // the new state.
        view.modelChanged(WidgetModel::NowPlaying);
        const QRegion changed = view.changedRegion(bounds);
        EXPECT_EQ(changed.intersects(albumFrame), s.redrawn);
        EXPECT_FALSE(changed.intersects(oceanFrame)) << "a card with a tint of its own stays";
        const QImage image = render(Size, view, env);
        const QColor pane = image.pixelColor(paneOf(board, album));
        if (s.hue)
            EXPECT_TRUE(nearHue(pane, *s.hue)) << qPrintable(pane.name());
        else
            EXPECT_EQ(pane, fallback) << qPrintable(pane.name());
        // Compared with the very first render, so a slow drift over several steps would show as
        // well.
        EXPECT_EQ(image.pixelColor(paneOf(board, ocean)), before.pixelColor(paneOf(board, ocean)));
    }
}
