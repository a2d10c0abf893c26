#pragma once

#include <QAccessibleInterface>

// An element a reader finds that is no widget of its own and holds nothing:
// a piece that a widget draws, such as a choice of a list.
class LeafAccessible : public QAccessibleInterface
{
public:
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        QAccessibleInterface *up = parent();
        return up ? up->window() : nullptr;
    }
    int childCount() const override { return 0; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *focusChild() const override { return nullptr; }
    void setText(QAccessible::Text, const QString &) override {}
};
