#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QDateTime>

#include <chrono>
#include <functional>
#include <optional>

// When the display's timer fires next: the soonest redraw any source of
// pictures asks for, and the longest its frames may wait.
class FrameSchedule final
{
public:
    // The owl moves at most 30 frames a second.
    static constexpr std::chrono::milliseconds OwlFrame{34};
    using FrameHold = std::function<std::chrono::milliseconds()>;

    // A moving row redraws every frame, at the screen's rate.
    explicit FrameSchedule(bool rowMoves);

    // A face or backdrop; its pace is asked only when it moves by the frame.
    void add(Redraw redraw, const FrameHold &frameHold);
    // The owl, after every other source: its pace is asked only when it
    // could bring a frame sooner. While its frames alone move the picture,
    // they also stand in for the boundary timer, so the turn of the second
    // or minute waits for no frame.
    void addOwl(Redraw redraw, const FrameHold &frameHold, const QDateTime &now);

    Redraw next() const { return m_next; }
    std::optional<std::chrono::milliseconds> hold() const { return m_hold; }
    bool onlyOwlMoves() const { return m_onlyOwlMoves; }
    // What the timer waits between frames.
    std::chrono::milliseconds wait() const;

private:
    bool m_rowMoves;
    Redraw m_next;
    std::optional<std::chrono::milliseconds> m_hold;
    bool m_onlyOwlMoves = false;
};
