/*
 * Connects the display view to Qt's accessibility: the factory wraps a view in this interface,
 * which passes each request on to the view.
 */
#include "UI/Display/FaceContainerAccessible.h"

#include "UI/Display/FaceContainerView.h"

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // For other objects the null result lets Qt go on to other factories.
    if (className == QLatin1String("FaceContainerView"))
        if (auto *view = qobject_cast<FaceContainerView *>(object))
            return new FaceContainerAccessible(view);
    return nullptr;
}

} // namespace

FaceContainerAccessible::FaceContainerAccessible(FaceContainerView *view)
    : PartsAccessible(view, QAccessible::Pane)
{}

void FaceContainerAccessible::install()
{
    // A function's static is initialised once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
}

FaceContainerView *FaceContainerAccessible::view() const
{
    // The cast holds because the constructor accepts only a FaceContainerView.
    return static_cast<FaceContainerView *>(widget());
}

std::vector<AccessiblePart> FaceContainerAccessible::parts() const
{
    return view()->accessibleParts();
}

std::optional<quint64> FaceContainerAccessible::partsRevision() const
{
    return view()->partsRevision();
}

bool FaceContainerAccessible::press(const QPointF &at)
{
    return view()->press(at);
}
