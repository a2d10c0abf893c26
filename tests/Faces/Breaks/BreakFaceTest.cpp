/*
 * Checks the breaks face from its wording up to its picture and its spoken parts. The text and day
 * status helpers are tested alone with plain numbers. The two larger tests run a real
 * BreakController over temporary settings and a manual clock, take one eye break and hand the
 * controller to the face, so that the numbers drawn and read come from a live record. The order
 * matters there: settings are registered before the controller is built, and the break is finished
 * before the face is drawn or read.
 */
#include "Faces/Breaks/BreakFace.h"
#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Breaks/BreakFaceParts.h"
#include "Faces/Kit/Environment.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(BreakFace, texts)
{
    EXPECT_EQ(BreakFace::streakText(0), "0-day streak");
    EXPECT_EQ(BreakFace::streakText(1), "1-day streak");
    EXPECT_EQ(BreakFace::streakText(12), "12-day streak");
    EXPECT_EQ(BreakFace::breaksTakenText(0, 0), "None yet");
    // The second number is the total, taken plus skipped: 3 + 1 = 4. With a total of zero the text
    // changes to words.
    EXPECT_EQ(BreakFace::breaksTakenText(3, 1), "3 of 4");
    EXPECT_EQ(BreakFace::breaksTakenText(0, 2), "0 of 2");
}

TEST(BreakFace, dayStatusDecidesTheDot)
{
    struct Case
    {
        const char *name;
        int taken;
        int skipped;
        DayStatus status;
    };
    // A day can be kept despite a skipped break: three of four is enough, two of three is not. A
    // day without breaks has a status of its own, so it does not count as skipped.
    const Case cases[] = {
        {"three and one kept", 3, 1, DayStatus::Kept},
        {"two and one skipped", 2, 1, DayStatus::Skipped},
        {"none taken", 0, 2, DayStatus::Skipped},
        {"no breaks", 0, 0, DayStatus::NoBreaks},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dayStatus(BreakDay{"d", 0, c.taken, c.skipped, 0}), c.status);
    }
    EXPECT_EQ((BalanceRing{std::nullopt}).accessibleLabel(), "No screen balance yet");
    EXPECT_EQ((BalanceRing{90}).accessibleLabel(), "Screen balance 90 out of 100");
}

// The face draws the scheduler's live numbers, and the off line only while
// breaks are off.
TEST(BreakFace, drawsTheLiveRecordInsideItsBounds)
{
    // The settings live in a temporary folder, so a run neither reads nor changes those of the
    // user.
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(15, 0)));
    BreakController breaks(BreakController::Services{defaults, clock});
    // Starting and finishing this rest leaves one break taken today, which makes the streak of one
    // that the accent check below relies on.
    breaks.rest(BreakKind::Eye, BreakOrigin::Manual, clock.now());
    breaks.finish(false, true);

    Environment env;
    env.now = clock.now();
    const QSize size(900, 600);
    BreakFace face(&breaks);
    face.setSettings(true, 20);
    const QImage on = render(size, face, env);
    const QRect ink = inkBounds(on, env.theme.background.toColor());
    EXPECT_FALSE(ink.isEmpty());
    // The outermost pixel on every side must stay background, so anything cut off at the edge
    // shows up as ink there.
    EXPECT_TRUE(QRect(1, 1, size.width() - 2, size.height() - 2).contains(ink)) << rectText(ink);
    // The accent flame of a streak of one.
    EXPECT_TRUE(containsColor(on, env.theme.accent.toColor(), 12));

    face.setSettings(false, 20);
    const QImage off = render(size, face, env);
    // Saves the picture for a look by eye when the variable is set; the checks do not depend on
    // it.
    if (qEnvironmentVariableIsSet("VELMARCH_SAVE_RENDERS"))
        off.save(QStringLiteral("/tmp/breakface.png"));
    // The line that says breaks are off adds height to the drawing, so taller ink than before
    // shows that it appeared.
    EXPECT_GT(inkBounds(off, env.theme.background.toColor()).height(), ink.height());
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);
}

// A reader hears the streak, the ring and each statistic as one element,
// then each day of the strip by its wide name, where it is drawn.
TEST(BreakFace, readsEachPieceInItsOwnWords)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(15, 0)));
    BreakController breaks(BreakController::Services{defaults, clock});
    breaks.rest(BreakKind::Eye, BreakOrigin::Manual, clock.now());
    breaks.finish(false, true);

    Environment env;
    env.now = clock.now();
    const QRectF bounds(0, 0, 900, 600);
    BreakFace face(&breaks);
    face.setSettings(false, 20);
    QStringList heard;
    QList<QRectF> days;
    for (const AccessiblePart &part : face.accessibleParts(bounds, env)) {
        EXPECT_EQ(part.role, AccessibleRole::Text);
        EXPECT_TRUE(part.parts.empty());
        EXPECT_TRUE(bounds.contains(part.rect)) << part.name.toStdString();
        heard.append(part.name);
        // Only the days join name and status with a colon; the statistics use a comma. That is how
        // the strip is picked out of the flat list, so a colon in another part's name would break
        // the count of seven below.
        if (part.name.contains(u": "_qs))
            days.append(part.rect);
    }
    const QLocale locale;
    // Builds the expected name from the default locale, as weekday names differ between machines.
    // The argument counts days back from Friday 7 March 2025, so 6 is the Saturday before and 0 is
    // today.
    const auto day = [&](int back, const QString &word) -> QString {
        return locale.standaloneDayName(QDate(2025, 3, 7).addDays(-back).dayOfWeek(),
                                        QLocale::LongFormat)
               + u": "_qs + word;
    };
    const QStringList expected{u"1-day streak"_qs,
                               u"No screen balance yet"_qs,
                               u"Screen time, 0m"_qs,
                               u"Breaks taken, 1 of 1"_qs,
                               u"Longest session, 0m"_qs,
                               day(6, u"no breaks"_qs),
                               day(5, u"no breaks"_qs),
                               day(4, u"no breaks"_qs),
                               day(3, u"no breaks"_qs),
                               day(2, u"no breaks"_qs),
                               day(1, u"no breaks"_qs),
                               day(0, u"kept"_qs),
                               u"Eye breaks are off. Turn them on in Settings \u203a Breaks."_qs};
    EXPECT_EQ(heard, expected);
    // The loop below needs exactly seven rects to compare neighbours. Its slack of 0.01 absorbs
    // rounding in the column positions.
    ASSERT_EQ(days.size(), 7);
    for (qsizetype i = 1; i < days.size(); ++i)
        EXPECT_LE(days[i - 1].right(), days[i].left() + 0.01)
            << "the days stand apart, left to right";
}
