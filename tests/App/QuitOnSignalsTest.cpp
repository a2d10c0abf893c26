#include "App/QuitOnSignals.h"
#include "Core/PromisedWork.h"

#include <QCoreApplication>
#include <QTimer>

#include <csignal>

#include <gtest/gtest.h>

// SIGTERM at logout ends the event loop in order, so what is saved on quit
// is saved.
TEST(QuitOnSignals, terminationQuitsTheEventLoopInOrder)
{
    QuitOnSignals quitOnSignals;
    bool aboutToQuit = false;
    QObject context;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] { aboutToQuit = true; });
    bool timedOut = false;
    QTimer::singleShot(0, &context, [] { std::raise(SIGTERM); });
    QTimer::singleShot(5000, &context, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(aboutToQuit);
}

// A call answered as accepted before the signal is applied before the event loop ends, however
// long after the signal that is: the quit waits while what it waits for is under way.
TEST(QuitOnSignals, aQuitFirstFinishesWhatWasPromised)
{
    QuitOnSignals quitOnSignals;
    QObject context;
    const quint64 promise = PromisedWork::begin(QStringLiteral("the import of a.velmarch"));
    bool keptBeforeQuit = false;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &context, [&] {
        keptBeforeQuit = !PromisedWork::pending();
    });
    bool timedOut = false;
    QTimer::singleShot(0, &context, [] { std::raise(SIGTERM); });
    // Well past the time a quit once had, well within the time it may stand still.
    QTimer::singleShot(2000, &context, [promise] { PromisedWork::end(promise); });
    QTimer::singleShot(30000, &context, [&] {
        timedOut = true;
        QCoreApplication::exit(1);
    });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_FALSE(timedOut);
    EXPECT_TRUE(keptBeforeQuit);
}
