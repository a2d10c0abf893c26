/*
 * Runs a palette change as a rise of the veil, a swap and a fall. setTarget starts the rise and
 * sets the swap time; advance has to be called as time passes, for it alone makes that swap.
 */
#include "UI/Display/FadingTheme.h"

#include <chrono>

void FadingTheme::setTarget(const Theme &target, MotionTime now)
{
    if (m_shown && m_target == target)
        return;
    m_target = target;
    // A fade under way for another palette no longer swaps.
    m_swapAt.reset();
    // The first palette, or a return to the one still shown, needs no swap, so the veil just eases
    // back to 0.
    if (!m_shown || *m_shown == target) {
        m_shown = target;
        m_veil.set(0.0, now, VeilCurve);
        return;
    }
    m_veil.set(1.0, now, VeilCurve);
    m_swapAt = now
               + std::chrono::duration_cast<MotionTime::duration>(
                   std::chrono::duration<double>(SwapAfterSeconds));
}

bool FadingTheme::advance(MotionTime now)
{
    m_veil.settle(now);
    if (!m_swapAt || now < *m_swapAt)
        return false;
    m_swapAt.reset();
    m_shown = m_target;
    m_veil.set(0.0, now, VeilCurve);
    return true;
}

bool FadingTheme::isMoving(MotionTime now) const
{
    // A waiting swap counts as movement even when the veil itself has come to rest.
    return m_swapAt.has_value() || m_veil.isMoving(now);
}
