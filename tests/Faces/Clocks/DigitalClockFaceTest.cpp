/*
 * Checks the digital clock face by its size rule, the texts it forms for a moment, the redraws it
 * asks for and the pixels it paints. The environment brings the time, the theme and whether the
 * face is current; the options bring the hour setting, the seconds and the font. Table tests name
 * each case through SCOPED_TRACE, so a failure tells which row broke. The default locale is shared
 * by the whole process and has to be set before texts are formed.
 */
#include "Faces/Clocks/DigitalClockFace.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Support/DirtyRect.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// Keeps the day and the zone fixed, so only the time of day and the current flag vary between
// cases. The locale it sets gives the date its US English form and makes ClockHours::Auto mean 12
// hours. A test that builds its Environment by hand has to set the locale itself.
Environment environmentAt(const QTime &time, bool current = true)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.isCurrentFace = current;
    env.now = QDateTime(QDate(2024, 3, 1), time, QTimeZone("Europe/London"));
    return env;
}

ClockOptions optionsWith(bool seconds, ClockHours hours = ClockHours::Auto)
{
    ClockOptions options;
    options.seconds = seconds;
    options.hours = hours;
    return options;
}

// Pixels close to a colour, as (lowest row, count).
struct Found
{
    // Stays -1 when no pixel matches, so check count before comparing rows.
    int lastRow = -1;
    int firstRow = -1;
    int count = 0;
};

// Counts a pixel when red, green and blue each lie within the tolerance; alpha is not looked at.
// For pure red and a tolerance of 12, (243, 12, 0) counts and (242, 0, 0) does not, so the
// half-covered edges of a glyph drop out.
Found find(const QImage &image, const QColor &color, int tolerance = 12)
{
    Found found;
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < pixels.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            if (qAbs(qRed(line[x]) - color.red()) <= tolerance
                && qAbs(qGreen(line[x]) - color.green()) <= tolerance
                && qAbs(qBlue(line[x]) - color.blue()) <= tolerance) {
                if (found.firstRow < 0)
                    found.firstRow = y;
                found.lastRow = y;
                ++found.count;
            }
        }
    }
    return found;
}

} // namespace

// The base is the smaller of a width term and half the height. At 1440×900 the width gives 0.3 ×
// 1440 = 432 against 450; with seconds the factor is 0.22, which gives 316.8. The type scale
// multiplies afterwards: 1.2 × 432 = 518.4 may exceed half the height.
TEST(DigitalClockFace, baseFollowsTheShorterTerm)
{
    struct Case
    {
        const char *name;
        QSizeF size;
        qreal typeScale;
        bool seconds;
        qreal expected;
    };
    const Case cases[] = {
        {"laptop screen, no seconds: the width term", {1440, 900}, 1, false, 432},
        {"laptop screen with seconds", {1440, 900}, 1, true, 316.8},
        {"tall narrow area: the width term", {300, 1000}, 1, false, 90},
        {"wide short area: half the height", {2000, 200}, 1, false, 100},
        {"type scale multiplies", {1440, 900}, 1.2, false, 518.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(DigitalClockFace::base(c.size, c.typeScale, c.seconds), c.expected, 1e-9);
    }
}

// Seconds that are switched off give an empty text, but seconds on a face that is not current give
// "00": the digits keep their place and stop running.
TEST(DigitalClockFace, textsFollowTheHourSettingAndTheTimeline)
{
    struct Case
    {
        const char *name;
        QTime time;
        ClockOptions options;
        bool current;
        DigitalClockFace::Texts expected;
    };
    const QString date = QStringLiteral("Friday, March 1");
    const Case cases[] = {
        {"12-hour form drops the leading zero",
         {9, 5},
         optionsWith(false, ClockHours::Twelve),
         true,
         {"9:05", "", date}},
        {"24-hour form keeps it",
         {9, 5},
         optionsWith(false, ClockHours::TwentyFour),
         true,
         {"09:05", "", date}},
        {"half past midnight reads 12 on a 12-hour clock",
         {0, 30},
         optionsWith(false, ClockHours::Twelve),
         true,
         {"12:30", "", date}},
        {"auto follows the US locale's 12 hours",
         {21, 5},
         optionsWith(false),
         true,
         {"9:05", "", date}},
        {"seconds tick on the current face",
         {10, 9, 37},
         optionsWith(true, ClockHours::TwentyFour),
         true,
         {"10:09", "37", date}},
        {"off the current face seconds read 00",
         {10, 9, 37},
         optionsWith(true, ClockHours::TwentyFour),
         false,
         {"10:09", "00", date}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DigitalClockFace face(c.options);
        EXPECT_EQ(face.texts(environmentAt(c.time, c.current)), c.expected);
    }
}

// Puts one face through a run of moments and settings, so texts kept from an earlier call must
// give way to new ones. The order of the steps matters, as each is chosen for what differs from
// the one before.
TEST(DigitalClockFace, oneFaceFollowsEveryTurnAndSettingThroughItsKeptTexts)
{
    struct Step
    {
        const char *name;
        QDateTime at;
        ClockHours hours;
        DigitalClockFace::Texts expected;
    };
    const QTimeZone london("Europe/London");
    const QString friday = QStringLiteral("Friday, March 1");
    const QString saturday = QStringLiteral("Saturday, March 2");
    // From the third step to the fourth the minute stays the same, so only the hour setting can
    // turn "00:00" into "12:00". The fifth goes back a day, which a check for later times alone
    // would miss. The last is a different instant with the same wall clock, and must read the
    // same.
    const Step steps[] = {
        {"a second",
         {{2024, 3, 1}, {23, 59, 58}, london},
         ClockHours::TwentyFour,
         {"23:59", "58", friday}},
        {"the next",
         {{2024, 3, 1}, {23, 59, 59}, london},
         ClockHours::TwentyFour,
         {"23:59", "59", friday}},
        {"a new day",
         {{2024, 3, 2}, {0, 0, 0}, london},
         ClockHours::TwentyFour,
         {"00:00", "00", saturday}},
        {"a new hour setting",
         {{2024, 3, 2}, {0, 0, 1}, london},
         ClockHours::Twelve,
         {"12:00", "01", saturday}},
        {"back in time",
         {{2024, 3, 1}, {9, 5, 7}, london},
         ClockHours::Twelve,
         {"9:05", "07", friday}},
        {"another zone's wall clock",
         {{2024, 3, 1}, {9, 5, 7}, QTimeZone("Asia/Kolkata")},
         ClockHours::Twelve,
         {"9:05", "07", friday}},
    };
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    DigitalClockFace face(optionsWith(true, ClockHours::TwentyFour));
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        face.setOptions(optionsWith(true, s.hours));
        // The running seconds expected here need the default isCurrentFace to count as current.
        Environment env;
        env.now = s.at;
        EXPECT_EQ(face.texts(env), s.expected);
    }
}

// A redraw each second is needed only where the seconds run; a background face shows a fixed "00"
// and can wait for the minute.
TEST(DigitalClockFace, redrawsEverySecondOnlyWhileSecondsShowOnTheCurrentFace)
{
    struct Case
    {
        const char *name;
        bool seconds;
        bool current;
        Redraw expected;
    };
    const Case cases[] = {
        {"seconds on the current face", true, true, Redraw::NextSecond},
        {"seconds on a face in the background", true, false, Redraw::NextMinute},
        {"no seconds", false, true, Redraw::NextMinute},
        {"no seconds, background", false, false, Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const DigitalClockFace face(optionsWith(c.seconds));
        EXPECT_EQ(face.nextRedraw(environmentAt({10, 0}, c.current)), c.expected);
    }
}

TEST(DigitalClockFace, timeAndDateStayInsideTheFrameAtEverySize)
{
    struct Case
    {
        const char *name;
        QSize size;
        bool seconds;
        qreal typeScale;
        ClockFont font;
    };
    const Case cases[] = {
        {"full HD", {1920, 1080}, false, 1, ClockFont::Rounded},
        {"full HD with seconds", {1920, 1080}, true, 1, ClockFont::Rounded},
        {"largest type with seconds", {1440, 900}, true, 1.2, ClockFont::Rounded},
        {"tall narrow widget", {200, 420}, true, 1.2, ClockFont::Standard},
        {"wide short strip", {900, 120}, true, 1.2, ClockFont::Serif},
        {"monospaced digits wider than the face at the largest type",
         {1280, 720},
         false,
         1.2,
         ClockFont::Mono},
        {"wide seven-segment digits", {640, 360}, true, 1.2, ClockFont::Lcd},
        {"tiny preview", {64, 40}, true, 1, ClockFont::Grotesk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClockOptions options = optionsWith(c.seconds, ClockHours::TwentyFour);
        options.font = c.font;
        const DigitalClockFace face(options);
        Environment env = environmentAt({23, 58, 48});
        env.faceTypeScale = c.typeScale;
        const QImage image = render(c.size, face, env);
        const QRect ink = inkBounds(image, env.theme.background.toColor());
        ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
        // Only the sides have a margin; the stack may use the whole height.
        const int inset = int(0.04 * c.size.width()) + 1;
        // At 1920 wide the inset is int(76.8) + 1 = 77 pixels on each side, and at 64 wide it is
        // 3. Top and bottom give up one row each, so ink that reaches the first or last row fails.
        EXPECT_TRUE(QRect(QPoint(), c.size).adjusted(inset, 1, -inset, -1).contains(ink))
            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x" << ink.height();
        // Type that is far too small would also stay inside the frame, so larger areas need ink
        // wider than a third of the face, which is more than 640 pixels at 1920.
        if (c.size.width() >= 640 && c.size.height() >= 360) {
            EXPECT_GT(ink.width(), c.size.width() / 3) << "the digits fill the face";
        }
    }
}

TEST(DigitalClockFace, dateLineSitsBelowTheTimeInTheSecondaryColour)
{
    const DigitalClockFace face(optionsWith(false));
    Environment env = environmentAt({10, 8});
    // Pure hues, so the anti-aliased edges of one colour never pass for the other.
    env.theme.primary = {1, 0, 0};
    env.theme.secondary = {0, 1, 0};
    env.theme.background = {0, 0, 0};
    const QImage image = render({1280, 720}, face, env);
    const Found time = find(image, env.theme.primary.toColor());
    const Found date = find(image, env.theme.secondary.toColor());
    // The counts come first because a missing colour leaves its rows at -1, and any date row would
    // then pass as lying below the time.
    ASSERT_GT(time.count, 1000);
    ASSERT_GT(date.count, 50);
    EXPECT_GT(date.firstRow, time.lastRow);
}

// Green and blue may reach half of red plus 2: a red of 200 allows 102, while a neutral grey of
// 200 fails. The scan covers the background as well as the text.
TEST(DigitalClockFace, nightPaletteDrawsOnlyInItsReds)
{
    const DigitalClockFace face(optionsWith(true));
    Environment env = environmentAt({4, 12, 30});
    env.theme = Theme::night();
    const QImage image = render({1280, 720}, face, env).convertToFormat(QImage::Format_ARGB32);
    // An image left black would pass the scan below, so both text colours must be found first.
    EXPECT_TRUE(containsColor(image, env.theme.primary.toColor()));
    EXPECT_TRUE(containsColor(image, env.theme.secondary.toColor()));
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            ASSERT_LE(qGreen(line[x]), qRed(line[x]) / 2 + 2) << x << "," << y;
            ASSERT_LE(qBlue(line[x]), qRed(line[x]) / 2 + 2) << x << "," << y;
        }
    }
}

// Paints the same 640×360 logical area at one and at two pixels per unit. A layout done in logical
// units puts each edge of the ink at twice its plain position.
TEST(DigitalClockFace, sharpScreensDrawTheSameLayoutInTwiceThePixels)
{
    const DigitalClockFace face(optionsWith(true));
    const Environment env = environmentAt({10, 8, 15});
    const QColor background = env.theme.background.toColor();
    const QRect plain = inkBounds(render({640, 360}, face, env), background);

    QImage sharp(1280, 720, QImage::Format_ARGB32_Premultiplied);
    sharp.setDevicePixelRatio(2);
    sharp.fill(background);
    QPainter painter(&sharp);
    painter.setRenderHint(QPainter::Antialiasing);
    face.paint(painter, QRectF(0, 0, 640, 360), env);
    // The painter has to finish with the image before the ratio is changed and the pixels are
    // measured.
    painter.end();
    sharp.setDevicePixelRatio(1);
    const QRect doubled = inkBounds(sharp, background);

    ASSERT_FALSE(plain.isEmpty());
    // Some slack is needed even for a perfect match: a last plain column of 99 covers the sharp
    // columns 198 and 199, so the right edge is 199 and not 198.
    EXPECT_NEAR(doubled.left(), 2 * plain.left(), 4);
    EXPECT_NEAR(doubled.top(), 2 * plain.top(), 4);
    EXPECT_NEAR(doubled.right(), 2 * plain.right(), 4);
    EXPECT_NEAR(doubled.bottom(), 2 * plain.bottom(), 4);
}

// A rect that is too small would leave stale pixels on screen. Going from 9 to 10 changes both
// digits of the seconds, and the turn of a minute or day also changes texts outside them, so there
// the whole face is expected.
TEST(DigitalClockFace, theDirtyRectHoldsEveryPixelTheNextSecondChanges)
{
    struct Case
    {
        const char *name;
        QTime time;
        QSize size;
        ClockHours hours;
        qreal typeScale;
        bool whole; // the next second repaints the whole face
    };
    const Case cases[] = {
        {"a second within the minute",
         QTime(10, 15, 7),
         QSize(1000, 600),
         ClockHours::Auto,
         1.0,
         false},
        {"nine to ten", QTime(10, 15, 9), QSize(1000, 600), ClockHours::TwentyFour, 1.2, false},
        {"a tall face", QTime(9, 5, 41), QSize(500, 900), ClockHours::Twelve, 0.8, false},
        {"the minute turns", QTime(10, 15, 59), QSize(1000, 600), ClockHours::Auto, 1.0, true},
        {"the day turns", QTime(23, 59, 59), QSize(1000, 600), ClockHours::TwentyFour, 1.0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DigitalClockFace face(optionsWith(true, c.hours));
        Environment env = environmentAt(c.time);
        env.theme = Theme::light();
        env.faceTypeScale = c.typeScale;
        expectDirtyCoversTheNextSecond(face, env, c.size, c.whole, 0.25);
    }
}

// Without running seconds the next change is in the time itself, so the dirty rect has to equal
// the bounds. The second face has seconds switched on but is not current, and must fall back to
// the minute as it does in the redraw test.
TEST(DigitalClockFace, theWholeFaceIsDirtyWhenOnlyMinutesTick)
{
    DigitalClockFace face(optionsWith(false));
    const QRectF bounds(0, 0, 800, 600);
    EXPECT_EQ(face.dirtyRect(bounds, environmentAt(QTime(10, 15, 7))), bounds);
    DigitalClockFace seconds(optionsWith(true));
    EXPECT_EQ(seconds.dirtyRect(bounds, environmentAt(QTime(10, 15, 7), false)), bounds)
        << "a face off screen ticks by the minute";
}
