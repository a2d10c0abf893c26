/*
 * Checks how a widget board is chosen, laid out, painted and kept up to date. A small fixture
 * supplies settings in a temporary folder and an empty job store, and two helpers build widgets
 * and boards from them. The tests go from the static rules (which item a widget gets, tints,
 * glass, layout numbers) to whole boards rendered into images and compared pixel by pixel.
 * Settings reach a live face in a fixed order: the document is changed, its JSON is stored in the
 * settings, and applySettings is called on the face.
 */
#include "Faces/Boards/BoardFace.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Boards/WidgetCard.h"
#include "Faces/Boards/WidgetView.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Note/NoteFace.h"
#include "Faces/Owl/BuddyFace.h"
#include "Faces/Widgets/Desk/StatusWidget.h"
#include "Faces/Widgets/Work/AwayWidget.h"
#include "Faces/Widgets/Work/BreaksWidget.h"
#include "Support/Render.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Members are built in this order: the folder has to exist before the settings take its path, and
// it is removed after they are gone. A new fixture starts with nothing saved and no jobs, so a
// test that wants a style or a job must put it there first.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;

    FaceView::Context context() { return {jobs, false, {}}; }
};

// Each call draws a new random id, so two calls with the same arguments give two different
// widgets. A test that looks an item up later has to keep the instance, or its id, rather than
// build it again.
WidgetInstance widget(WidgetKind kind,
                      GridRect rect,
                      std::optional<FaceStyle> look = std::nullopt,
                      std::optional<WidgetGlass> glass = std::nullopt)
{
    return WidgetInstance{QUuid::createUuid(), kind, rect, look, glass, std::nullopt};
}

// The id is the stored name of Board1, the face the BoardFace tests open, so a board made here is
// the one they find after it goes through the settings. Glass is frosted unless a test overwrites
// it or a widget brings its own.
WidgetBoard boardOf(QList<WidgetInstance> widgets)
{
    WidgetBoard board;
    board.id = storedName(Face::Board1);
    board.glass = WidgetGlass::Frosted;
    board.widgets = std::move(widgets);
    return board;
}

} // namespace

// Runs choose() over the three things that sway it: the widget's own look, its size and the style
// saved for its face. An empty face in the result stands for the compact widget. The two lyric
// cases differ in height alone, 2 rows against 4, and that decides between compact and face.
TEST(WidgetView, dispatchPicksTheCompactWidgetOrTheFace)
{
    struct Case
    {
        const char *name;
        WidgetInstance widget;
        // Stored under the style key of the face that belongs to the widget's kind, so it can be
        // given just for kinds that have a face.
        std::optional<QString> savedStyle;
        std::optional<Face> face;
        // Empty also where a face is chosen but has no look to pick, as with the buddy.
        std::optional<FaceStyle> look;
    };
    const Case cases[] = {
        {"saved flip draws the flip face",
         widget(WidgetKind::DigitalClock, {0, 0, 2, 2}),
         "flip",
         Face::DigitalClock,
         FaceStyle::Flip},
        {"own digital look is the compact clock",
         widget(WidgetKind::DigitalClock, {0, 0, 2, 2}, FaceStyle::Digital),
         "flip",
         std::nullopt,
         std::nullopt},
        {"world clocks ignore the saved map",
         widget(WidgetKind::WorldClocks, {0, 0, 4, 4}),
         "map",
         std::nullopt,
         std::nullopt},
        {"a tall calendar is the schedule face",
         widget(WidgetKind::Calendar, {0, 0, 6, 8}),
         std::nullopt,
         Face::Calendar,
         FaceStyle::Schedule},
        {"short lyric look stays compact",
         widget(WidgetKind::NowPlaying, {0, 0, 4, 2}, FaceStyle::Spotlight),
         std::nullopt,
         std::nullopt,
         std::nullopt},
        {"tall lyric look is the face",
         widget(WidgetKind::NowPlaying, {0, 0, 4, 4}, FaceStyle::Spotlight),
         std::nullopt,
         Face::NowPlaying,
         FaceStyle::Spotlight},
        {"the buddy is always its face",
         widget(WidgetKind::Buddy, {0, 0, 2, 2}),
         std::nullopt,
         Face::Buddy,
         std::nullopt},
        {"a kind without a face",
         widget(WidgetKind::Cpu, {0, 0, 12, 8}),
         std::nullopt,
         std::nullopt,
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, since a style saved by one would still be set for the
        // next: the "flip" of the first two must not reach the later ones.
        Fixture f;
        // The optional from face() is dereferenced unchecked. That holds because the Cpu case, a
        // kind without a face, saves no style.
        if (c.savedStyle)
            f.defaults.setString(SettingKey::style(*face(c.widget.kind)), *c.savedStyle);
        const WidgetView::Choice choice = WidgetView::choose(c.widget, f.defaults);
        EXPECT_EQ(choice.face, c.face);
        EXPECT_EQ(choice.look, c.look);
    }
}

// Feeds the result of choose() straight into makeItem, as the two are meant to be used, and checks
// the concrete class that comes out. Two cases end in a face and two in a compact widget.
TEST(WidgetView, eachChoiceBuildsItsItem)
{
    Fixture f;
    // Without this saved style the 2 by 2 clock would not have to become the flip face that the
    // first case expects.
    f.defaults.setString(SettingKey::style(Face::DigitalClock), "flip");
    struct Case
    {
        const char *name;
        WidgetInstance widget;
        // A plain function pointer is enough because the lambdas capture nothing. Each one tests
        // for a single class with dynamic_cast, which gives null for any other.
        bool (*is)(const PainterItem *);
    };
    const Case cases[] = {
        {"flip face",
         widget(WidgetKind::DigitalClock, {0, 0, 2, 2}),
         [](const PainterItem *i) { return dynamic_cast<const FlipClockFace *>(i) != nullptr; }},
        {"buddy face",
         widget(WidgetKind::Buddy, {0, 0, 2, 2}),
         [](const PainterItem *i) { return dynamic_cast<const BuddyFace *>(i) != nullptr; }},
        {"breaks widget",
         widget(WidgetKind::Breaks, {0, 0, 2, 2}),
         [](const PainterItem *i) { return dynamic_cast<const BreaksWidget *>(i) != nullptr; }},
        {"status card",
         widget(WidgetKind::Status, {0, 0, 2, 2}),
         [](const PainterItem *i) { return dynamic_cast<const StatusWidget *>(i) != nullptr; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The owning pointer is held in a local, so the item is still alive when its type is
        // examined below.
        const auto item = WidgetView::makeItem(c.widget,
                                               WidgetView::choose(c.widget, f.defaults),
                                               f.context(),
                                               f.defaults);
        EXPECT_TRUE(c.is(item.get()));
    }
}

// Pins the numbers for a 1000 by 500 board, so a change to the margins or the rounding of cards
// shows up here first. An empty board counts as square, while one widget over all 12 columns and 8
// rows makes the cells stretch to fill the screen.
TEST(WidgetBoardView, layoutNumbers)
{
    EXPECT_DOUBLE_EQ(WidgetBoardView::cardRadius({1000, 500}), 16.25);
    EXPECT_DOUBLE_EQ(WidgetBoardView::widgetUnit({1000, 500}, true), 101.25);
    EXPECT_TRUE(WidgetBoardView::isSquare(boardOf({})));
    EXPECT_FALSE(WidgetBoardView::isSquare(boardOf({widget(WidgetKind::Cpu, {0, 0, 12, 8})})));
}

// The theme tint gives no colour even when an album colour is at hand. The album tint passes that
// colour on, or gives nothing without one. A named tint such as Ocean ignores the album.
TEST(WidgetBoardView, tintColours)
{
    WidgetBoard board = boardOf({widget(WidgetKind::Cpu, {0, 0, 2, 2})});
    const QColor album(10, 20, 30);
    struct Case
    {
        WidgetTint tint;
        std::optional<QColor> album;
        std::optional<QColor> expected;
    };
    // Ocean's expected colour is read from the same rgb() table the code offers, so changing the
    // shade there does not break this test.
    const Case cases[] = {
        {WidgetTint::Theme, album, std::nullopt},
        {WidgetTint::Album, album, album},
        {WidgetTint::Album, std::nullopt, std::nullopt},
        {WidgetTint::Ocean, album, rgb(WidgetTint::Ocean)->toColor()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(storedName(c.tint).toStdString());
        // One board serves all the cases, and the tint is the single thing changed on it between
        // them.
        board.tint = c.tint;
        EXPECT_EQ(WidgetBoardView::tintColor(board, board.widgets.first(), c.album), c.expected);
    }
}

// The answer decides whether a board has any use for the player. A music widget is reason enough,
// and so is an album tint, but that one counts just when some card lets the tint show.
TEST(WidgetBoardView, needsMusicForMusicWidgetsOrAnAlbumTintThatShows)
{
    WidgetBoard board = boardOf({widget(WidgetKind::Cpu, {0, 0, 2, 2})});
    EXPECT_FALSE(WidgetBoardView::needsMusic(board));
    board.widgets.append(widget(WidgetKind::MiniPlayer, {2, 0, 2, 2}));
    EXPECT_TRUE(WidgetBoardView::needsMusic(board));

    // The widget's own ink glass overrides the board's frosted one. Ink shows no tint, so the
    // album colour would never be seen and the music is not needed.
    WidgetBoard inkOnly = boardOf({widget(WidgetKind::Cpu, {0, 0, 2, 2}, {}, WidgetGlass::Ink)});
    inkOnly.tint = WidgetTint::Album;
    EXPECT_FALSE(WidgetBoardView::needsMusic(inkOnly));
}

// Covers how glass and theme combine: which glass is really drawn, which fill a tint gives, which
// theme ink cards use and how opaque the material is.
TEST(WidgetCard, looksFollowTheTheme)
{
    struct Case
    {
        const char *name;
        WidgetGlass glass;
        const Theme &theme;
        // The glass that ends up on screen. At night the tinted and liquid looks give way to ink,
        // while clear and bare stay as they were asked for.
        WidgetGlass drawn;
    };
    const Case cases[] = {
        {"tinted at night is ink", WidgetGlass::Tinted, Theme::night(), WidgetGlass::Ink},
        {"liquid at night is ink", WidgetGlass::Liquid, Theme::night(), WidgetGlass::Ink},
        {"clear keeps its look", WidgetGlass::Clear, Theme::night(), WidgetGlass::Clear},
        {"bare keeps its look", WidgetGlass::Bare, Theme::night(), WidgetGlass::Bare},
        {"tinted by day", WidgetGlass::Tinted, Theme::dark(), WidgetGlass::Tinted},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WidgetCard::drawnGlass(c.glass, c.theme), c.drawn);
    }

    // Tinted glass without a tint of its own falls back to the theme's accent colour.
    const std::optional<QColor> accent = WidgetCard::tintFill(WidgetGlass::Tinted,
                                                              std::nullopt,
                                                              Theme::dark());
    ASSERT_TRUE(accent);
    // rgb() leaves the alpha out, so the hue is compared here and the 0.55 opacity on its own
    // below, with a little room for rounding.
    EXPECT_EQ(accent->rgb(), Theme::dark().accent.toColor().rgb());
    EXPECT_NEAR(accent->alphaF(), 0.55, 0.01);
    // Liquid and frosted glass have no such fallback: with no tint given there is no fill at all.
    EXPECT_FALSE(WidgetCard::tintFill(WidgetGlass::Liquid, std::nullopt, Theme::dark()));
    EXPECT_FALSE(WidgetCard::tintFill(WidgetGlass::Frosted, std::nullopt, Theme::dark()));

    // Ink turns a light theme into black with the dark theme's primary colour, so that text stays
    // readable on it. A theme that is already dark comes back unchanged.
    const Theme ink = WidgetCard::inkTheme(Theme::light());
    EXPECT_EQ(ink.background, (RGB{0, 0, 0}));
    EXPECT_EQ(ink.primary, Theme::dark().primary);
    EXPECT_EQ(WidgetCard::inkTheme(Theme::dark()), Theme::dark());
    // With an opaque backing even liquid glass must let nothing through, hence the full alpha of
    // 255.
    EXPECT_EQ(WidgetCard::material(WidgetGlass::Liquid, Theme::dark(), WidgetCard::Backing::Opaque)
                  .alpha(),
              255);
}

// Paints one card with a small red square as content and then reads three pixels: one in the
// card's corner, one in its middle and one outside the frame.
TEST(WidgetCard, paintsItsPaneAndKeepsContentInside)
{
    struct Case
    {
        const char *name;
        WidgetGlass glass;
        bool pane;    // something drawn where the content is not
        bool clipped; // content kept inside the rounded corners
    };
    const Case cases[] = {
        {"frosted", WidgetGlass::Frosted, true, true},
        {"clear", WidgetGlass::Clear, true, true},
        {"ink", WidgetGlass::Ink, true, true},
        {"bare", WidgetGlass::Bare, false, false},
    };
    // The frame leaves a border of 20 pixels on every side of the image, where nothing may be
    // painted.
    const QSize size(200, 200);
    const QRectF frame(20, 20, 160, 160);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Environment env;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // Mid grey, so that every pane differs from what lies under it.
        const QColor background(128, 128, 128);
        image.fill(background);
        QPainter painter(&image);
        // The radius of 40 puts the centre of the corner's arc at (60, 60). The middle of pixel
        // (21, 21) lies about 54 from it, so a rounded clip cuts it off although the red square,
        // from 20 to 30, covers it.
        WidgetCard::paint(painter,
                          frame,
                          c.glass,
                          std::nullopt,
                          40,
                          env,
                          [](QPainter &p, const QRectF &f, const Environment &) {
                              // Content only in the corner, where the clip bites.
                              p.fillRect(QRectF(f.topLeft(), QSizeF(10, 10)), Qt::red);
                          });
        // The painter has to finish before the image is read.
        painter.end();
        // Red at this pixel means the content was not clipped, which is expected of bare glass
        // alone.
        EXPECT_EQ(image.pixelColor(21, 21) == QColor(Qt::red), !c.clipped);
        // The content never reaches the middle, so any change there comes from the pane.
        EXPECT_EQ(image.pixelColor(100, 100) != background, c.pane);
        EXPECT_EQ(image.pixelColor(5, 5), background) << "drawn outside the frame";
    }
}

// A missing setting, broken JSON and a schema number the code does not accept all lead to the
// standard board, so the face always has something to show. A readable document is shown as
// stored.
TEST(BoardFace, showsTheStoredBoardOrTheStandardOne)
{
    const WidgetBoard stored = boardOf({widget(WidgetKind::Moon, {0, 0, 4, 4})});
    BoardDocument document;
    document.set(stored);
    // Written by the document itself, so the last case is a full round trip: board to JSON, into
    // the settings and back into an equal board.
    const QString text = *document.json();
    struct Case
    {
        const char *name;
        std::optional<QString> saved;
        bool standard;
    };
    const Case cases[] = {
        {"absent", std::nullopt, true},
        {"unreadable", QStringLiteral("{not json"), true},
        {"newer", QStringLiteral("{\"schema\":2,\"boards\":[]}"), true},
        {"stored", text, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.saved)
            f.defaults.setString(SettingKey::widgetBoards, *c.saved);
        BoardFace face(Face::Board1, f.context(), f.defaults);
        // The standard board is asked for again here, apart from the one inside the face. Their
        // widgets are matched by id below, so its ids have to be the same on every call.
        const WidgetBoard expected = c.standard ? BoardDocument::standard().board(Face::Board1)
                                                : stored;
        EXPECT_EQ(face.view().board(), expected);
        // Holding the right board is not enough: each widget on it must also have been given an
        // item to draw.
        for (const WidgetInstance &w : expected.widgets)
            EXPECT_NE(face.view().item(w.id), nullptr);
    }
}

// Items are matched by widget id when the settings change. One whose choice stays the same must
// survive as the same object, which is why addresses are compared and not just types.
TEST(BoardFace, followsEditsAndKeepsUnchangedWidgets)
{
    Fixture f;
    WidgetBoard board = boardOf(
        {widget(WidgetKind::Moon, {0, 0, 2, 2}), widget(WidgetKind::DigitalClock, {2, 0, 2, 2})});
    BoardDocument document;
    document.set(board);
    f.defaults.setString(SettingKey::widgetBoards, *document.json());
    BoardFace face(Face::Board1, f.context(), f.defaults);
    // These point into items the view holds. After applySettings the moon's address is compared
    // but never followed, because a rebuilt item would leave it dangling.
    const PainterItem *moon = face.view().item(board.widgets[0].id);
    const PainterItem *clock = face.view().item(board.widgets[1].id);
    ASSERT_TRUE(moon && clock);
    // The return value tells whether anything changed, so a second reading of the same settings
    // has to report false.
    EXPECT_FALSE(face.applySettings()) << "nothing changed";

    // The clock's face look changes: only the clock gets a new item.
    f.defaults.setString(SettingKey::style(Face::DigitalClock), "flip");
    // The stored board is the same text as before. The change is noticed because the choice made
    // for the clock depends on the saved style as well.
    EXPECT_TRUE(face.applySettings());
    EXPECT_EQ(face.view().item(board.widgets[0].id), moon);
    EXPECT_NE(dynamic_cast<const FlipClockFace *>(face.view().item(board.widgets[1].id)), nullptr);

    // An edit takes effect in steps: change the board, put it in the document, store the JSON,
    // then apply. The face reads the settings, not this local board.
    board.remove(board.widgets[1].id);
    document.set(board);
    f.defaults.setString(SettingKey::widgetBoards, *document.json());
    EXPECT_TRUE(face.applySettings());
    EXPECT_EQ(face.view().item(board.widgets[0].id), moon);
    EXPECT_EQ(face.view().board().widgets.size(), 1);
}

// Renders whole boards and compares the bounds of what was drawn with the union of the card
// frames, so both ink outside the cards and cards drawn too small are caught.
TEST(BoardFace, drawsEveryCardInsideItsFrame)
{
    struct Case
    {
        const char *name;
        QList<WidgetInstance> widgets;
        QSize size;
    };
    // In the second case the widgets sit in opposite corners of the 12 by 8 grid: {10, 6, 2, 2}
    // ends at column 12 and row 8. Their union therefore spans the whole grid though most cells
    // are empty.
    const Case cases[] = {
        {"one full widget fills inside the margins",
         {widget(WidgetKind::Cpu, {0, 0, 12, 8})},
         {1000, 500}},
        {"square cells, centred",
         {widget(WidgetKind::Moon, {0, 0, 2, 2}), widget(WidgetKind::DigitalClock, {10, 6, 2, 2})},
         {1000, 500}},
        {"empty board", {}, {640, 400}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        WidgetBoardView view(f.context(), f.defaults);
        view.setBoard(boardOf(c.widgets));
        Environment env;
        // A fixed time keeps the clock and the moon the same on every run.
        env.now = QDateTime(QDate(2026, 5, 4), QTime(10, 0));
        const QImage image = render(c.size, view, env);
        const QRect ink = inkBounds(image, env.theme.background.toColor());
        // With no widgets there is no frame to compare with, and the image must be plain
        // background.
        if (c.widgets.isEmpty()) {
            EXPECT_TRUE(ink.isEmpty());
            continue;
        }
        // The frames must be worked out with the same cell shape the view picks for these widgets,
        // or they would not line up with the picture.
        const bool square = WidgetBoardView::isSquare(boardOf(c.widgets));
        // Starts as a null rectangle, which united() ignores, so the first frame is taken as it
        // is.
        QRectF all;
        for (const WidgetInstance &w : c.widgets)
            all = all.united(WidgetGrid::frame(w.rect, QSizeF(c.size), square));
        // One pixel of slack on each side allows for softened edges.
        EXPECT_TRUE(all.adjusted(-1, -1, 1, 1).contains(QRectF(ink))) << "ink outside the cards";
        // Being inside the frames would also hold for cards that are far too small, so the ink has
        // to span at least 95 percent of the width too.
        EXPECT_GT(ink.width(), all.width() * 0.95);
    }
}

// As time passes, the area to repaint should cover the clock and leave the status card alone. The
// cards are two empty columns apart, so a rectangle around the clock has no reason to touch the
// other.
TEST(WidgetBoardView, redrawsOnlyTheWidgetsThatChange)
{
    Fixture f;
    // A card that never changes by itself.
    const WidgetInstance still = widget(WidgetKind::Status, {0, 0, 2, 2});
    // Half a board: the clock face itself, which changes with the time.
    const WidgetInstance clock = widget(WidgetKind::DigitalClock, {4, 0, 6, 8});
    WidgetBoardView view(f.context(), f.defaults);
    view.setBoard(boardOf({still, clock}));
    Environment env;
    env.now = QDateTime(QDate(2026, 5, 4), QTime(10, 0, 10));
    const QRectF bounds(0, 0, 1200, 800);
    const Redraw next = view.nextRedraw(env);
    // One widget that changes with time is enough to keep the whole board on a schedule.
    EXPECT_NE(next, Redraw::Never);
    const QRectF dirty = view.dirtyRect(bounds, env);
    const bool square = WidgetBoardView::isSquare(view.board());
    EXPECT_FALSE(dirty.intersects(WidgetGrid::frame(still.rect, bounds.size(), square)));
    EXPECT_TRUE(dirty.intersects(WidgetGrid::frame(clock.rect, bounds.size(), square)));
}

// Tells a view that one model changed and checks, card by card, which frames fall in the region to
// repaint. Painting then has to empty that region again.
TEST(WidgetBoardView, aModelRedrawsOnlyTheWidgetsThatReadIt)
{
    Fixture f;
    const WidgetInstance cpu = widget(WidgetKind::Cpu, {0, 0, 2, 2});
    const WidgetInstance weather = widget(WidgetKind::Temperature, {2, 0, 2, 2});
    const WidgetInstance jobs = widget(WidgetKind::Jobs, {4, 0, 2, 2});
    const WidgetInstance brief = widget(WidgetKind::DailyBrief, {6, 0, 2, 2});
    const WidgetInstance status = widget(WidgetKind::Status, {8, 0, 2, 2});
    // This machine's battery comes with the system figures.
    const WidgetInstance battery = widget(WidgetKind::MacBattery, {0, 2, 2, 2});
    const WidgetInstance devices = widget(WidgetKind::Batteries, {2, 2, 2, 2});
    // A face drawn in its frame may read anything.
    const WidgetInstance face = widget(WidgetKind::Away, {0, 4, 4, 4});
    struct Case
    {
        const char *name;
        WidgetModel model;
        // The away widget is left out of these lists because its answer depends on how it is
        // drawn. It is worked out separately in the loop.
        QList<WidgetInstance> redrawn;
    };
    const Case cases[] = {
        {"system figures", WidgetModel::System, {cpu, battery}},
        {"weather, for the sky and the brief", WidgetModel::Weather, {weather, brief}},
        {"calendar, for the brief", WidgetModel::Calendar, {brief}},
        {"jobs", WidgetModel::Jobs, {jobs}},
        {"device batteries", WidgetModel::Batteries, {devices}},
        {"a model nobody reads", WidgetModel::Breaks, {}},
    };
    const QList<WidgetInstance> all{cpu, weather, jobs, brief, status, battery, devices, face};
    const QRectF bounds(0, 0, 1200, 800);
    Environment env;
    env.now = QDateTime(QDate(2026, 5, 4), QTime(10, 0, 10));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new view for each case, so a change reported in one cannot colour the next.
        WidgetBoardView view(f.context(), f.defaults);
        view.setBoard(boardOf(all));
        // Asked of the code rather than assumed, so the test holds whichever way a 4 by 4 away
        // widget is drawn.
        const bool faceIsFace = WidgetView::choose(face, f.defaults).face.has_value();
        // A board that was just set has no model change waiting.
        EXPECT_TRUE(view.changedRegion(bounds).isEmpty());
        view.modelChanged(c.model);
        const QRegion changed = view.changedRegion(bounds);
        for (const WidgetInstance &w : all) {
            // Shrunk by 2 on each side, so that a neighbour's repaint which spills slightly over
            // its own edge does not count as touching this card.
            const QRect frame = WidgetGrid::frame(w.rect,
                                                  bounds.size(),
                                                  WidgetBoardView::isSquare(view.board()))
                                    .adjusted(2, 2, -2, -2)
                                    .toRect();
            // The away widget reads the jobs whether drawn as a face or not.
            const bool expected = c.redrawn.contains(w)
                                  || (w == face && (faceIsFace || c.model == WidgetModel::Jobs));
            EXPECT_EQ(changed.intersects(frame), expected) << qPrintable(storedName(w.kind));
            if (expected) {
                // The region to repaint takes in model changes as well as what time alone makes
                // stale.
                EXPECT_TRUE(view.dirtyRegion(bounds, env).intersects(frame));
            }
        }
        // Painting them settles them.
        render(bounds.size().toSize(), view, env);
        EXPECT_TRUE(view.changedRegion(bounds).isEmpty());
    }
}

// Cards are kept as copies between frames: the copy must look like the card
// drawn in place, follow the clock, and follow a model once told it changed.
TEST(WidgetBoardView, keptCardsLookAndChangeAsDrawnAfresh)
{
    const QDateTime ten(QDate(2026, 5, 4), QTime(10, 0, 10));
    // Neither 1210 by 12 nor 803 by 8 divides evenly, so card edges can fall between pixels, where
    // a copy is most easily off from the card drawn in place.
    const QSize size(1210, 803);
    // Goes through the view's own paint, and so through its kept copies. It takes the view by
    // reference, because the copies have to last from one call to the next.
    auto rendered = [&](const WidgetBoardView &view, const QDateTime &at, QPointF shift = {}) {
        Environment env;
        env.now = at;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(env.theme.background.toColor());
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(shift);
        view.paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), env);
        return image;
    };
    // The largest difference of any channel of any pixel.
    auto difference = [](const QImage &a, const QImage &b) {
        // Both images must be of one size, since the second is read at the coordinates of the
        // first. Alpha is left out: both are filled with the background before painting.
        int most = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
                most = std::max({most,
                                 std::abs(qRed(p) - qRed(q)),
                                 std::abs(qGreen(p) - qGreen(q)),
                                 std::abs(qBlue(p) - qBlue(q))});
            }
        return most;
    };
    for (const WidgetGlass glass : {WidgetGlass::Frosted, WidgetGlass::Clear, WidgetGlass::Bare}) {
        SCOPED_TRACE(int(glass));
        // New for each glass, so the job added at the end of one round is not yet there at the
        // start of the next.
        Fixture f;
        WidgetBoard board = boardOf({widget(WidgetKind::DigitalClock, {0, 0, 2, 2}),
                                     widget(WidgetKind::Jobs, {2, 0, 4, 2}),
                                     widget(WidgetKind::Moon, {6, 3, 1, 1}),
                                     widget(WidgetKind::Status, {0, 4, 3, 2})});
        board.glass = glass;
        // This one view lives through the whole round. A new view would have no old copies that
        // could be wrong.
        WidgetBoardView kept(f.context(), f.defaults);
        kept.setBoard(board);
        // Every card drawn in place, as the board drew them before it kept copies.
        auto straight = [&](const QDateTime &at) {
            // Serves as a source of items alone; its paint is never called. Being made on each
            // call, it also reads the jobs as they are at that moment.
            WidgetBoardView view(f.context(), f.defaults);
            view.setBoard(board);
            const QRectF bounds(QPointF(0, 0), QSizeF(size));
            const bool square = WidgetBoardView::isSquare(board);
            Environment env;
            env.now = at;
            // Set by hand because the items are painted here without the view's paint, and they
            // would otherwise be scaled differently from the kept cards.
            env.widgetUnit = WidgetBoardView::widgetUnit(bounds.size(), square);
            QImage image(size, QImage::Format_ARGB32_Premultiplied);
            image.fill(env.theme.background.toColor());
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            for (const WidgetInstance &w : board.widgets) {
                const PainterItem *item = view.item(w.id);
                WidgetCard::paint(
                    painter,
                    WidgetGrid::frame(w.rect, bounds.size(), square),
                    board.effectiveGlass(w),
                    WidgetBoardView::tintColor(board, w, std::nullopt),
                    WidgetBoardView::cardRadius(bounds.size()),
                    env,
                    [item](QPainter &p, const QRectF &r, const Environment &e) {
                        item->paint(p, r, e);
                    },
                    WidgetCard::Backing::Translucent,
                    dynamic_cast<const PlainWidget *>(item) == nullptr);
            }
            return image;
        };
        const QImage first = rendered(kept, ten);
        // Up to 2 steps of 255 per channel are let pass, for the rounding when a half transparent
        // copy is blended in a second time.
        EXPECT_LE(difference(first, straight(ten)), 2);
        // With the same time and no news the result must be identical to the last bit, not just
        // close.
        EXPECT_EQ(rendered(kept, ten), first) << "a kept card changed on its own";

        // From 10:00:10 to 10:01:10, so the displayed minute changes and the old copy of the clock
        // is out of date.
        const QImage later = rendered(kept, ten.addSecs(60));
        EXPECT_NE(later, first) << "the clock card did not turn the minute";
        EXPECT_LE(difference(later, straight(ten.addSecs(60))), 2);

        Job job;
        job.id = QStringLiteral("a");
        job.title = QStringLiteral("Build everything");
        job.state = JobState::Running;
        job.started = ten.addSecs(-100);
        f.jobs.update(job);
        // The view is told by hand that the jobs changed. The time stays the same as in the
        // previous image, so any difference comes from the new job.
        kept.modelChanged(WidgetModel::Jobs);
        const QImage withJob = rendered(kept, ten.addSecs(60));
        EXPECT_NE(withJob, later) << "the jobs card kept its old copy";
        EXPECT_LE(difference(withJob, straight(ten.addSecs(60))), 2);
    }
}

// Follows the reduced motion setting from the face down to its widgets, including one that is
// added while the setting is on.
TEST(BoardFace, handsLessMotionToItsWidgets)
{
    Fixture f;
    // The halo together with a job that needs the user gives the away widget something to animate.
    // Without either, there would be no motion to switch off.
    f.defaults.setString(QString::fromLatin1(SettingKey::signal), QStringLiteral("halo"));
    Job waiting;
    waiting.id = QStringLiteral("a");
    waiting.state = JobState::NeedsYou;
    f.jobs.update(waiting);
    const WidgetInstance first = widget(WidgetKind::Away, {0, 0, 2, 2});
    BoardDocument document;
    document.set(boardOf({first}));
    f.defaults.setString(SettingKey::widgetBoards, *document.json());
    BoardFace face(Face::Board1, f.context(), f.defaults);
    ASSERT_NE(dynamic_cast<const AwayWidget *>(face.view().item(first.id)), nullptr);
    Environment env;
    env.now = QDateTime(QDate(2026, 12, 16), QTime(15, 0));
    // A board redraws as often as its most restless widget asks, here on every frame.
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextFrame) << "the halo breathes";

    // Returns whether the setting changed, so repeating the same value gives false.
    EXPECT_TRUE(face.setReduceMotion(true));
    EXPECT_FALSE(face.setReduceMotion(true));
    EXPECT_NE(face.nextRedraw(env), Redraw::NextFrame);

    // A widget added later holds still too.
    const WidgetInstance second = widget(WidgetKind::Away, {2, 0, 2, 2});
    // Both widgets go into the new board, the first with its old id. The second gets a new item,
    // which never saw the call to setReduceMotion above.
    document.set(boardOf({first, second}));
    f.defaults.setString(SettingKey::widgetBoards, *document.json());
    EXPECT_TRUE(face.applySettings());
    ASSERT_NE(face.view().item(second.id), nullptr);
    EXPECT_NE(face.view().item(second.id)->nextRedraw(env), Redraw::NextFrame);
    EXPECT_NE(face.nextRedraw(env), Redraw::NextFrame);

    // Turning it off must reach the late widget as well, not just those that were there when
    // motion was reduced.
    EXPECT_TRUE(face.setReduceMotion(false));
    EXPECT_EQ(face.view().item(second.id)->nextRedraw(env), Redraw::NextFrame);
}
