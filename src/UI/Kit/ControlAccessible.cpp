#include "UI/Kit/ControlAccessible.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

constexpr const char *RowsProperty = "velmarchAccessibleRows";
constexpr const char *RowProperty = "velmarchAccessibleRow";
constexpr const char *RowToggleProperty = "velmarchAccessibleRowToggle";

// Toggle, for a button that is on or off, and Press: each the button's click.
QStringList clickActions(const QAbstractButton *button)
{
    QStringList names;
    if (button && button->isEnabled()) {
        if (button->isCheckable())
            names << QAccessibleActionInterface::toggleAction();
        names << QAccessibleActionInterface::pressAction();
    }
    return names;
}

// False when the action is none of those.
bool clickFor(QAbstractButton *button, const QString &action)
{
    if (action != QAccessibleActionInterface::toggleAction()
        && action != QAccessibleActionInterface::pressAction())
        return false;
    if (button && button->isEnabled())
        button->click();
    return true;
}

// A button whose press, and toggle when it is on or off, are the click a
// pointer makes.
class ButtonAccessible final : public QAccessibleWidget
{
public:
    explicit ButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, roleOf(button))
    {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = QString(button()->text()).remove(u'&');
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = button()->isCheckable();
        state.checked = button()->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    QStringList actionNames() const override
    {
        return clickActions(button()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (!clickFor(button(), name))
            QAccessibleWidget::doAction(name);
    }

private:
    static QAccessible::Role roleOf(QAbstractButton *button)
    {
        if (qobject_cast<QCheckBox *>(button))
            return QAccessible::CheckBox;
        if (qobject_cast<QRadioButton *>(button))
            return QAccessible::RadioButton;
        return QAccessible::Button;
    }
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

// A drop-down named by its label, its choice read as its value.
class ComboAccessible final : public QAccessibleWidget
{
public:
    explicit ComboAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty())
            text = combo()->currentText();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = combo()->view()->isVisible();
        return state;
    }
    // The list of choices, as Qt's own reading has it.
    int childCount() const override { return 1; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override
    {
        QStringList names;
        if (combo()->isEnabled())
            names << pressAction() << showMenuAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (name == pressAction() || name == showMenuAction()) {
            if (combo()->isEnabled())
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

// A list of row widgets: each row is a child.
class RowsAccessible final : public QAccessibleWidget
{
public:
    explicit RowsAccessible(QListWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    {}

    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        QWidget *row = rowAt(index);
        return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int i = 0, count = childCount(); i < count; ++i)
            if (child && rowAt(i) == child->object())
                return i;
        return -1;
    }

private:
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }
    QWidget *rowAt(int index) const
    {
        QListWidgetItem *item = index >= 0 ? list()->item(index) : nullptr;
        return item ? list()->itemWidget(item) : nullptr;
    }
};

// One row of such a list, read and toggled as the on/off button it holds.
class RowAccessible final : public QAccessibleWidget
{
public:
    explicit RowAccessible(QWidget *row)
        : QAccessibleWidget(row, QAccessible::ListItem)
    {}

    QAccessibleInterface *parent() const override
    {
        // The list, past the viewport that holds the row.
        for (QWidget *up = widget()->parentWidget(); up; up = up->parentWidget())
            if (up->property(RowsProperty).toBool())
                return QAccessible::queryAccessibleInterface(up);
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && text.isEmpty() && toggle())
            text = toggle()->accessibleName();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (QAbstractButton *button = toggle()) {
            state.checkable = true;
            state.checked = button->isChecked();
            state.disabled = !button->isEnabled();
        }
        return state;
    }
    QStringList actionNames() const override
    {
        return clickActions(toggle()) + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (!clickFor(toggle(), name))
            QAccessibleWidget::doAction(name);
    }

private:
    QAbstractButton *toggle() const
    {
        return qobject_cast<QAbstractButton *>(
            widget()->property(RowToggleProperty).value<QObject *>());
    }
};

// The application, whose windows Qt lists without the popups: the tray's
// panel and an open drop-down's list are popups too, so they follow.
class ApplicationAccessible final : public QAccessibleApplication
{
public:
    int childCount() const override
    {
        return QAccessibleApplication::childCount() + int(popups().size());
    }
    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QWidgetList open = popups();
        return index - windows < open.size()
                   ? QAccessible::queryAccessibleInterface(open.at(index - windows))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        if (window >= 0 || !child)
            return window;
        const QWidgetList open = popups();
        for (int i = 0; i < open.size(); ++i)
            if (open.at(i) == child->object())
                return QAccessibleApplication::childCount() + i;
        return -1;
    }

private:
    static QWidgetList popups()
    {
        QWidgetList open;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->windowType() == Qt::Popup && window->isVisible())
                open.append(window);
        return open;
    }
};

QAccessibleInterface *controlAccessible(const QString &className, QObject *object)
{
    // Only the object's own class: the rest of its hierarchy is Qt's.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    if (object == qApp)
        return new ApplicationAccessible;
    // Tool buttons keep Qt's reading, which knows their menus.
    if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        const auto *push = qobject_cast<QPushButton *>(button);
        if (qobject_cast<QToolButton *>(button) || (push && push->menu()))
            return nullptr;
        return new ButtonAccessible(button);
    }
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return new ComboAccessible(combo);
    if (auto *list = qobject_cast<QListWidget *>(object))
        return list->property(RowsProperty).toBool() ? new RowsAccessible(list) : nullptr;
    if (object->isWidgetType() && object->property(RowProperty).toBool())
        return new RowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

void ControlAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

// An interface Qt made before the object asked for ours (a name set while
// it was built reads it) makes way for ours.
void replaceMade(QObject *object)
{
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object);
    if (made && !dynamic_cast<RowsAccessible *>(made) && !dynamic_cast<RowAccessible *>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void ControlAccessible::exposeRows(QListWidget *list)
{
    install();
    list->setProperty(RowsProperty, true);
    replaceMade(list);
}

void ControlAccessible::markRow(QWidget *row, QAbstractButton *toggle)
{
    install();
    row->setProperty(RowProperty, true);
    row->setProperty(RowToggleProperty, QVariant::fromValue(static_cast<QObject *>(toggle)));
    replaceMade(row);
}
