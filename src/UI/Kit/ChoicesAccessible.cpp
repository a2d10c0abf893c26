/*
 * Serves the list of a drop-down to accessibility clients, one item per row. Items are made when
 * first asked for, registered with QAccessible and remembered by row in m_ids; childCount drops
 * those whose row has gone, and the destructor drops the rest. An item holds only the list and its
 * row, and looks up the drop-down and the model index for each answer, so a change in the model
 * needs no update here.
 */
#include "UI/Kit/ChoicesAccessible.h"

#include "UI/Kit/AccessibleBus.h"
#include "UI/Kit/LeafAccessible.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QPointer>

namespace {

QModelIndex indexOf(const QComboBox *combo, int row)
{
    // Uses the drop-down's own column and root, so the cell read is the one it shows. No drop-down
    // gives an invalid index, which the callers take as no such choice.
    return combo ? combo->model()->index(row, combo->modelColumn(), combo->rootModelIndex())
                 : QModelIndex();
}

// One choice, found again by its row on every question.
class ChoiceAccessible final
    : public LeafAccessible
    , public QAccessibleActionInterface
{
public:
    ChoiceAccessible(QAbstractItemView *list, int row)
        : m_list(list)
        , m_row(row)
    {}

    // Turns false by itself once the row, the list or its drop-down is gone.
    bool isValid() const override { return index().isValid(); }
    QAccessibleInterface *parent() const override
    {
        return m_list ? QAccessible::queryAccessibleInterface(m_list) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const QModelIndex at = index();
        if (t == QAccessible::Name) {
            const QVariant own = at.data(Qt::AccessibleTextRole);
            // An accessible text that is set wins even when it is empty; the displayed text is
            // used only when the model gives none.
            return own.isValid() ? own.toString() : at.data(Qt::DisplayRole).toString();
        }
        if (t == QAccessible::Description)
            return at.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }

    QRect rect() const override
    {
        const QRect drawn = shown();
        // A non-empty rectangle also means that m_list still exists, so it can be used here.
        return drawn.isEmpty()
                   ? QRect()
                   : QRect(m_list->viewport()->mapToGlobal(drawn.topLeft()), drawn.size());
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QModelIndex at = index();
        state.selectable = true;
        state.focusable = true;
        // The index is valid only if the drop-down was found, so the validity test must come
        // first.
        state.selected = at.isValid() && m_row == combo()->currentIndex();
        state.invisible = shown().isEmpty();
        // Being visible implies a living list; testing that first keeps a null m_list from being
        // used.
        state.focused = !state.invisible && m_list->currentIndex() == at;
        // An invalid index has no flags, so a row that has gone reads as disabled.
        state.disabled = !(at.flags() & Qt::ItemIsEnabled);
        return state;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }
    QStringList actionNames() const override
    {
        if (!isValid() || !combo()->isEnabled() || state().disabled)
            return {};
        return {toggleAction(), pressAction()};
    }
    void doAction(const QString &name) override
    {
        // Checked against the actions offered now, so a request for a choice disabled in the
        // meantime does nothing.
        if (actionNames().contains(name))
            AccessibleBus::choose(combo(), m_row);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QComboBox *combo() const { return m_list ? ChoicesAccessible::comboOf(m_list) : nullptr; }
    QModelIndex index() const { return indexOf(combo(), m_row); }
    // Where the item is drawn in the open list's viewport; nothing while
    // the list is closed or the item is scrolled away.
    QRect shown() const
    {
        const QModelIndex at = index();
        if (!at.isValid() || !m_list->isVisible())
            return {};
        // Cut to the viewport: an item 20 high at 190 in a viewport 200 high gives its top 10
        // pixels.
        return m_list->visualRect(at) & m_list->viewport()->rect();
    }

    QPointer<QAbstractItemView> m_list;
    int m_row;
};

} // namespace

ChoicesAccessible::ChoicesAccessible(QAbstractItemView *list)
    : QAccessibleWidget(list, QAccessible::List)
{}

ChoicesAccessible::~ChoicesAccessible()
{
    // Registered interfaces stay in QAccessible's cache until deleted by id, so the items have to
    // go with their list.
    for (const auto &[row, id] : m_ids)
        QAccessible::deleteAccessibleInterface(id);
}

QComboBox *ChoicesAccessible::comboOf(QObject *list)
{
    if (!qobject_cast<QAbstractItemView *>(list))
        return nullptr;
    // The view sits in the drop-down's popup container, not directly under it, so the search
    // climbs. The nearest drop-down decides: any other view inside it gives null.
    for (QObject *up = list->parent(); up; up = up->parent())
        if (auto *combo = qobject_cast<QComboBox *>(up))
            return combo->view() == list ? combo : nullptr;
    return nullptr;
}

QAbstractItemView *ChoicesAccessible::list() const
{
    return static_cast<QAbstractItemView *>(widget());
}

QAccessible::State ChoicesAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    if (!list()->isVisible()) {
        state.invisible = true;
        state.focused = false;
    }
    return state;
}

int ChoicesAccessible::childCount() const
{
    const QComboBox *combo = comboOf(list());
    const int count = combo ? combo->count() : 0;
    // Rows gone since they were asked for lose their interfaces.
    for (auto it = m_ids.lower_bound(count); it != m_ids.end();) {
        // The map is ordered by row, so lower_bound finds the first row too many: with rows 1, 3
        // and 4 asked for and three choices left, 3 and 4 go and 1 stays.
        QAccessible::deleteAccessibleInterface(it->second);
        it = m_ids.erase(it);
    }
    return count;
}

QAccessibleInterface *ChoicesAccessible::child(int index) const
{
    // The call to childCount also drops stale rows, so the lookup below cannot find one.
    if (index < 0 || index >= childCount())
        return nullptr;
    const auto found = m_ids.find(index);
    if (found != m_ids.end())
        return QAccessible::accessibleInterface(found->second);
    // QAccessible owns the item from here on. Keeping its id gives the same object at the next
    // question, which the pointer comparison in indexOfChild relies on.
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(
        new ChoiceAccessible(list(), index));
    m_ids.emplace(index, id);
    return QAccessible::accessibleInterface(id);
}

int ChoicesAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    for (const auto &[row, id] : m_ids)
        if (child && QAccessible::accessibleInterface(id) == child)
            return row;
    return -1;
}

QAccessibleInterface *ChoicesAccessible::childAt(int x, int y) const
{
    if (!list()->isVisible())
        return nullptr;
    // The view looks up positions in its viewport's coordinates, not the screen's.
    const QModelIndex at = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return at.isValid() ? child(at.row()) : nullptr;
}

QAccessibleInterface *ChoicesAccessible::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    return list()->isVisible() && current.isValid() ? child(current.row()) : nullptr;
}
