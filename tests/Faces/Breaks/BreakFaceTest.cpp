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
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    registerAll(defaults);
    ManualClock clock(QDateTime(QDate(2025, 3, 7), QTime(15, 0)));
    BreakController breaks(BreakController::Services{defaults, clock});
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
    EXPECT_TRUE(QRect(1, 1, size.width() - 2, size.height() - 2).contains(ink)) << rectText(ink);
    // The accent flame of a streak of one.
    EXPECT_TRUE(containsColor(on, env.theme.accent.toColor(), 12));

    face.setSettings(false, 20);
    const QImage off = render(size, face, env);
    if (qEnvironmentVariableIsSet("VELMARCH_SAVE_RENDERS"))
        off.save(QStringLiteral("/tmp/breakface.png"));
    EXPECT_GT(inkBounds(off, env.theme.background.toColor()).height(), ink.height());
    EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);
}
