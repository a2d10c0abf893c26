/*
 * Answers Qt's accessibility queries for an item host by passing them to its item. The factory
 * wraps the host, and names and parts are then worked out afresh at each query for the clock's
 * current moment, as in painting. A host without an item has an empty name and no parts.
 */
#include "Faces/Kit/ItemHostAccessible.h"

#include "Core/Time/Clock.h"
#include "Faces/Kit/ItemHost.h"

namespace {

Environment hostEnvironment(const ItemHost &host)
{
    return host.environment().at(host.clock().now());
}

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    // Qt also tries the names of base classes; null lets it go on looking.
    if (className == QLatin1String("ItemHost"))
        if (auto *host = qobject_cast<ItemHost *>(object))
            return new ItemHostAccessible(host);
    return nullptr;
}

} // namespace

ItemHostAccessible::ItemHostAccessible(ItemHost *host)
    : PartsAccessible(host, QAccessible::Graphic)
{}

void ItemHostAccessible::install()
{
    QAccessible::installFactory(factory);
}

QString ItemHostAccessible::itemName(const ItemHost &host)
{
    return host.item() ? host.item()->accessibleName(hostEnvironment(host)) : QString();
}

// The cast holds because the constructor accepts only an ItemHost.
ItemHost *ItemHostAccessible::host() const
{
    return static_cast<ItemHost *>(widget());
}

QString ItemHostAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name) {
        // A name set on the widget by its owner wins over the item's.
        const QString own = widget()->accessibleName();
        return own.isEmpty() ? itemName(*host()) : own;
    }
    return QAccessibleWidget::text(t);
}

std::vector<AccessiblePart> ItemHostAccessible::parts() const
{
    if (!host()->item())
        return {};
    return host()->item()->accessibleParts(QRectF(host()->rect()), hostEnvironment(*host()));
}
