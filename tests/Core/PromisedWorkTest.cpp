#include "Core/PromisedWork.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

// What a quit waits for: it runs once the last promise ends, on the waiter's thread, even
// when the promise ends on another.
TEST(PromisedWork, aWaiterRunsOnceTheLastPromiseEnds)
{
    ASSERT_FALSE(PromisedWork::pending());
    QObject context;
    int ran = 0;
    PromisedWork::whenDone(&context, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "nothing pending: at once";

    const quint64 progress = PromisedWork::progress();
    const quint64 first = PromisedWork::begin(QStringLiteral("the import of a.velmarch"));
    const quint64 second = PromisedWork::begin(QStringLiteral("writing b.json"));
    EXPECT_EQ(PromisedWork::left(),
              (QStringList{QStringLiteral("the import of a.velmarch"),
                           QStringLiteral("writing b.json")}));
    PromisedWork::whenDone(&context, [&] { ++ran; });
    PromisedWork::end(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 1) << "one still pending";

    std::thread([second] { PromisedWork::end(second); }).join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 2; }, 5000));
    EXPECT_FALSE(PromisedWork::pending());
    EXPECT_GT(PromisedWork::progress(), progress) << "a quit sees the work move";

    // A waiter whose context went is dropped.
    const quint64 third = PromisedWork::begin(QStringLiteral("c"));
    {
        QObject gone;
        PromisedWork::whenDone(&gone, [&] { ++ran; });
    }
    PromisedWork::end(third);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);
}

// Calls that keep coming while a quit waits never hold it: a waiter waits only for the work
// promised before it asked.
TEST(PromisedWork, aWaiterIsNotHeldByWorkPromisedAfterIt)
{
    QObject context;
    int ran = 0;
    const quint64 before = PromisedWork::begin(QStringLiteral("the import of a.velmarch"));
    PromisedWork::whenDone(&context, [&] { ++ran; });
    const quint64 after = PromisedWork::begin(QStringLiteral("the import of b.velmarch"));
    PromisedWork::end(before);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ran == 1; }, 5000));
    EXPECT_TRUE(PromisedWork::pending());
    PromisedWork::end(after);
}
