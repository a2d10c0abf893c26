#include "Core/WorkPool.h"

#include <QThreadPool>

namespace WorkPool {

QThreadPool &shared()
{
    // Never destroyed: work may still be queued while the application ends.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(4);
        // Threads stay once started: starting one costs more than most work.
        made->setExpiryTimeout(-1);
        return made;
    }();
    return *pool;
}

} // namespace WorkPool
