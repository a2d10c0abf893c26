#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent>

#include <type_traits>
#include <utility>

class QThreadPool;

// The threads for our own background work: bus calls that block, answers
// to decode, pictures and folders to read. Qt's global pool is left to the
// raster engine, which hands it parts of large fills and waits for them
// while it draws, so a blocked call there would stall a frame.
namespace WorkPool {

QThreadPool &shared();

// Runs work on pool and hands its result to then on receiver's thread;
// once receiver is gone the result is dropped.
template<typename Work, typename Then>
void run(QThreadPool &pool, QObject *receiver, Work &&work, Then &&then)
{
    using Result = std::invoke_result_t<std::decay_t<Work>>;
    auto *watcher = new QFutureWatcher<Result>(receiver);
    QObject::connect(watcher,
                     &QFutureWatcherBase::finished,
                     receiver,
                     [watcher, then = std::forward<Then>(then)]() mutable {
                         watcher->deleteLater();
                         if constexpr (std::is_void_v<Result>)
                             then();
                         else
                             then(watcher->result());
                     });
    watcher->setFuture(QtConcurrent::run(&pool, std::forward<Work>(work)));
}

template<typename Work, typename Then>
void run(QObject *receiver, Work &&work, Then &&then)
{
    run(shared(), receiver, std::forward<Work>(work), std::forward<Then>(then));
}

} // namespace WorkPool
