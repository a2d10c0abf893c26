/*
 * Follows one press from button down to release and works out where the row is drawn. press, move
 * and release keep the samples and the drag, but the row's resting place changes only in retarget,
 * which has to follow a change of drag or lean for offset to show it. offset adds the spring's
 * residual to that resting place.
 */
#include "UI/Display/FaceRow.h"

#include "UI/Display/FacePull.h"

#include <cmath>

bool FaceRow::setLean(const QPointF &lean)
{
    if (m_lean == lean)
        return false;
    m_lean = lean;
    return true;
}

void FaceRow::press(const QPointF &at, MotionTime now)
{
    m_press = Press{at, false, {{now, at}}};
}

bool FaceRow::move(const QPointF &at, MotionTime now)
{
    if (!m_press)
        return false;
    m_press->samples.append({now, at});
    if (m_press->samples.size() > MostSamples)
        m_press->samples.removeFirst();
    const QPointF translation = at - m_press->start;
    // Dragging latches: a move of (12, 16) is 20 long and starts it, and coming back near the
    // start does not turn it into a click again.
    if (!m_press->dragging && std::hypot(translation.x(), translation.y()) >= FacePull::dragStart)
        m_press->dragging = true;
    if (!m_press->dragging)
        return false;
    m_drag = translation;
    return true;
}

std::optional<FaceRow::Release> FaceRow::release(const QPointF &at,
                                                 MotionTime now,
                                                 const QSizeF &page)
{
    if (!m_press)
        return std::nullopt;
    // The release counts as a sample, so a pause before letting go leaves the older ones outside
    // the window and the speed falls to zero.
    m_press->samples.append({now, at});
    if (!m_press->dragging) {
        m_press.reset();
        return Release{true, std::nullopt};
    }
    // velocity() reads the samples of the press, so it has to run before the reset.
    const QPointF predicted = FacePull::predictedEnd(at - m_press->start, velocity());
    m_press.reset();
    m_drag = QPointF();
    return Release{false, FacePull::thrown(predicted, page)};
}

QPointF FaceRow::velocity() const
{
    if (!m_press || m_press->samples.size() < 2)
        return {};
    const auto &last = m_press->samples.last();
    // Finds the oldest sample within the window: with the last at 1.00 s and others at 0.85 and
    // 0.92, the speed is measured from 0.92. The last sample itself ends the search at the latest.
    auto first = last;
    for (const auto &sample : m_press->samples) {
        if (secondsBetween(sample.first, last.first) <= VelocityWindowSeconds) {
            first = sample;
            break;
        }
    }
    const double seconds = secondsBetween(first.first, last.first);
    // Samples with the same time would divide by zero, so they count as standing still.
    return seconds > 0 ? (last.second - first.second) / seconds : QPointF();
}

QPointF FaceRow::restingOffset(const Rest &rest, const QSizeF &page) const
{
    return FacePull::offset(rest.drag,
                            rest.lean,
                            page,
                            rest.place.index,
                            rest.place.count,
                            rest.place.offersLooks);
}

void FaceRow::retarget(const Place &place,
                       const QSizeF &page,
                       MotionTime now,
                       std::optional<AnimationCurve> curve)
{
    m_place = place;
    const Rest next{m_drag, m_lean, place};
    // The residual takes up the jump between the two resting places. From index 0 to 1 on pages
    // 800 wide it gains 0 - (-800) = 800, so the row is still drawn at 0 and then springs to -800.
    if (curve && next != m_rest)
        m_residual.nudge(restingOffset(m_rest, page) - restingOffset(next, page), now, *curve);
    m_rest = next;
}

QPointF FaceRow::offset(const QSizeF &page, MotionTime now) const
{
    return restingOffset(m_rest, page) + m_residual.value(now);
}
