#include "Core/Triggers/PressGap.h"

bool PressGap::take(std::chrono::milliseconds now)
{
    // Measured from the last thing heard, not the last press taken, so a
    // steady stream stays one press however long it lasts.
    const bool fresh = !m_last || now - *m_last >= Gap || now < *m_last;
    m_last = now;
    return fresh;
}
