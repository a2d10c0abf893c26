#include "Core/WorkPool.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

// The raster engine hands parts of a large fill to Qt's global pool and
// waits for them; our own work, however long it blocks, must not hold
// those threads.
TEST(WorkPool, aFillFinishesWhileEveryWorkerIsBlocked)
{
    // As on two cores, where Qt's pool has two threads.
    QThreadPool *global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    global->setMaxThreadCount(2);

    QThreadPool &work = WorkPool::shared();
    QSemaphore hold;
    QSemaphore started;
    const int blockers = work.maxThreadCount();
    for (int i = 0; i < blockers; ++i)
        work.start([&] {
            started.release();
            hold.acquire();
        });
    ASSERT_TRUE(started.tryAcquire(blockers, 10'000));

    // Should the fill wait on the blocked threads, this lets it go, late.
    std::atomic<bool> done{false};
    std::atomic<bool> rescued{false};
    std::thread watchdog([&] {
        for (int i = 0; i < 100 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!done) {
            rescued = true;
            hold.release(blockers);
        }
    });

    QImage target(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&target);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, Qt::red);
    gradient.setColorAt(1, Qt::blue);
    painter.fillRect(target.rect(), gradient);
    painter.end();
    done = true;
    watchdog.join();
    if (!rescued)
        hold.release(blockers);
    work.waitForDone();

    global->setMaxThreadCount(threads);
    EXPECT_FALSE(rescued);
    EXPECT_EQ(target.pixelColor(0, 0).red(), 255);
}
