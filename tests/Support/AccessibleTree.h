#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QStringList>

// Walks what a screen reader sees, as an AT-SPI client walks it: from an
// interface down through child(i).
namespace AccessibleTree {

// The first interface under root (root included) with the name and, when
// given, the role; none when there is none.
inline QAccessibleInterface *find(QAccessibleInterface *root,
                                  const QString &name,
                                  std::optional<QAccessible::Role> role = std::nullopt)
{
    if (!root)
        return nullptr;
    if (root->text(QAccessible::Name) == name && (!role || root->role() == *role))
        return root;
    for (int i = 0, count = root->childCount(); i < count; ++i)
        if (QAccessibleInterface *found = find(root->child(i), name, role))
            return found;
    return nullptr;
}

inline QAccessibleInterface *find(QObject *root,
                                  const QString &name,
                                  std::optional<QAccessible::Role> role = std::nullopt)
{
    return find(QAccessible::queryAccessibleInterface(root), name, role);
}

// Every name and description under root, depth first, empty ones left out.
inline QStringList texts(QAccessibleInterface *root)
{
    QStringList texts;
    if (!root)
        return texts;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Description}) {
        const QString text = root->text(t);
        if (!text.isEmpty())
            texts.append(text);
    }
    for (int i = 0, count = root->childCount(); i < count; ++i)
        texts += AccessibleTree::texts(root->child(i));
    return texts;
}

// Runs a named action, as a reader does; false when the interface lacks it.
inline bool act(QAccessibleInterface *iface, const QString &action)
{
    QAccessibleActionInterface *actions = iface ? iface->actionInterface() : nullptr;
    if (!actions || !actions->actionNames().contains(action))
        return false;
    actions->doAction(action);
    return true;
}

} // namespace AccessibleTree
