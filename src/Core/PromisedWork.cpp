/*
 * Keeps a process-wide list of open work tickets behind one lock, plus an atomic counter that can
 * be polled without it. begin() and end() add and remove tickets; whenDone() parks a callback
 * while work is open, and end() releases it once no ticket it waits for is left. Callbacks are
 * started outside the lock, so they may use these functions themselves.
 */
#include "Core/PromisedWork.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace {

struct Waiter
{
    // Becomes null when the context is destroyed; end() then drops the callback.
    QPointer<QObject> context;
    std::function<void()> then;
    quint64 before = 0; // waits for the tickets below this one
};

struct Promises
{
    // Timed, so that left() can give up after 200 ms.
    std::timed_mutex lock;
    // Sorted by ticket, so the first entry is the oldest.
    std::map<quint64, QString> open;
    quint64 nextTicket = 1;
    std::vector<Waiter> waiters;
    std::atomic<quint64> progress = 0;
};

// Never destroyed: a quit cut short may still read it while the process ends.
Promises &promises()
{
    static auto *shared = new Promises;
    return *shared;
}

} // namespace

quint64 PromisedWork::begin(const QString &what)
{
    Promises &p = promises();
    std::lock_guard guard(p.lock);
    const quint64 ticket = p.nextTicket++;
    p.open.emplace(ticket, what);
    ++p.progress;
    return ticket;
}

void PromisedWork::end(quint64 ticket)
{
    Promises &p = promises();
    std::vector<Waiter> done;
    {
        std::lock_guard guard(p.lock);
        // Ending an unknown ticket, or one twice, changes nothing.
        if (p.open.erase(ticket) == 0)
            return;
        ++p.progress;
        const quint64 oldest = p.open.empty() ? p.nextTicket : p.open.begin()->first;
        // With 3 and 5 open, ending 3 makes 5 the oldest: a waiter with before 4 is released, one
        // with 6 stays. With nothing open all are released.
        const auto ready = std::stable_partition(p.waiters.begin(),
                                                 p.waiters.end(),
                                                 [oldest](const Waiter &w) {
                                                     return w.before > oldest;
                                                 });
        std::move(ready, p.waiters.end(), std::back_inserter(done));
        p.waiters.erase(ready, p.waiters.end());
    }
    for (Waiter &waiter : done) {
        if (QObject *context = waiter.context.data())
            QMetaObject::invokeMethod(context, std::move(waiter.then), Qt::QueuedConnection);
    }
}

void PromisedWork::moved()
{
    ++promises().progress;
}

bool PromisedWork::pending()
{
    Promises &p = promises();
    std::lock_guard guard(p.lock);
    return !p.open.empty();
}

quint64 PromisedWork::progress()
{
    return promises().progress;
}

QStringList PromisedWork::left()
{
    Promises &p = promises();
    std::unique_lock guard(p.lock, std::chrono::milliseconds(200));
    if (!guard.owns_lock())
        return {};
    QStringList what;
    for (const auto &[ticket, text] : p.open)
        what.append(text);
    return what;
}

void PromisedWork::whenDone(QObject *context, std::function<void()> then)
{
    Promises &p = promises();
    {
        std::lock_guard guard(p.lock);
        if (!p.open.empty()) {
            p.waiters.push_back({context, std::move(then), p.nextTicket});
            return;
        }
    }
    then();
}
