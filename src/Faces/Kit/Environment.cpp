#include "Faces/Kit/Environment.h"

Environment Environment::at(const QDateTime &live) const
{
    Environment result = *this;
    if (!result.now)
        result.now = live;
    return result;
}
