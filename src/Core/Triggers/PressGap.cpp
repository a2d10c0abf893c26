#include "Core/Triggers/PressGap.h"

bool PressGap::take(std::chrono::milliseconds at)
{
    // Measured from the last thing heard, not the last press taken, so a
    // steady stream stays one press however long it lasts.
    const bool fresh = !m_last || at - *m_last >= Gap || at < *m_last;
    m_last = at;
    return fresh;
}
