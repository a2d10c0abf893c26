#include "Core/WorkPool.h"

#include <QThreadPool>

namespace WorkPool {

QThreadPool &shared()
{
    // Never destroyed: work may still be queued while the application ends.
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(4);
        return made;
    }();
    return *pool;
}

} // namespace WorkPool
