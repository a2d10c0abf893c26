#pragma once

#include <QtGlobal>

// A programmer error: log it, then take the way out instead of crashing.
#define VELMARCH_ASSERT(cond, action) \
    if (Q_LIKELY(cond)) { \
    } else { \
        qWarning("Soft assertion \"%s\" failed in %s:%d", #cond, __FILE__, __LINE__); \
        action; \
    } \
    do { \
    } while (false)
