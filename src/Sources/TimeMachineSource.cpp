/*
 * Answers every read with no value, meaning unknown and not "no backup".
 */
#include "Sources/TimeMachineSource.h"

namespace TimeMachineSource {

std::optional<QList<Job>> read()
{
    return std::nullopt;
}

} // namespace TimeMachineSource
