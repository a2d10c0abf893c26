#pragma once

#include <QAccessibleWidget>

#include <map>

class QAbstractItemView;
class QComboBox;

// What a screen reader sees of a drop-down's list of choices: one list item
// per choice. Closed, the list is neither shown nor focused, and neither are
// its items, whatever row the list last held; open, they show where they
// are drawn and the highlighted one is focused. The chosen one reads as
// selected either way, and a reader's press or toggle of an item chooses it
// as a click on it does.
class ChoicesAccessible final : public QAccessibleWidget
{
public:
    explicit ChoicesAccessible(QAbstractItemView *list);
    ~ChoicesAccessible() override;

    // The drop-down whose list this is; none for any other list.
    static QComboBox *comboOf(QObject *list);

    QAccessible::State state() const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

private:
    QAbstractItemView *list() const;

    // One registered interface per row asked for, dropped once its row goes.
    mutable std::map<int, QAccessible::Id> m_ids;
};
