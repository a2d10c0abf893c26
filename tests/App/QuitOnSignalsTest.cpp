#include "App/QuitOnSignals.h"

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
