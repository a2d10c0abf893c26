/*
 * Runs a table of battery readings through BatterySource::job at one fixed time and compares the
 * resulting progress job with the row's expectation. Rows that expect no job end after the
 * presence check.
 */
#include "Platform/BatterySource.h"

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

using Reading = BatterySource::Reading;

TEST(BatterySource, chargingJob)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);
    struct Case
    {
        const char *name;
        std::optional<Reading> reading;
        bool job;
        std::optional<double> progress;
        std::optional<QString> detail;
    };
    // A reading holds the percentage, charging, on AC and the minutes to full. Both -1 and 0
    // minutes leave the detail unset, while 135 minutes splits into 2 × 60 + 15 and reads "2 h 15
    // min to full".
    const Case cases[] = {
        {"no battery", std::nullopt, false, {}, {}},
        {"charging on AC at 99 %", Reading{99, true, true, -1}, true, 0.99, std::nullopt},
        {"full", Reading{100, true, true, 5}, false, {}, {}},
        {"charging but not on AC", Reading{50, true, false, 30}, false, {}, {}},
        {"on AC, not charging", Reading{80, false, true, -1}, false, {}, {}},
        {"59 minutes", Reading{40, true, true, 59}, true, 0.40, QStringLiteral("59 min to full")},
        {"60 minutes", Reading{40, true, true, 60}, true, 0.40, QStringLiteral("1 h 0 min to full")},
        {"135 minutes",
         Reading{4, true, true, 135},
         true,
         0.04,
         QStringLiteral("2 h 15 min to full")},
        {"zero minutes", Reading{97, true, true, 0}, true, 0.97, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Job> job = BatterySource::job(c.reading, now);
        ASSERT_EQ(job.has_value(), c.job);
        // The assertion has already matched presence with the row, so an empty job is the expected
        // result here and must not be dereferenced.
        if (!job)
            continue;
        EXPECT_EQ(job->id, "battery");
        EXPECT_EQ(job->title, "Battery");
        EXPECT_EQ(job->state, Job::State::Running);
        EXPECT_EQ(job->started, now);
        // Compared without a tolerance: 4 % has to give the very double that 0.04 denotes.
        EXPECT_EQ(job->progress, c.progress);
        EXPECT_EQ(job->detail, c.detail);
        EXPECT_FALSE(job->quiet);
        EXPECT_FALSE(job->host);
    }
    EXPECT_EQ(BatterySource::duration(45), "45 min");
}
