/*
 * Checks how a project name is picked out of command line words, and how a series of busy and idle
 * readings becomes one build job. The second test feeds a single Watch three seconds at a time, so
 * each expectation depends on the readings before it.
 */
#include "Sources/XcodeBuildSource.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

using XcodeBuildSource::Reading;

TEST(XcodeBuildSource, projectFromDerivedData)
{
    struct Case
    {
        const char *name;
        QStringList args;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"hash after the last dash",
         {"-x",
          "/Users/me/Library/Developer/Xcode/DerivedData/MyApp-gfqkzpwt/Build/"
          "Intermediates.noindex/a.o"},
         QStringLiteral("MyApp")},
        {"dashes in the name", {"/DerivedData/My-App-abcdef"}, QStringLiteral("My-App")},
        {"a folder without a dash passes to the next word",
         {"/DerivedData/Plain/Build", "/DerivedData/Next-abc/x"},
         QStringLiteral("Next")},
        {"no derived data", {"clang", "-c", "main.c"}, std::nullopt},
        {"empty", {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XcodeBuildSource::project(c.args), c.expected);
    }
    EXPECT_FALSE(XcodeBuildSource::read().busy) << "no build service on this platform";
}

TEST(XcodeBuildSource, watchChangesItsMindAfterTwoReadings)
{
    const QDateTime t0(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    const Reading idle;
    const Reading busy{true, std::nullopt, QStringLiteral("/opt/Xcode.app")};
    // Differs from busy in both fields, so one reading shows that a missing project is filled in
    // while the app already known is kept.
    const Reading busyNamed{true, QStringLiteral("MyApp"), QStringLiteral("/opt/Other.app")};

    XcodeBuildSource::Watch watch;
    EXPECT_FALSE(watch.job(busy, t0));
    // The second busy reading in a row starts the job, and its id and start time come from this
    // reading, not from the one at t0.
    std::optional<Job> job = watch.job(busy, t0.addSecs(3));
    ASSERT_TRUE(job);
    EXPECT_EQ(job->id, QStringLiteral("xcode:%1").arg(t0.addSecs(3).toSecsSinceEpoch()));
    EXPECT_EQ(job->title, "Xcode build");
    EXPECT_EQ(job->started, t0.addSecs(3));
    EXPECT_FALSE(job->detail);
    EXPECT_EQ(job->host, (JobHost{"/opt/Xcode.app", std::nullopt, std::nullopt}));

    // The first known project stays; the app found first stays too.
    job = watch.job(busyNamed, t0.addSecs(6));
    EXPECT_EQ(job->detail, "MyApp");
    EXPECT_EQ(job->host->app, "/opt/Xcode.app");

    // One quiet reading between steps keeps the build; two end it.
    EXPECT_TRUE(watch.job(idle, t0.addSecs(9)));
    // Busy again at 12 s cancels the quiet reading at 9 s, so the one at 15 s counts as the first
    // and only 18 s ends the build.
    EXPECT_TRUE(watch.job(busy, t0.addSecs(12)));
    EXPECT_TRUE(watch.job(idle, t0.addSecs(15)));
    EXPECT_FALSE(watch.job(idle, t0.addSecs(18)));
    EXPECT_EQ(watch, XcodeBuildSource::Watch{});

    // Alternating readings never start a build.
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(watch.job(i % 2 ? idle : busy, t0.addSecs(21 + 3 * i)));
}
