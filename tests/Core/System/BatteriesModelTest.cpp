/*
 * Drives a batteries model through its reading loop with a hand-held reader and a boot clock the
 * test moves. Following the model starts the loop, the reader parks the completion callback, and
 * the test calls it with a chosen list. Moving the clock past the pace and rechecking the sleeps
 * brings the next reading. The steps form one sequence, and later ones build on the list the model
 * kept before.
 */
#include "Core/System/BatteriesModel.h"
#include "Core/Time/ContinuousSleep.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono;
using Device = DeviceBatterySource::Device;
using Kind = DeviceBatterySource::Kind;

namespace {

// A reader whose readings the test finishes by hand.
struct Reader
{
    QList<std::function<void(BatteriesModel::Devices)>> pending;
    // The returned function holds a pointer to this object, so the Reader has to outlive the model
    // that calls it.
    BatteriesModel::Reader reader()
    {
        return [this](std::function<void(BatteriesModel::Devices)> done) {
            pending.append(std::move(done));
        };
    }
};

nanoseconds farBoot()
{
    // Lies 1000 hours ahead of the real boot time, so a sleep does not run out by itself and
    // recheckAll decides when it ends.
    return ContinuousSleep::bootTime() + hours(1000);
}

} // namespace

TEST(BatteriesModel, readsOnceWhileFollowedAndDropsLateReadings)
{
    Reader reader;
    nanoseconds boot = farBoot();
    BatteriesModel model(reader.reader(), [&] { return boot; });
    QSignalSpy changed(&model, &BatteriesModel::changed);
    const BatteriesModel::Devices mac{{Kind::Mac, 85, std::nullopt, true}};

    auto first = model.follow();
    auto second = model.follow();
    // The first reading is requested from the event loop, so events must run before a callback is
    // pending.
    QCoreApplication::processEvents();
    ASSERT_EQ(reader.pending.size(), 1); // one loop for both followers
    reader.pending.takeFirst()(mac);
    EXPECT_EQ(model.devices(), mac);
    EXPECT_EQ(changed.count(), 1);

    struct Case
    {
        const char *name;
        BatteriesModel::Devices reading;
        int notifications;
    };
    // Order matters: each reading is compared with the one before it, so the third row counts as
    // one change against the list left by the second.
    const Case cases[] = {
        {"an equal list is quiet", mac, 0},
        {"only charging differs", {{Kind::Mac, 85, std::nullopt, false}}, 1},
        {"only the case differs",
         {{Kind::Mac, 85, std::nullopt, false}, {Kind::AirPods, 50, 80, false}},
         1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = changed.count();
        // The pace has passed: the sleep's resume check ends it.
        boot += BatteriesModel::Pace + seconds(1);
        ContinuousSleep::recheckAll();
        ASSERT_EQ(reader.pending.size(), 1);
        reader.pending.takeFirst()(c.reading);
        EXPECT_EQ(changed.count() - before, c.notifications);
    }

    // Leaving while a reading runs: what it finds later is dropped.
    boot += BatteriesModel::Pace + seconds(1);
    ContinuousSleep::recheckAll();
    ASSERT_EQ(reader.pending.size(), 1);
    // Both handles must go, as one remaining follower would keep the loop alive.
    first.reset();
    second.reset();
    const BatteriesModel::Devices kept = model.devices();
    reader.pending.takeFirst()({});
    EXPECT_EQ(model.devices(), kept);

    // No reading while nobody follows, and an immediate one on return.
    boot += hours(1);
    ContinuousSleep::recheckAll();
    EXPECT_TRUE(reader.pending.isEmpty());
    auto again = model.follow();
    QCoreApplication::processEvents();
    EXPECT_EQ(reader.pending.size(), 1);
}
