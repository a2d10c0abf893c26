/*
 * Tells whether a job id starts with one of the agreed prefixes, compared case-sensitively.
 */
#include "Shared/Wire.h"

namespace Wire {

bool hasPrefix(std::string_view id)
{
    for (std::string_view prefix : prefixes) {
        if (id.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace Wire
