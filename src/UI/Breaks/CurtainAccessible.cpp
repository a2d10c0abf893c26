#include "UI/Breaks/CurtainAccessible.h"

#include "Faces/Kit/Environment.h"
#include "UI/Breaks/BreakScene.h"
#include "UI/Breaks/CurtainPanel.h"

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (className == QLatin1String("CurtainPanel"))
        if (auto *panel = qobject_cast<CurtainPanel *>(object))
            return new CurtainAccessible(panel);
    return nullptr;
}

} // namespace

CurtainAccessible::CurtainAccessible(CurtainPanel *panel)
    : PartsAccessible(panel, QAccessible::Window)
{}

void CurtainAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

CurtainPanel *CurtainAccessible::panel() const
{
    return static_cast<CurtainPanel *>(widget());
}

std::vector<AccessiblePart> CurtainAccessible::parts() const
{
    // The countdown moves every second: the pieces are worked out afresh
    // for each question.
    return panel()->scene().accessibleParts(QRectF(panel()->rect()), panel()->environment());
}

bool CurtainAccessible::press(const QPointF &at)
{
    return panel()->press(at);
}
