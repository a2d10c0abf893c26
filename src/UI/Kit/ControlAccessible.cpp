/*
 * Decides what accessibility clients read for the application's widgets and which changes they
 * hear of. Installing registers controlAccessible, which makes an adapter for an object, and
 * passOnUpdate, through which each change event goes. The factory chooses by the widget's type and
 * by dynamic properties set on it; the functions that set those also drop an adapter made too
 * early, so that the next question makes the right one. Apart from the role, fixed when an adapter
 * is made, the adapters read the live widget for their answers.
 */
#include "UI/Kit/ControlAccessible.h"

#include "UI/Kit/AccessibleBus.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/ChoicesAccessible.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// The factory is handed nothing but an object, so marks travel as dynamic properties on it. The
// rows, row and heading marks hold true; the two toggle marks hold a button as a QObject pointer.
constexpr const char *RowsProperty = "velmarchAccessibleRows";
constexpr const char *RowProperty = "velmarchAccessibleRow";
constexpr const char *RowToggleProperty = "velmarchAccessibleRowToggle";
constexpr const char *ShownToggleProperty = "velmarchAccessibleShownToggle";
constexpr const char *HeadingProperty = "velmarchAccessibleHeading";

// Toggle, for a button that is on or off, and Press: each the button's click.
QStringList clickActions(const QAbstractButton *button)
{
    // Stays empty for a null or disabled button, so nothing is offered that would have no effect.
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
    // Also true when the button is null or disabled: the action was recognised, and the caller
    // must not hand it on to Qt's own handling.
    return true;
}

// A button whose press, and toggle when it is on or off, are the click a
// pointer makes. An on/off switch reads as a check box; so does a row that
// holds one only to show what clicking the row turns on or off, without the
// switch as a second control of its own.
class ButtonAccessible final : public QAccessibleWidget
{
public:
    // The role is settled here once. A button marked by readAsSwitch after this needs a new
    // adapter, which replaceMade sees to.
    explicit ButtonAccessible(QAbstractButton *button)
        : QAccessibleWidget(button, roleOf(button))
    {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // An accessible name set on the widget wins. Otherwise the label serves without its
        // mnemonic mark, so "&Save" reads as "Save"; the copy keeps the button's own text
        // unchanged.
        if (t == QAccessible::Name && text.isEmpty())
            text = QString(button()->text()).remove(u'&');
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // On or off comes from the switch the row holds, if there is one, but pressed comes from
        // the row itself, since that is what gets clicked.
        const QAbstractButton *on = shown() ? shown() : button();
        state.checkable = on->isCheckable();
        state.checked = on->isChecked();
        state.pressed = button()->isDown();
        return state;
    }
    // Must agree with child and indexOfChild: with a switch to show, the button has no children at
    // all, otherwise Qt's answers stand.
    int childCount() const override { return shown() ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override
    {
        return shown() ? nullptr : QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return shown() ? -1 : QAccessibleWidget::indexOfChild(child);
    }
    QStringList actionNames() const override
    {
        QStringList names = clickActions(button());
        // A row that is not checkable itself got only Press from clickActions, so Toggle is added
        // in front; the last test keeps a checkable one from listing it twice. Doing either action
        // clicks the row.
        if (shown() && button()->isEnabled() && !button()->isCheckable())
            names.prepend(QAccessibleActionInterface::toggleAction());
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        if (!clickFor(button(), name))
            QAccessibleWidget::doAction(name);
    }

private:
    static QAccessible::Role roleOf(QAbstractButton *button)
    {
        // A null toggle in the property does not count, so such a button keeps the role its type
        // gives it.
        if (qobject_cast<QCheckBox *>(button) || qobject_cast<BrandSwitch *>(button)
            || button->property(ShownToggleProperty).value<QObject *>())
            return QAccessible::CheckBox;
        if (qobject_cast<QRadioButton *>(button))
            return QAccessible::RadioButton;
        return QAccessible::Button;
    }
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
    QAbstractButton *shown() const
    {
        // Without the property this is null, and the adapter then answers for the button alone.
        return qobject_cast<QAbstractButton *>(
            widget()->property(ShownToggleProperty).value<QObject *>());
    }
};

// A drop-down named by its label, its choice read as its value and its
// text; its list is read as ChoicesAccessible reads it.
class ComboAccessible final
    : public QAccessibleWidget
    , public QAccessibleTextInterface
{
public:
    explicit ComboAccessible(QComboBox *combo)
        : QAccessibleWidget(combo, QAccessible::ComboBox)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // Only the text interface is added; the others, actions among them, are left to the base
        // class.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return combo()->currentText();
        QString text = QAccessibleWidget::text(t);
        // Without a name of its own the drop-down is named by its current choice, so it is not
        // silent.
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
        // Answered by whichever adapter the view gets, which the factory makes a ChoicesAccessible
        // for a drop-down's own list.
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
        // Both actions open the list. They end here even when the drop-down is disabled, so the
        // base class does not see them.
        if (name == pressAction() || name == showMenuAction()) {
            if (combo()->isEnabled())
                combo()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(name);
    }

    // The choice as read-only text.
    QString text(int start, int end) const override
    {
        // The end is exclusive: for "Daily", 1 to 3 gives "ai".
        return combo()->currentText().mid(start, end - start);
    }
    int characterCount() const override { return int(combo()->currentText().size()); }
    // Both outputs are written even though nothing is ever selected, so a caller does not read
    // unset numbers.
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int *start, int *end) const override
    {
        *start = 0;
        *end = characterCount();
        return {};
    }

private:
    QComboBox *combo() const { return static_cast<QComboBox *>(widget()); }
};

// A time of day, read and set by a reader as minutes after midnight; its
// text is its field's, as Qt reads a spin box's.
class TimeAccessible final
    : public QAccessibleWidget
    , public QAccessibleValueInterface
    , public QAccessibleTextInterface
    , public QAccessibleEditableTextInterface
{
public:
    explicit TimeAccessible(QTimeEdit *edit)
        : QAccessibleWidget(edit, QAccessible::SpinBox)
    {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        switch (type) {
        case QAccessible::ValueInterface:
            return static_cast<QAccessibleValueInterface *>(this);
        case QAccessible::TextInterface:
            // Offered only while the inner field has a text interface. The text methods below use
            // field() and editable() without a test, so this check and the next are what keeps
            // them from a null pointer.
            return field() ? static_cast<QAccessibleTextInterface *>(this) : nullptr;
        case QAccessible::EditableTextInterface:
            return editable() ? static_cast<QAccessibleEditableTextInterface *>(this) : nullptr;
        default:
            return QAccessibleWidget::interface_cast(type);
        }
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return edit()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override
    {
        QStringList names;
        // A disabled or read-only field offers no stepping.
        if (edit()->isEnabled() && !edit()->isReadOnly())
            names << increaseAction() << decreaseAction();
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &name) override
    {
        // Steps the section the cursor is in, as the field's own arrows do, so one step may be an
        // hour or a minute.
        if (name == increaseAction())
            edit()->stepUp();
        else if (name == decreaseAction())
            edit()->stepDown();
        else
            QAccessibleWidget::doAction(name);
    }

    // Value, in minutes after midnight.
    QVariant currentValue() const override { return minutesOf(edit()->time()); }
    void setCurrentValue(const QVariant &value) override
    {
        bool number = false;
        const double minutes = value.toDouble(&number);
        // Text that is no number, an infinity or NaN changes nothing, and neither does a field
        // that the user could not edit.
        if (!number || !std::isfinite(minutes) || !edit()->isEnabled() || edit()->isReadOnly())
            return;
        // The inner clamp makes any double fit an int before rounding; -1 and a million both lie
        // outside a day, so the outer clamp still brings them to the field's limits. With a range
        // of 00:00 to 23:59, 510 gives 08:30, 2000 gives 1439 and so 23:59, and -5 gives 00:00.
        const int kept = std::clamp(int(std::lround(std::clamp(minutes, -1.0, 1e6))),
                                    minutesOf(edit()->minimumTime()),
                                    minutesOf(edit()->maximumTime()));
        edit()->setTime(QTime(kept / 60, kept % 60));
    }
    QVariant maximumValue() const override { return minutesOf(edit()->maximumTime()); }
    QVariant minimumValue() const override { return minutesOf(edit()->minimumTime()); }
    QVariant minimumStepSize() const override { return 1; }

    // Text, as the field holds it.
    void selection(int index, int *start, int *end) const override
    {
        // Passed on to the line edit's own interface, so selection, cursor and text are the ones
        // on screen.
        field()->selection(index, start, end);
    }
    int selectionCount() const override { return field()->selectionCount(); }
    void addSelection(int start, int end) override { field()->addSelection(start, end); }
    void removeSelection(int index) override { field()->removeSelection(index); }
    void setSelection(int index, int start, int end) override
    {
        field()->setSelection(index, start, end);
    }
    int cursorPosition() const override { return field()->cursorPosition(); }
    void setCursorPosition(int position) override { field()->setCursorPosition(position); }
    QString text(int start, int end) const override { return field()->text(start, end); }
    QString textBeforeOffset(int offset,
                             QAccessible::TextBoundaryType type,
                             int *start,
                             int *end) const override
    {
        return field()->textBeforeOffset(offset, type, start, end);
    }
    QString textAfterOffset(int offset,
                            QAccessible::TextBoundaryType type,
                            int *start,
                            int *end) const override
    {
        return field()->textAfterOffset(offset, type, start, end);
    }
    QString textAtOffset(int offset,
                         QAccessible::TextBoundaryType type,
                         int *start,
                         int *end) const override
    {
        return field()->textAtOffset(offset, type, start, end);
    }
    int characterCount() const override { return field()->characterCount(); }
    QRect characterRect(int offset) const override { return field()->characterRect(offset); }
    int offsetAtPoint(const QPoint &point) const override { return field()->offsetAtPoint(point); }
    void scrollToSubstring(int start, int end) override { field()->scrollToSubstring(start, end); }
    QString attributes(int offset, int *start, int *end) const override
    {
        return field()->attributes(offset, start, end);
    }
    // Editing goes through editable(), which interface_cast has to have found before a client gets
    // this far.
    void deleteText(int start, int end) override { editable()->deleteText(start, end); }
    void insertText(int offset, const QString &text) override
    {
        editable()->insertText(offset, text);
    }
    void replaceText(int start, int end, const QString &text) override
    {
        editable()->replaceText(start, end, text);
    }

private:
    // Seconds are dropped: 08:30:45 gives 510.
    static int minutesOf(QTime time) { return time.hour() * 60 + time.minute(); }
    QTimeEdit *edit() const { return static_cast<QTimeEdit *>(widget()); }
    QAccessibleInterface *line() const
    {
        // The line edit is a child of the time field, looked up at each question; nothing about it
        // is kept here.
        auto *text = edit()->findChild<QLineEdit *>();
        return text ? QAccessible::queryAccessibleInterface(text) : nullptr;
    }
    QAccessibleTextInterface *field() const
    {
        QAccessibleInterface *text = line();
        return text ? text->textInterface() : nullptr;
    }
    QAccessibleEditableTextInterface *editable() const
    {
        QAccessibleInterface *text = line();
        return text ? text->editableTextInterface() : nullptr;
    }
};

// A section's title, read as a heading.
class HeadingAccessible final : public QAccessibleWidget
{
public:
    explicit HeadingAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::Heading)
    {}

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // The label's text stands in when no accessible name is set.
        if (t == QAccessible::Name && text.isEmpty())
            text = static_cast<QLabel *>(widget())->text();
        return text;
    }
};

// A list of row widgets: each row is a child.
class RowsAccessible final : public QAccessibleWidget
{
public:
    explicit RowsAccessible(QListWidget *list)
        : QAccessibleWidget(list, QAccessible::List)
    {}

    // Counts every item of the list, with or without a widget; child gives null for one that has
    // none.
    int childCount() const override { return list()->count(); }
    QAccessibleInterface *child(int index) const override
    {
        QWidget *row = rowAt(index);
        return row ? QAccessible::queryAccessibleInterface(row) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        // Rows are matched by their widget, not by the interface, so a row's adapter may be
        // replaced without losing its place.
        for (int i = 0, count = childCount(); i < count; ++i)
            if (child && rowAt(i) == child->object())
                return i;
        return -1;
    }

private:
    QListWidget *list() const { return static_cast<QListWidget *>(widget()); }
    QWidget *rowAt(int index) const
    {
        // A negative index is stopped here; the list itself gives null for one past its end.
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
        // Reached when no widget above is marked as a list of rows, for instance while the row is
        // not yet in its list.
        return QAccessibleWidget::parent();
    }
    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        // A row without a name takes its button's accessible name, not the button's visible text.
        if (t == QAccessible::Name && text.isEmpty() && toggle())
            text = toggle()->accessibleName();
        return text;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        // The button decides whether the row reads as disabled, replacing what the row widget says
        // of itself. A row marked without a button keeps Qt's state.
        if (QAbstractButton *button = toggle()) {
            state.checkable = true;
            state.checked = button->isChecked();
            state.disabled = !button->isEnabled();
        }
        return state;
    }
    QStringList actionNames() const override
    {
        // The button's actions come first, then Qt's own; doAction tries them in the same order.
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
        // Windows are numbered first and popups after them; child and indexOfChild have to keep
        // that order.
        return QAccessibleApplication::childCount() + int(popups().size());
    }
    QAccessibleInterface *child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        // With two windows and one popup open, index 2 is popup 0 and index 3 gives null. The
        // popups are listed afresh, so one closed since the count was taken also ends in null.
        const QWidgetList open = popups();
        return index - windows < open.size()
                   ? QAccessible::queryAccessibleInterface(open.at(index - windows))
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const int window = QAccessibleApplication::indexOfChild(child);
        // Settled when Qt knows the child as a window; a null child has no object to compare with
        // the popups.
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
        // Hidden popups stay out, so the application's number of children changes as popups open
        // and close.
        QWidgetList open;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->windowType() == Qt::Popup && window->isVisible())
                open.append(window);
        return open;
    }
};

// Makes the adapter for an object, or returns null to leave it to Qt. QAccessible keeps and
// deletes what is returned. The tests go from special to general, and several types could pass
// more than one of them, so their order matters.
QAccessibleInterface *controlAccessible(const QString &className, QObject *object)
{
    // Only the object's own class: the rest of its hierarchy is Qt's.
    if (!object || className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    // A reader is asking: what Qt's bridge leaves out can be served now.
    AccessibleBus::attach();
    if (object == qApp)
        return new ApplicationAccessible;
    // Tool buttons keep Qt's reading, which knows their menus.
    if (auto *button = qobject_cast<QAbstractButton *>(object)) {
        // A push button with a menu is left to Qt for the same reason.
        const auto *push = qobject_cast<QPushButton *>(button);
        if (qobject_cast<QToolButton *>(button) || (push && push->menu()))
            return nullptr;
        return new ButtonAccessible(button);
    }
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return new ComboAccessible(combo);
    // Comes before the test for a list widget, since a drop-down may use one as its view. A
    // drop-down found also proves that the object is an item view, which the cast needs.
    if (ChoicesAccessible::comboOf(object))
        return new ChoicesAccessible(static_cast<QAbstractItemView *>(object));
    if (auto *time = qobject_cast<QTimeEdit *>(object))
        return new TimeAccessible(time);
    if (auto *label = qobject_cast<QLabel *>(object);
        label && label->property(HeadingProperty).toBool())
        return new HeadingAccessible(label);
    // Ends the search for a list widget either way: one without the mark is left to Qt and does
    // not reach the row test.
    if (auto *list = qobject_cast<QListWidget *>(object))
        return list->property(RowsProperty).toBool() ? new RowsAccessible(list) : nullptr;
    // Last, so a row that is itself a button, a drop-down or a time field keeps the adapter of its
    // type.
    if (object->isWidgetType() && object->property(RowProperty).toBool())
        return new RowAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

// The handler that was in place before this one, or null if there was none.
QAccessible::UpdateHandler s_passOn = nullptr;

// Qt tells readers of every change of a drop-down's choice, and a reader
// takes one as where the user is: drop-downs filled and set while nobody is
// at them (a page or the tray's panel being built, a value stored from
// elsewhere) would be read out before anything else. Only the drop-down the
// keyboard is on, or whose list is open, tells of its choice; everything
// else goes on as Qt sends it.
void passOnUpdate(QAccessibleEvent *event)
{
    // Hides only changes of value, and only from a drop-down nobody is using; an event without an
    // object passes, as the cast gives null.
    if (event->type() == QAccessible::ValueChanged)
        if (const auto *combo = qobject_cast<QComboBox *>(event->object());
            combo && !combo->hasFocus() && !combo->view()->isVisible())
            return;
    // An earlier handler takes over the delivery entirely, so nothing may be sent from here as
    // well.
    if (s_passOn) {
        s_passOn(event);
        return;
    }
    // Qt applied a list's model change before calling here, and its bridge
    // sends nothing for one: sent again, the list would move its rows twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    // Here s_passOn is null, and with no handler installed Qt delivers the event itself. Were this
    // function still installed, updateAccessibility would call it again without end; it has to go
    // back in afterwards, or later events would pass unfiltered.
    QAccessible::installUpdateHandler(s_passOn);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(passOnUpdate);
}

} // namespace

void ControlAccessible::install()
{
    // The static runs this once, however many widgets are marked. A second run would get
    // passOnUpdate back as the earlier handler, and the function would then call itself for ever.
    static const bool installed = [] {
        QAccessible::installFactory(controlAccessible);
        s_passOn = QAccessible::installUpdateHandler(passOnUpdate);
        return true;
    }();
    Q_UNUSED(installed);
}

namespace {

// An interface Qt made before the object asked for ours (a name set while
// it was built reads it) makes way for ours.
void replaceMade(QObject *object)
{
    // Asking makes an adapter if there is none, by the properties as they are now, so callers set
    // theirs first.
    QAccessibleInterface *made = QAccessible::queryAccessibleInterface(object);
    // An adapter for a plain button does not count as ours here: its role was fixed before the
    // mark was set, and only one that already reads as a check box may stay.
    const bool ours = dynamic_cast<RowsAccessible *>(made) || dynamic_cast<RowAccessible *>(made)
                      || dynamic_cast<HeadingAccessible *>(made)
                      || (dynamic_cast<ButtonAccessible *>(made)
                          && made->role() == QAccessible::CheckBox);
    // Removed from QAccessible's cache by its id; the next question goes through the factory again
    // and sees the mark.
    if (made && !ours)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

} // namespace

void ControlAccessible::exposeRows(QListWidget *list)
{
    // Comes first in each of these functions, because replaceMade can only get our adapter once
    // the factory is installed.
    install();
    list->setProperty(RowsProperty, true);
    replaceMade(list);
}

void ControlAccessible::markRow(QWidget *row, QAbstractButton *toggle)
{
    // The list may be marked before or after its rows: a row looks for the mark above it only when
    // asked for its parent.
    install();
    row->setProperty(RowProperty, true);
    // Stored as a plain QObject pointer, the type it is read back as. With a null toggle the row
    // is an ordinary list item without a state or action of its own.
    row->setProperty(RowToggleProperty, QVariant::fromValue(static_cast<QObject *>(toggle)));
    replaceMade(row);
}

void ControlAccessible::readAsSwitch(QAbstractButton *row, QAbstractButton *toggle)
{
    install();
    // The toggle only supplies the state that is read. Toggling through a reader clicks the row,
    // so the row's own click has to be what changes the toggle.
    row->setProperty(ShownToggleProperty, QVariant::fromValue(static_cast<QObject *>(toggle)));
    replaceMade(row);
}

void ControlAccessible::markHeading(QLabel *title)
{
    install();
    // Set before replaceMade, whose question to the factory depends on it; without the mark a
    // label keeps Qt's reading.
    title->setProperty(HeadingProperty, true);
    replaceMade(title);
}
