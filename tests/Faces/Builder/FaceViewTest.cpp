/*
 * Checks how FaceView turns a face, a stored or given look and the settings into one item to
 * paint, and how it moves from one look to the next. A change in Defaults reaches the view at
 * once: it updates the item in place, or replaces it and keeps the old one as outgoing while a
 * slide runs. Each such change is announced through changed(), which a host uses to schedule its
 * next redraw. Time comes from a manual clock, so the tests step into a slide and past its end
 * without waiting. Settings written before a view is built test its start, those written after it
 * test that it follows along.
 */
#include "Faces/Builder/FaceView.h"

#include "Core/Calendar/CalendarModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Boards/BoardFace.h"
#include "Faces/Breaks/BreakFace.h"
#include "Faces/Builder/StandInFace.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/DigitalClockFace.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/ItemHost.h"
#include "Faces/Note/NoteFace.h"
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Faces/Owl/BuddyFace.h"
#include "Faces/Weather/WeatherFace.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A face that says it fills the screen, as photos and now playing do.
class CoveringItem final : public PainterItem
{
public:
    void paint(QPainter &, const QRectF &, const Environment &) const override {}
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }
    bool coversBackdrop() const override { return true; }
};

// Holds what a view keeps using after it is built: jobs, settings and clock. A view must therefore
// be destroyed first, which the tests get by declaring the fixture before it. Each fixture has its
// own temporary folder, so cases do not see each other's settings.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    ManualClock clock{QDateTime(QDate(2026, 5, 4), QTime(10, 0), QTimeZone::utc())};

    // Gives no calendar and no player; a test that needs one adds it to the returned context.
    FaceView::Context context() { return {jobs, false, {}}; }
    std::unique_ptr<FaceView> view(Face face, std::optional<FaceStyle> look = std::nullopt)
    {
        return std::make_unique<FaceView>(face, look, context(), defaults, clock);
    }
};

} // namespace

TEST(FaceView, typeScaleIsClampedToItsRange)
{
    struct Case
    {
        const char *name;
        std::optional<double> stored;
        qreal expected;
    };
    const Case cases[] = {
        {"missing reads as 1", std::nullopt, 1.0},
        {"too large gives 1.2", 2.0, 1.2},
        {"too small gives 0.8", 0.5, 0.8},
        {"inside the range is kept", 0.9, 0.9},
        {"the edges are kept", 1.2, 1.2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        // A missing value is left unset on purpose. Read as a plain 0 it would be clamped to 0.8,
        // while the expected result is 1.
        if (c.stored)
            f.defaults.setDouble(SettingKey::typeScale, *c.stored);
        const auto view = f.view(Face::Note);
        EXPECT_DOUBLE_EQ(view->faceEnvironment(Environment{}).faceTypeScale, c.expected);
    }
}

TEST(FaceView, theLookDecidesTheView)
{
    struct Case
    {
        const char *name;
        Face face;
        std::optional<QString> stored;
        std::optional<FaceStyle> given;
        std::optional<FaceStyle> look;
        FaceViewKind kind;
    };
    // A given look comes before the stored one, and the face's first look is the fallback. The two
    // sources treat a look of another face differently: a stored one is dropped, so look() returns
    // the first look, while a given one stays in look() and only kind() falls back to the default
    // view. A face without looks ignores whatever is stored for it.
    const Case cases[] = {
        {"no stored look shows the first look",
         Face::DigitalClock,
         {},
         {},
         FaceStyle::Digital,
         FaceViewKind::DigitalClock},
        {"an unknown stored look shows the first look",
         Face::DigitalClock,
         "sundial",
         {},
         FaceStyle::Digital,
         FaceViewKind::DigitalClock},
        {"a stored look of another face shows the first look",
         Face::AnalogClock,
         "flip",
         {},
         FaceStyle::Classic,
         FaceViewKind::AnalogClock},
        {"a stored look is followed",
         Face::DigitalClock,
         "flip",
         {},
         FaceStyle::Flip,
         FaceViewKind::FlipClock},
        {"a given look wins over the stored one",
         Face::DigitalClock,
         "flip",
         FaceStyle::Word,
         FaceStyle::Word,
         FaceViewKind::WordClock},
        {"a given look of another face shows the default view",
         Face::DigitalClock,
         {},
         FaceStyle::Map,
         FaceStyle::Map,
         FaceViewKind::DigitalClock},
        {"world map", Face::WorldClocks, "map", {}, FaceStyle::Map, FaceViewKind::WorldMap},
        {"big date", Face::Calendar, "date", {}, FaceStyle::Date, FaceViewKind::BigDate},
        {"edge dial", Face::AnalogClock, "edge", {}, FaceStyle::Edge, FaceViewKind::EdgeClock},
        {"a face without looks has none", Face::Buddy, "flip", {}, std::nullopt, FaceViewKind::Buddy},
        {"boards share one view", Face::Board2, {}, {}, std::nullopt, FaceViewKind::Board},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        if (c.stored)
            f.defaults.setString(SettingKey::style(c.face), *c.stored);
        const auto view = f.view(c.face, c.given);
        EXPECT_EQ(view->look(), c.look);
        EXPECT_EQ(view->kind(), c.kind);
    }
}

TEST(FaceView, viewsNotBuiltYetShowTheFacesFirstLook)
{
    Fixture f;
    // Pairs every face with no look and with four looks that mostly belong to other faces, so
    // makeItem has to return a usable item for mismatched pairs too.
    const QList<std::optional<FaceStyle>> looks{std::nullopt,
                                                FaceStyle::Flip,
                                                FaceStyle::Braun,
                                                FaceStyle::Map,
                                                FaceStyle::Vinyl};
    for (Face face : allFaces()) {
        for (std::optional<FaceStyle> look : looks) {
            SCOPED_TRACE(qPrintable(storedName(face) + " " + (look ? storedName(*look) : "none")));
            const std::unique_ptr<PainterItem> item = FaceView::makeItem(face,
                                                                         look,
                                                                         f.context(),
                                                                         f.defaults);
            // ASSERT, because the casts below are only worth reading when there is an item.
            ASSERT_TRUE(item);
            switch (face) {
            case Face::Away:
                EXPECT_TRUE(dynamic_cast<AwayFace *>(item.get()));
                break;
            case Face::Buddy:
                EXPECT_TRUE(dynamic_cast<BuddyFace *>(item.get()));
                break;
            case Face::DigitalClock:
                if (!look) {
                    EXPECT_TRUE(dynamic_cast<DigitalClockFace *>(item.get()));
                }
                EXPECT_FALSE(dynamic_cast<StandInFace *>(item.get())) << "every clock look is real";
                break;
            case Face::AnalogClock:
                if (!look) {
                    EXPECT_TRUE(dynamic_cast<AnalogClockFace *>(item.get()));
                }
                EXPECT_FALSE(dynamic_cast<StandInFace *>(item.get())) << "every clock look is real";
                break;
            case Face::WorldClocks:
                if (!look) {
                    EXPECT_TRUE(dynamic_cast<WorldClocksFace *>(item.get()));
                }
                EXPECT_FALSE(dynamic_cast<StandInFace *>(item.get())) << "every clock look is real";
                break;
            case Face::Calendar:
                EXPECT_TRUE(dynamic_cast<CalendarFace *>(item.get()));
                break;
            case Face::Weather:
                EXPECT_TRUE(dynamic_cast<WeatherFace *>(item.get()));
                break;
            case Face::Breaks:
                EXPECT_TRUE(dynamic_cast<BreakFace *>(item.get()));
                break;
            case Face::Board1:
            case Face::Board2:
            // The braces give the variable a scope of its own; without them the later case labels
            // would jump past its initialisation, which does not compile. The three boards share
            // one class, so the item is also asked which board it is.
            case Face::Board3: {
                const auto *board = dynamic_cast<BoardFace *>(item.get());
                ASSERT_TRUE(board);
                EXPECT_EQ(board->face(), face);
                break;
            }
            case Face::Note:
                EXPECT_TRUE(dynamic_cast<NoteFace *>(item.get()));
                break;
            case Face::NowPlaying:
                EXPECT_TRUE(dynamic_cast<NowPlayingFace *>(item.get()));
                break;
            default: {
                const auto *standIn = dynamic_cast<StandInFace *>(item.get());
                ASSERT_TRUE(standIn);
                EXPECT_EQ(standIn->face(), face);
            }
            }
        }
    }
}

TEST(FaceView, clockFacesFollowTheirSettingsLive)
{
    Fixture f;
    f.defaults.setBool(QStringLiteral("clockSeconds"), true);
    const auto digital = f.view(Face::DigitalClock);
    // The same pointer is used before and after the setting changes, so the test also relies on
    // the item being updated in place and not replaced.
    const auto *clock = dynamic_cast<DigitalClockFace *>(digital->item());
    ASSERT_TRUE(clock);
    EXPECT_TRUE(clock->options().seconds);

    QSignalSpy changed(digital.get(), &FaceView::changed);
    f.defaults.setBool(QStringLiteral("clockSeconds"), false);
    EXPECT_FALSE(clock->options().seconds);
    EXPECT_EQ(changed.count(), 1);
    // A key the face does not read changes nothing.
    f.defaults.setString(QStringLiteral("note"), QStringLiteral("hello"));
    // The count is the total since the spy was made, so it staying at 1 means the note sent no
    // signal.
    EXPECT_EQ(changed.count(), 1);

    const auto analog = f.view(Face::AnalogClock);
    // Written after the view was built, so the value can only arrive by following the setting.
    f.defaults.setBool(SettingKey::analogSweep, true);
    EXPECT_TRUE(dynamic_cast<AnalogClockFace *>(analog->item())->sweep());

    const auto world = f.view(Face::WorldClocks);
    f.defaults.setString(SettingKey::worldCities, QStringLiteral("Asia/Tokyo"));
    EXPECT_EQ(dynamic_cast<WorldClocksFace *>(world->item())->saved(), "Asia/Tokyo");
}

TEST(FaceView, nowPlayingKeepsItsViewAcrossLooks)
{
    Fixture f;
    f.defaults.setString(SettingKey::style(Face::NowPlaying), QStringLiteral("vinyl"));
    const auto view = f.view(Face::NowPlaying);
    auto *face = dynamic_cast<NowPlayingFace *>(view->item());
    ASSERT_TRUE(face);
    EXPECT_EQ(face->look(), FaceStyle::Vinyl);

    QSignalSpy changed(view.get(), &FaceView::changed);
    f.defaults.setString(SettingKey::style(Face::NowPlaying), QStringLiteral("captions"));
    // Unlike a face whose look is a separate view, now playing keeps its item and passes the new
    // look to it. The change is still announced once, but there is no old item to slide out and so
    // no transition.
    EXPECT_EQ(view->item(), face) << "the view was replaced";
    EXPECT_EQ(face->look(), FaceStyle::Captions);
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_EQ(changed.count(), 1);
}

TEST(FaceView, nowPlayingWithoutALookPlaysCover)
{
    Fixture f;
    const auto view = f.view(Face::NowPlaying);
    const auto *face = dynamic_cast<NowPlayingFace *>(view->item());
    ASSERT_TRUE(face);
    // Nothing is stored and nothing given, so the item has to settle on a look by itself.
    EXPECT_EQ(face->look(), FaceStyle::Cover);
}

TEST(FaceView, aNewLookReplacesTheViewAndSlides)
{
    Fixture f;
    const auto view = f.view(Face::Calendar);
    // Kept to recognise the old item later. The view still owns it while the slide runs, so the
    // new item cannot have been given the same address.
    const PainterItem *before = view->item();
    QSignalSpy changed(view.get(), &FaceView::changed);

    f.defaults.setString(SettingKey::style(Face::Calendar), QStringLiteral("date"));
    EXPECT_EQ(view->look(), FaceStyle::Date);
    EXPECT_NE(view->item(), before);
    EXPECT_EQ(view->outgoing(), before);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(view->isTransitioning());
    // While the slide runs, its need for a new frame outranks the slower pace of the look itself.
    EXPECT_EQ(view->nextRedraw(Environment{}), Redraw::NextFrame);

    // Two seconds, well past the end of the slide.
    f.clock.advance(2000);
    EXPECT_FALSE(view->isTransitioning());
    // The big date turns with the day, so it looks again every minute.
    EXPECT_EQ(view->nextRedraw(Environment{}), Redraw::NextMinute);
    EXPECT_EQ(view->outgoing(), nullptr) << "the old look is kept after the slide";

    // Storing the same look again changes nothing.
    f.defaults.setString(SettingKey::style(Face::Calendar), QStringLiteral("schedule"));
    f.defaults.setString(SettingKey::style(Face::Calendar), QStringLiteral("schedule"));
    // One signal for the big date and one for the first return to the schedule. The repeated write
    // adds none, and neither did the end of the slide.
    EXPECT_EQ(changed.count(), 2);
}

TEST(FaceView, aGivenLookIgnoresTheStoredOne)
{
    Fixture f;
    // The look is given at construction, so it is fixed for this view. A stored look must change
    // neither look() nor the item, and no new item may be built for it.
    const auto view = f.view(Face::DigitalClock, FaceStyle::Flip);
    const PainterItem *before = view->item();
    f.defaults.setString(SettingKey::style(Face::DigitalClock), QStringLiteral("word"));
    EXPECT_EQ(view->look(), FaceStyle::Flip);
    EXPECT_EQ(view->item(), before);
}

TEST(FaceView, slideDirectionFollowsTheStep)
{
    struct Case
    {
        const char *name;
        int step;
        bool reduceMotion;
        // Where the new look is drawn a moment after the change: below, above or in place.
        int incomingSide;
        int outgoingSide;
    };
    const Case cases[] = {
        {"next look rises from below, old leaves through the top", 1, false, 1, -1},
        {"previous look drops from above, old leaves through the bottom", -1, false, -1, 1},
        {"reduced motion only fades", 1, true, 0, 0},
        {"reduced motion only fades backwards too", -1, true, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        const auto view = f.view(Face::AnalogClock);
        // Set before the look changes, so the whole transition runs under it.
        view->setReduceMotion(c.reduceMotion);
        f.defaults.setString(SettingKey::style(Face::AnalogClock), QStringLiteral("numerals"));
        // A tenth of a second is inside the slide and also inside the shorter fade of 250 ms, so
        // one step serves all four cases.
        f.clock.advance(100);
        // The step is passed in by the caller and decides only the direction; the time passed
        // since the look changed decides how far along both looks are.
        const LookTransition now = view->transition(c.step);
        ASSERT_FALSE(now.finished);
        // Reduces an offset to its sign. Anything within 0.01 of zero counts as in place, so
        // rounding does not look like movement.
        const auto side = [](qreal offset) { return offset > 0.01 ? 1 : offset < -0.01 ? -1 : 0; };
        EXPECT_EQ(side(now.incoming.offset), c.incomingSide);
        EXPECT_EQ(side(now.outgoing.offset), c.outgoingSide);
        EXPECT_GT(now.incoming.opacity, 0);
        EXPECT_LT(now.incoming.opacity, 1);
        // The two looks cross-fade: whatever one gains in opacity the other loses, with or without
        // movement.
        EXPECT_NEAR(now.incoming.opacity + now.outgoing.opacity, 1, 1e-9);
    }
}

TEST(FaceView, reducedMotionFadesInAQuarterSecond)
{
    Fixture f;
    const auto view = f.view(Face::AnalogClock);
    view->setReduceMotion(true);
    f.defaults.setString(SettingKey::style(Face::AnalogClock), QStringLiteral("edge"));
    // Tests both sides of the limit: at 249 ms the fade still runs, at exactly 250 ms it is over.
    f.clock.advance(249);
    EXPECT_TRUE(view->isTransitioning());
    f.clock.advance(1);
    EXPECT_FALSE(view->isTransitioning());
}

TEST(FaceView, coversBackdropOnlyFromTheCurrentFaceThatIsNoBoard)
{
    struct Case
    {
        const char *name;
        Face face;
        bool isCurrent;
        bool reported;
        bool expected;
    };
    // The three conditions must hold together: the face is current, it is not a board, and its
    // item reports that it covers. The report is passed in as a plain value, so the rule is tested
    // without an item that really covers the screen.
    const Case cases[] = {
        {"current photos face pauses the backdrop", Face::Photos, true, true, true},
        {"a face off screen never does", Face::Photos, false, true, false},
        {"a board never does", Face::Board1, true, true, false},
        {"a face that does not cover", Face::Note, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FaceView::passesCoversBackdrop(c.face, c.isCurrent, c.reported), c.expected);
    }

    Fixture f;
    const auto view = f.view(Face::Note);
    Environment env;
    EXPECT_FALSE(view->reportsCoversBackdrop(env)) << "a stand-in does not cover";
}

TEST(FaceView, paintsTheFaceInsideItsFrameDuringASlide)
{
    Fixture f;
    const auto view = f.view(Face::Calendar);
    Environment env;
    env.now = f.clock.now();
    const QImage still = render(QSize(400, 300), *view, env);
    // First makes sure the face draws something at rest, so that the check during the slide does
    // not rest on an empty picture.
    EXPECT_FALSE(inkBounds(still, env.theme.background.toColor()).isEmpty());

    f.defaults.setString(SettingKey::style(Face::Calendar), QStringLiteral("date"));
    // Far enough into the slide for both looks to be on their way, and well before its end.
    f.clock.advance(120);
    // Drawn into a larger image: nothing may spill below the face's frame.
    QImage image(QSize(400, 600), QImage::Format_ARGB32_Premultiplied);
    // The image starts with undefined pixels; filled with the background colour, it shows anything
    // that differs from it as ink.
    image.fill(env.theme.background.toColor());
    QPainter painter(&image);
    view->paint(painter, QRectF(0, 0, 400, 300), env);
    painter.end();
    const QRect ink = inkBounds(image, env.theme.background.toColor());
    ASSERT_FALSE(ink.isEmpty());
    // The frame covers rows 0 to 299, and QRect::bottom() is the last row inside the rect, so 299
    // is the highest value allowed. A look that is moved downwards without clipping would reach
    // row 300 or beyond.
    EXPECT_LT(ink.bottom(), 300);
}

TEST(FaceView, itsHostAnimatesOnlyWhileASlideRuns)
{
    Fixture f;
    ItemHost host(f.clock);
    auto owned = f.view(Face::Calendar);
    // The host takes over the view below, which leaves the unique_ptr empty. The plain pointer
    // stays valid for as long as the host keeps the item.
    FaceView *view = owned.get();
    // Connects the view to its host by hand, so a new look makes the host plan its next redraw
    // again.
    QObject::connect(view, &FaceView::changed, &host, &ItemHost::itemChanged);
    host.setItem(std::move(owned));
    host.resize(320, 200);
    host.show();
    EXPECT_EQ(host.scheduled(), Redraw::NextMinute);

    f.defaults.setString(SettingKey::style(Face::Calendar), QStringLiteral("date"));
    // The stored look reaches the view, whose signal reaches the host, and all of it happens
    // inside setString. No event loop has to run before the new pace is visible.
    EXPECT_EQ(host.scheduled(), Redraw::NextFrame);

    f.clock.advance(2000);
    // Stands in for the redraw that would come next: it makes the host ask the item again, now
    // that the clock is past the slide.
    host.itemChanged();
    EXPECT_EQ(host.scheduled(), Redraw::NextMinute) << "back to the big date's own pace";
}

TEST(FaceView, aBoardRedrawsWhenTheCalendarOrASettingChanges)
{
    Fixture f;
    // Declared before the board, which is given a pointer to it, so it is destroyed after the
    // board. Its calendar list is empty, since only its signal matters here.
    CalendarModel calendar([] { return QStringList(); }, {}, f.clock);
    FaceView::Context context = f.context();
    context.calendar = &calendar;
    // Built directly and not through f.view(), because the fixture's own context has no calendar.
    FaceView board(Face::Board1, std::nullopt, context, f.defaults, f.clock);
    QSignalSpy changed(&board, &FaceView::changed);
    // Sent by hand, so the test needs no real calendar data to change.
    emit calendar.changed();
    EXPECT_EQ(changed.count(), 1);
    // Widgets such as the status card read their settings as they draw.
    f.defaults.setString(QString::fromLatin1(SettingKey::statusText), u"Out for lunch"_qs);
    // One signal from the calendar and one from the setting. The status text is stored outside the
    // board's own look, yet it must lead to a redraw, or a card would keep showing the old text.
    EXPECT_EQ(changed.count(), 2);
}
