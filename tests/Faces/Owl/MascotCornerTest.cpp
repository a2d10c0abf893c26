/*
 * Checks when the small corner owl shows, where it sits and how often it wants to be redrawn. The
 * static stepsAside() and owlRect() are tested with plain values. The other tests use a Fixture,
 * write settings as strings into its Defaults and read the outcome from a live MascotCorner, so
 * they also cover how stored text becomes a place or a look.
 */
#include "Faces/Owl/MascotCorner.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Kit/Environment.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Stands in for the board document: "buddy" in the text means the board holds one.
bool holdsBuddy(Face, const std::optional<QString> &boards)
{
    // Without a board document the answer is false. The face is ignored, so a wrong answer for a
    // face that is not a board can only come from MascotCorner itself.
    return boards && boards->contains(QStringLiteral("buddy"));
}

// The order of the members matters: they are built from top to bottom and destroyed in reverse.
// The directory must exist before defaults gets its path, and the corner is built from jobs and
// defaults, so it comes last and goes first.
struct Fixture
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    MascotCorner corner{jobs, defaults, holdsBuddy};
};

} // namespace

TEST(MascotCorner, stepsAsideWhereItWouldClash)
{
    struct Case
    {
        const char *name;
        Face face;
        // Empty when the case has no look to pass on.
        std::optional<FaceStyle> style;
        std::optional<QString> boards;
        bool expected;
    };
    // Cases come in pairs that clash and do not clash, so a rule that is too broad fails as well
    // as one that is missing. Captions hides the owl on now playing but not on the digital clock,
    // and the same "[buddy]" text counts for a board but not for the note face.
    const Case cases[] = {
        {"the buddy face has its own owl", Face::Buddy, std::nullopt, {}, true},
        {"now playing in cover", Face::NowPlaying, FaceStyle::Cover, {}, false},
        {"now playing in captions", Face::NowPlaying, FaceStyle::Captions, {}, true},
        {"now playing in spotlight", Face::NowPlaying, FaceStyle::Spotlight, {}, true},
        {"now playing in stardust", Face::NowPlaying, FaceStyle::Stardust, {}, true},
        {"analog clock in edge", Face::AnalogClock, FaceStyle::Edge, {}, true},
        {"analog clock in classic", Face::AnalogClock, FaceStyle::Classic, {}, false},
        {"a lyric look means nothing to another face",
         Face::DigitalClock,
         FaceStyle::Captions,
         {},
         false},
        {"a board with a buddy widget", Face::Board2, std::nullopt, "[buddy]", true},
        {"a board without one", Face::Board2, std::nullopt, "[clock]", false},
        {"a buddy widget on the boards does not matter to other faces",
         Face::Note,
         std::nullopt,
         "[buddy]",
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MascotCorner::stepsAside(c.face, c.style, c.boards, holdsBuddy), c.expected);
    }
}

TEST(MascotCorner, readsTheStoredPlaceAndLooks)
{
    struct Case
    {
        const char *name;
        Face face;
        // Raw keys and values as they lie in the settings, including ones that no current choice
        // matches.
        QList<QPair<QString, QString>> stored;
        bool shown;
    };
    // Unknown text must fall back to a choice that shows the owl: "top" as a place and "karaoke"
    // as a look both leave it visible. Looks are stored per face, so an edge dial saved for the
    // analog clock has no effect while the digital clock shows.
    const Case cases[] = {
        {"shown by default", Face::DigitalClock, {}, true},
        {"off hides it everywhere", Face::DigitalClock, {{"mascot", "off"}}, false},
        {"an unknown place counts as bottom trailing", Face::DigitalClock, {{"mascot", "top"}}, true},
        {"the buddy face hides it", Face::Buddy, {{"mascot", "bottomLeading"}}, false},
        {"edge dial on the analog clock", Face::AnalogClock, {{"style.analogClock", "edge"}}, false},
        {"edge dial stored while another face shows",
         Face::DigitalClock,
         {{"style.analogClock", "edge"}},
         true},
        {"lyrics on now playing", Face::NowPlaying, {{"style.nowPlaying", "captions"}}, false},
        {"an unknown now-playing look is cover",
         Face::NowPlaying,
         {{"style.nowPlaying", "karaoke"}},
         true},
        {"a board holding a buddy", Face::Board1, {{"widgetBoards", "{\"buddy\"}"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps settings stored by one case out of the next.
        Fixture f;
        for (const auto &[key, value] : c.stored)
            f.defaults.setString(key, value);
        f.corner.setFace(c.face);
        EXPECT_EQ(f.corner.isShown(), c.shown);
    }
}

TEST(MascotCorner, sitsInTheChosenBottomCorner)
{
    const QRectF space(0, 0, 2000, 1000);
    struct Case
    {
        const char *name;
        MascotPlace place;
        Qt::LayoutDirection direction;
        QRectF expected;
    };
    // 0.13 of the height in size, 0.039 of the height from both edges.
    const Case cases[] = {
        {"bottom leading is left", MascotPlace::BottomLeading, Qt::LeftToRight, {39, 831, 130, 130}},
        {"bottom trailing is right",
         MascotPlace::BottomTrailing,
         Qt::LeftToRight,
         {1831, 831, 130, 130}},
        {"leading is right from right to left",
         MascotPlace::BottomLeading,
         Qt::RightToLeft,
         {1831, 831, 130, 130}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With a height of 1000 the side is 130 and the margin 39, so y is 1000 − 39 − 130 = 831.
        // On the left x is 39, on the right 2000 − 39 − 130 = 1831. The width moves the owl but
        // does not change its size. Leading and trailing swap sides when the direction is right to
        // left.
        const QRectF owl = MascotCorner::owlRect(space, c.place, c.direction);
        EXPECT_NEAR(owl.x(), c.expected.x(), 1e-6);
        EXPECT_NEAR(owl.y(), c.expected.y(), 1e-6);
        EXPECT_NEAR(owl.width(), c.expected.width(), 1e-6);
        EXPECT_NEAR(owl.height(), c.expected.height(), 1e-6);
    }
}

TEST(MascotCorner, drawsOnlyInItsCornerAndNothingWhenOff)
{
    Fixture f;
    Environment env;
    env.now = QDateTime(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());
    // Keeps the owl still, so the redraw rate checked below is the slow one.
    env.isCurrentFace = false;
    f.defaults.setString(QStringLiteral("mascot"), QStringLiteral("bottomLeading"));
    const QSize size(800, 500);
    const QRect ink = inkBounds(render(size, f.corner, env), env.theme.background.toColor());
    // Guards the check below, which is about where the owl is drawn and needs something drawn.
    ASSERT_FALSE(ink.isEmpty());
    // At 800×500 the owl is 65 wide at (19.5, 415.5). Rounded outwards that is 66 wide at (19,
    // 415), and two more pixels on each side leave room for soft edges: 70 wide at (17, 413).
    EXPECT_TRUE(MascotCorner::owlRect(QRectF(QPointF(), size), MascotPlace::BottomLeading)
                    .toAlignedRect()
                    .adjusted(-2, -2, 2, 2)
                    .contains(ink));
    EXPECT_EQ(f.corner.nextRedraw(env), Redraw::NextMinute);

    f.defaults.setString(QStringLiteral("mascot"), QStringLiteral("off"));
    EXPECT_TRUE(inkBounds(render(size, f.corner, env), env.theme.background.toColor()).isEmpty());
    // A hidden owl must not wake the host at all, not even once a minute.
    EXPECT_EQ(f.corner.nextRedraw(env), Redraw::Never);
}

TEST(MascotCorner, followsItsSettingsAndFaceChangedAfterItLooked)
{
    Fixture f;
    f.corner.setFace(Face::NowPlaying);
    // Asking before the setting changes is the point of this test: an answer kept from this first
    // look would make the next check fail.
    ASSERT_TRUE(f.corner.isShown());
    f.defaults.setString(QStringLiteral("style.nowPlaying"), QStringLiteral("captions"));
    EXPECT_FALSE(f.corner.isShown()) << "a lyric look";
    // The captions look is still stored for now playing, so only the change of face can bring the
    // owl back.
    f.corner.setFace(Face::DigitalClock);
    EXPECT_TRUE(f.corner.isShown()) << "another face";
    // Nothing is stored under "mascot" yet, so this is the default place, and the next lines show
    // that a later choice replaces it.
    EXPECT_EQ(f.corner.place(), MascotPlace::BottomTrailing);
    f.defaults.setString(QStringLiteral("mascot"), QStringLiteral("bottomLeading"));
    EXPECT_EQ(f.corner.place(), MascotPlace::BottomLeading);
}
