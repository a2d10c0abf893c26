/*
 * Decides from one list of recording streams whether another process is capturing live sound.
 */
#include "Platform/CallDetector.h"

#include <algorithm>

bool CallDetector::isCall(const QList<SourceOutput> &outputs, qint64 ownPid)
{
    return std::any_of(outputs.begin(), outputs.end(), [ownPid](const SourceOutput &output) {
        // An absent pid compares unequal to every number, so an unknown process passes this test.
        return !output.corked && !output.fromMonitor && output.pid != ownPid;
    });
}
