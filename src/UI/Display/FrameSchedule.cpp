/*
 * Folds the wishes of all sources into one next redraw and one hold, the shortest asked for.
 * Sources go through add first and the owl through addOwl last, because it compares itself with
 * what they asked.
 */
#include "UI/Display/FrameSchedule.h"

#include "Core/Time/BoundaryTimer.h"

#include <algorithm>

FrameSchedule::FrameSchedule(bool rowMoves)
    : m_rowMoves(rowMoves)
    , m_next(rowMoves ? Redraw::NextFrame : Redraw::Never)
{}

void FrameSchedule::add(Redraw redraw, const FrameHold &frameHold)
{
    if (redraw == Redraw::NextFrame)
        m_hold = std::min(m_hold.value_or(std::chrono::milliseconds::max()), frameHold());
    m_next = sooner(m_next, redraw);
}

void FrameSchedule::addOwl(Redraw redraw, const FrameHold &frameHold, const QDateTime &now)
{
    // Read before add, which overwrites m_next with the owl's own wish.
    const Redraw steady = m_next;
    m_onlyOwlMoves = redraw == Redraw::NextFrame && steady != Redraw::NextFrame;
    add(redraw, [&] {
        // A hold of 34 ms or less cannot be shortened by the owl, so its pace is not asked and the
        // minimum stays as it is.
        if (m_hold && *m_hold <= OwlFrame)
            return OwlFrame;
        return std::max(OwlFrame, frameHold());
    });
    // The frame comes at the turn (the owl's picture moves on with it), no
    // sooner than an owl frame.
    if (m_onlyOwlMoves && m_hold && (steady == Redraw::NextSecond || steady == Redraw::NextMinute)) {
        const auto unit = steady == Redraw::NextSecond ? BoundaryTimer::Unit::Second
                                                       : BoundaryTimer::Unit::Minute;
        // The extra millisecond lands the frame just past the turn: 400 ms into a second the wait
        // is 601 ms, while 990 ms into it the 11 ms left are raised to 34.
        const std::chrono::milliseconds toTurn(now.msecsTo(BoundaryTimer::nextBoundary(now, unit))
                                               + 1);
        m_hold = std::min(*m_hold, std::max(toTurn, OwlFrame));
    }
}

std::chrono::milliseconds FrameSchedule::wait() const
{
    return m_rowMoves ? std::chrono::milliseconds(0)
                      : m_hold.value_or(std::chrono::milliseconds(0));
}
