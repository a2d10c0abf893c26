/*
 * Takes the place of Qt's accessibility bridge at its D-Bus path, answers a few AT-SPI calls
 * itself and hands the others to the bridge. attach makes the swap from the event loop. From then
 * on handleMessage sorts each call: Selection calls and property reads go to selection, while
 * interface lists of drop-downs and states of checkable objects are built here. The helpers turn
 * an object path into an accessible interface, and that into the drop-down behind it.
 */
#include "UI/Kit/AccessibleBus.h"

#include "UI/Kit/ChoicesAccessible.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QTimer>

#include <utility>

namespace {

// Where Qt's bridge serves every object, and the name it gives its
// connection to the accessibility bus.
const QString s_bridgeName = QStringLiteral("a11y");
const QString s_objects = QStringLiteral("/org/a11y/atspi/accessible");
const QString s_root = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString s_null = QStringLiteral("/org/a11y/atspi/null");
const QString s_accessible = QStringLiteral("org.a11y.atspi.Accessible");
const QString s_selection = QStringLiteral("org.a11y.atspi.Selection");
const QString s_properties = QStringLiteral("org.freedesktop.DBus.Properties");

// An object as AT-SPI names one: its connection and its path.
struct ObjectReference
{
    QString service;
    QDBusObjectPath path;
};

// Writes the reference as one D-Bus structure. The reading operator below must take the fields in
// this same order, since D-Bus structures carry no field names.
QDBusArgument &operator<<(QDBusArgument &argument, const ObjectReference &reference)
{
    argument.beginStructure();
    argument << reference.service << reference.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ObjectReference &reference)
{
    argument.beginStructure();
    argument >> reference.service >> reference.path;
    argument.endStructure();
    return argument;
}

// Finds the object a path names. The number after the last fixed part is Qt's accessible id, so a
// path ending in /accessible/42 looks up id 42; a tail that is not a number gives null.
QAccessibleInterface *interfaceAt(const QString &path)
{
    if (path == s_root)
        return QAccessible::queryAccessibleInterface(qApp);
    if (!path.startsWith(s_objects + u'/'))
        return nullptr;
    bool ok = false;
    const uint id = path.mid(s_objects.size() + 1).toUInt(&ok);
    return ok ? QAccessible::accessibleInterface(id) : nullptr;
}

// The reverse of interfaceAt. A missing or invalid object gets the AT-SPI null path, so a reply
// can still carry a well-formed reference.
QString pathOf(QAccessibleInterface *interface)
{
    if (!interface || !interface->isValid())
        return s_null;
    if (interface->role() == QAccessible::Application)
        return s_root;
    return s_objects + u'/' + QString::number(QAccessible::uniqueId(interface));
}

// The drop-down that the object is, or whose list of choices it is.
QComboBox *comboOf(QAccessibleInterface *interface)
{
    // A null interface is allowed here, so callers can pass on the result of interfaceAt
    // unchecked.
    QObject *object = interface ? interface->object() : nullptr;
    if (auto *combo = qobject_cast<QComboBox *>(object))
        return combo;
    return ChoicesAccessible::comboOf(object);
}

// The interfaces Qt's bridge lists for the object, and Selection.
QStringList interfacesWithSelection(QAccessibleInterface *interface)
{
    // This reply replaces the bridge's own list instead of adding to it, so the optional
    // interfaces have to be tested for and named here as well.
    QStringList names{s_accessible,
                      QStringLiteral("org.a11y.atspi.Component"),
                      QStringLiteral("org.a11y.atspi.Action")};
    if (interface->textInterface())
        names << QStringLiteral("org.a11y.atspi.Text");
    if (interface->editableTextInterface())
        names << QStringLiteral("org.a11y.atspi.EditableText");
    if (interface->valueInterface())
        names << QStringLiteral("org.a11y.atspi.Value");
    if (interface->tableInterface())
        names << QStringLiteral("org.a11y.atspi.Table");
    return names << s_selection;
}

// AT-SPI's states, by their numbers.
enum class SpiState : int {
    // Each number is a bit position in the 64-bit set that statesOf builds, so these values are
    // part of the protocol and must not be renumbered.
    Active = 1,
    Busy = 3,
    Checked = 4,
    Collapsed = 5,
    Editable = 7,
    Enabled = 8,
    Expandable = 9,
    Expanded = 10,
    Focusable = 11,
    Focused = 12,
    Modal = 16,
    MultiLine = 17,
    MultiSelectable = 18,
    Pressed = 20,
    Selectable = 22,
    Selected = 23,
    Sensitive = 24,
    Showing = 25,
    Transient = 28,
    Visible = 30,
    ManagesDescendants = 31,
    Indeterminate = 32,
    Animated = 35,
    SupportsAutocompletion = 37,
    SelectableText = 38,
    IsDefault = 39,
    Checkable = 41,
    HasPopup = 42,
    ReadOnly = 43,
};

// The state set as Qt's bridge writes it, and checkable, which it leaves out.
QList<uint> statesOf(QAccessibleInterface *interface)
{
    const QAccessible::State state = interface->state();
    // Some positions lie above 31, so both the set and the shifted 1 must be 64 bits wide.
    quint64 bits = 0;
    const auto set = [&bits](SpiState s, bool on = true) {
        if (on)
            bits |= quint64(1) << int(s);
    };
    set(SpiState::Active, state.active);
    set(SpiState::Editable, state.editable);
    set(SpiState::Enabled, !state.disabled);
    set(SpiState::Sensitive, !state.disabled);
    set(SpiState::Selected, state.selected);
    set(SpiState::Focused, state.focused);
    set(SpiState::Pressed, state.pressed);
    set(SpiState::Checked, state.checked);
    set(SpiState::Checkable, state.checkable);
    set(SpiState::Indeterminate, state.checkStateMixed);
    set(SpiState::ReadOnly, state.readOnly);
    set(SpiState::IsDefault, state.defaultButton);
    set(SpiState::Expandable, state.expandable);
    set(SpiState::Expanded, state.expanded);
    set(SpiState::Collapsed, state.collapsed);
    set(SpiState::Busy, state.busy);
    set(SpiState::Animated, state.marqueed || state.animated);
    set(SpiState::Visible, !state.invisible);
    set(SpiState::Showing, !state.invisible && !state.offscreen);
    set(SpiState::HasPopup, state.hasPopup);
    set(SpiState::Focusable, state.focusable);
    set(SpiState::MultiLine, state.multiLine);
    set(SpiState::Selectable, state.selectable);
    set(SpiState::MultiSelectable, state.multiSelectable);
    set(SpiState::Modal, state.modal);
    set(SpiState::SelectableText, state.selectableText);
    set(SpiState::SupportsAutocompletion, state.supportsAutoCompletion);
    set(SpiState::ManagesDescendants, interface->tableInterface() != nullptr);
    const QAccessible::Role role = interface->role();
    // Rows come and go under the same paths: readers must not keep them.
    set(SpiState::Transient, role == QAccessible::ListItem || role == QAccessible::TreeItem);
    // AT-SPI sends the set as two 32-bit words, low word first. Focused, 12, is bit 12 of the
    // first word; Checkable, 41, is bit 9 of the second.
    return {uint(bits & 0xffffffffu), uint(bits >> 32)};
}

// The result says whether the reply could be sent, and handleMessage returns it as its own
// "handled" answer.
bool reply(const QDBusConnection &connection, const QDBusMessage &message, const QVariant &value)
{
    return connection.send(message.createReply(value));
}

} // namespace

Q_DECLARE_METATYPE(ObjectReference)

AccessibleBus::AccessibleBus(QDBusVirtualObject *bridge)
    : QDBusVirtualObject(bridge)
    , m_bridge(bridge)
{
    // QtDBus can only marshal custom types held in a QVariant once they are registered, so this
    // must come before the first reply that carries one.
    qDBusRegisterMetaType<ObjectReference>();
    qDBusRegisterMetaType<QList<uint>>();
}

void AccessibleBus::attach()
{
    // Deferred: a reader's request may be what asked.
    static bool scheduled = false;
    // Calls made while a timer is pending collapse into that one. The timer clears the flag before
    // doing anything else, so a later call can try again if the bus was not connected yet.
    if (std::exchange(scheduled, true))
        return;
    QTimer::singleShot(0, qApp, [] {
        scheduled = false;
        // Looks up the existing connection by name; this constructor does not open one.
        QDBusConnection bus(s_bridgeName);
        if (!bus.isConnected())
            return;
        auto *bridge = qobject_cast<QDBusVirtualObject *>(bus.objectRegisteredAt(s_objects));
        // Once the swap is done, the object found here is an AccessibleBus. Without the second
        // test each later call would wrap it in another.
        if (!bridge || qobject_cast<AccessibleBus *>(bridge))
            return;
        // The path must be released first, because registering on an occupied path fails.
        bus.unregisterObject(s_objects);
        // The new object is a child of the bridge, so it is deleted along with it.
        auto *front = new AccessibleBus(bridge);
        if (!bus.registerVirtualObject(s_objects, front, QDBusConnection::SubPath)) {
            // If the swap fails, the bridge goes back to its path; otherwise the application's
            // objects would stay unreachable for readers.
            delete front;
            bus.registerVirtualObject(s_objects, bridge, QDBusConnection::SubPath);
        }
    });
}

bool AccessibleBus::choose(QComboBox *combo, int row)
{
    // Refuses a null or disabled drop-down and a row outside 0 to count - 1. This also catches the
    // -1 that selection passes for a malformed argument.
    if (!combo || !combo->isEnabled() || row < 0 || row >= combo->count())
        return false;
    if (combo->view()->isVisible())
        combo->hidePopup();
    combo->setCurrentIndex(row);
    // setCurrentIndex does not emit the activated signals, which Qt reserves for the user's own
    // choice, so they are emitted by hand. They go out even when the row was already the current
    // one.
    emit combo->activated(row);
    emit combo->textActivated(combo->itemText(row));
    return true;
}

QString AccessibleBus::introspect(const QString &path) const
{
    // m_bridge is a QPointer and turns null if the bridge is destroyed; the description is then
    // empty.
    return m_bridge ? m_bridge->introspect(path) : QString();
}

bool AccessibleBus::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QString interface = message.interface();
    const QString member = message.member();
    const QVariantList arguments = message.arguments();
    if (interface == s_selection)
        return selection(message, connection, member, arguments);
    // A property read is turned into a member name, so Get with "NSelectedChildren" reaches
    // selection as "GetNSelectedChildren".
    if (interface == s_properties && member == QLatin1String("Get") && arguments.size() == 2
        && arguments.at(0).toString() == s_selection)
        return selection(message, connection, QLatin1String("Get") + arguments.at(1).toString(), {});
    if (interface == s_accessible && member == QLatin1String("GetInterfaces")) {
        QAccessibleInterface *target = interfaceAt(message.path());
        // For an object that is no drop-down or list of one, control falls through to the bridge
        // at the end.
        if (comboOf(target))
            return reply(connection, message, interfacesWithSelection(target));
    }
    if (interface == s_accessible && member == QLatin1String("GetState")) {
        QAccessibleInterface *target = interfaceAt(message.path());
        // Only checkable objects are answered here, so an unchecked one reports Checkable without
        // Checked. The rest keep the bridge's own state set.
        if (target && target->isValid() && target->state().checkable)
            return reply(connection, message, QVariant::fromValue(statesOf(target)));
    }
    return m_bridge && m_bridge->handleMessage(message, connection);
}

bool AccessibleBus::selection(const QDBusMessage &message,
                              const QDBusConnection &connection,
                              const QString &member,
                              const QVariantList &arguments)
{
    // The path may name the drop-down or its list; both lead to the same combo box, so both give
    // the same answers.
    QComboBox *combo = comboOf(interfaceAt(message.path()));
    // Anything else is the bridge's to answer, as it would without us.
    if (!combo)
        return m_bridge && m_bridge->handleMessage(message, connection);
    const int chosen = combo->currentIndex();
    // A row given as anything but a D-Bus int names no row.
    const bool isRow = !arguments.isEmpty()
                       && arguments.at(0).metaType() == QMetaType::fromType<int>();
    // -1 stands for a missing or mistyped argument and fails the tests below: no child is
    // returned, nothing is chosen and no row counts as selected.
    const int index = isRow ? arguments.at(0).toInt() : -1;
    // The count is wrapped in a D-Bus variant because that is what a property read returns.
    if (member == QLatin1String("GetNSelectedChildren"))
        return reply(connection, message, QVariant::fromValue(QDBusVariant(chosen >= 0 ? 1 : 0)));
    if (member == QLatin1String("GetSelectedChild")) {
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(combo->view());
        // The index counts selected children, not rows. With row 3 chosen, index 0 gives the
        // list's child 3, and index 1 gives the null reference.
        QAccessibleInterface *item = list && index == 0 && chosen >= 0 ? list->child(chosen)
                                                                       : nullptr;
        // The reference carries the connection's unique bus name, which tells the reader where to
        // send calls for that path.
        const ObjectReference reference{connection.baseService(), QDBusObjectPath(pathOf(item))};
        return reply(connection, message, QVariant::fromValue(reference));
    }
    if (member == QLatin1String("SelectChild"))
        return reply(connection, message, choose(combo, index));
    // Without the lower bound, a bad argument would match a drop-down with no current row, as both
    // are -1.
    if (member == QLatin1String("IsChildSelected"))
        return reply(connection, message, index >= 0 && index == chosen);
    // A drop-down always holds one choice: nothing to add or take away.
    if (member == QLatin1String("SelectAll") || member == QLatin1String("ClearSelection")
        || member == QLatin1String("DeselectSelectedChild")
        || member == QLatin1String("DeselectChild"))
        return reply(connection, message, false);
    // An unknown Selection member on a drop-down is reported as not handled and is not passed to
    // the bridge.
    return false;
}
