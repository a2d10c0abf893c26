#include "UI/Display/OwlCorner.h"

#include "Faces/Owl/MascotCorner.h"

OwlCorner::OwlCorner() = default;

OwlCorner::~OwlCorner() = default;

void OwlCorner::set(std::unique_ptr<MascotCorner> corner, Face face, bool reduceMotion)
{
    m_corner = std::move(corner);
    if (m_corner) {
        m_corner->setFace(face);
        m_corner->setReduceMotion(reduceMotion);
    }
}

bool OwlCorner::isShown() const
{
    return m_corner && m_corner->isShown();
}

void OwlCorner::setFace(Face face)
{
    if (m_corner)
        m_corner->setFace(face);
}

void OwlCorner::setReduceMotion(bool reduce)
{
    if (m_corner)
        m_corner->setReduceMotion(reduce);
}

QRect OwlCorner::rectIn(const QRectF &space, Qt::LayoutDirection direction) const
{
    if (!m_corner)
        return {};
    return MascotCorner::owlRect(space, m_corner->place(), direction)
        .toAlignedRect()
        .adjusted(-Slack, -Slack, Slack, Slack);
}

bool OwlCorner::canPutFrame(const QWindow *window,
                            const QRect &corner,
                            const std::optional<RepaintPlan::OwlShown> &drawn,
                            const QRect &widget) const
{
    return m_put.canPut() && window && drawn && drawn->rect == corner && widget.contains(corner);
}
