/*
 * Collects the parts of one reading in separate slots, so that take can hand them out in a fixed
 * order and leave the slots empty for the next.
 */
#include "UI/Display/DisplayReading.h"

#include "Faces/Builder/FaceView.h"

#include <utility>

void DisplayReading::addFace(const FaceView *view, const QRectF &pageRect, const Environment &env)
{
    // A null view leaves an earlier face in its slot.
    if (!view)
        return;
    m_face = AccessiblePart{pageRect,
                            view->accessibleName(env),
                            {},
                            AccessibleRole::Picture,
                            view->accessibleParts(pageRect, env)};
}

void DisplayReading::addOwl(const QString &name, const QRectF &rect)
{
    if (!name.isEmpty())
        m_owl = AccessiblePart{rect, name, {}, AccessibleRole::Picture, {}};
}

void DisplayReading::addControls(std::vector<AccessiblePart> controls)
{
    m_controls = std::move(controls);
}

// Exchanging each slot empties it as it is read, so a second call with nothing added in between
// returns an empty list.
std::vector<AccessiblePart> DisplayReading::take()
{
    std::vector<AccessiblePart> parts;
    if (m_face)
        parts.push_back(*std::exchange(m_face, std::nullopt));
    if (m_owl)
        parts.push_back(*std::exchange(m_owl, std::nullopt));
    for (AccessiblePart &control : std::exchange(m_controls, {}))
        parts.push_back(std::move(control));
    return parts;
}
