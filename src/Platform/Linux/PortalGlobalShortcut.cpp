/*
 * Binds one global shortcut through the desktop portal and reports its presses and its trigger
 * text. bind() starts a chain of requests: CreateSession, ListShortcuts and, if the desktop does
 * not know the shortcut yet, BindShortcuts. request() sends each one and records it in m_step; the
 * answer comes back through onResponse() to respond(), which reads m_step to tell what was
 * answered and sends the next request. Activations and later changes are accepted for the session
 * in m_sessionPath alone.
 */
#include "Platform/Linux/PortalGlobalShortcut.h"

#include "Platform/Linux/DBusNames.h"
#include "Platform/Linux/DBusValue.h"
#include "Platform/Linux/PortalActivations.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QLoggingCategory>

#include <limits>

Q_LOGGING_CATEGORY(lcShortcut, "velmarch.shortcut", QtInfoMsg)

namespace {

const QString s_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString s_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString s_interface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString s_request = QStringLiteral("org.freedesktop.portal.Request");
const QString s_sessionInterface = QStringLiteral("org.freedesktop.portal.Session");

struct PortalShortcut
{
    QString id;
    QVariantMap properties;
};
using PortalShortcuts = QList<PortalShortcut>;

// Writes the structure (sa{sv}); the reading operator below must take the same fields in the same
// order.
QDBusArgument &operator<<(QDBusArgument &argument, const PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument << shortcut.id << shortcut.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, PortalShortcut &shortcut)
{
    argument.beginStructure();
    argument >> shortcut.id >> shortcut.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(PortalShortcut)
Q_DECLARE_METATYPE(PortalShortcuts)

namespace {

// Must run before a shortcut list is put into a call or read from a message. The function's static
// makes the registration happen once, however many objects are built.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<PortalShortcut>();
        qDBusRegisterMetaType<PortalShortcuts>();
        return true;
    }();
    Q_UNUSED(registered);
}

constexpr char s_peer[] = "the desktop portal";

// A value that cannot be read as a shortcut list gives an empty list, so callers can loop over the
// result without a check.
PortalShortcuts shortcutsOf(const QVariant &value)
{
    return DBusValue::read<PortalShortcuts>(value, s_peer, "shortcuts").value_or(PortalShortcuts());
}

// Portals answer with the session's path as a string, as documented, or as an
// object path.
QString sessionHandleOf(const QVariant &value)
{
    if (DBusValue::signature(value) == u"o")
        return value.value<QDBusObjectPath>().path();
    // An unreadable handle becomes an empty string, which respond() takes as having no session.
    return DBusValue::read<QString>(value, s_peer, "session_handle").value_or(QString());
}

} // namespace

PortalGlobalShortcut::PortalGlobalShortcut(QDBusConnection session, QObject *parent)
    : DesktopShortcut(parent)
    , m_session(std::move(session))
    , m_activations(new PortalActivations)
{
    registerTypes();
    // Subscribed while the object still belongs to this thread; after moveToThread() the call
    // would have to be made over there.
    m_activations->listen(m_session);
    m_activationThread.setObjectName(QStringLiteral("shortcut activations"));
    m_activations->moveToThread(&m_activationThread);
    // The object has no parent, so this is what deletes it. Qt still runs deferred deletions on a
    // thread whose event loop has just ended.
    connect(&m_activationThread, &QThread::finished, m_activations, &QObject::deleteLater);
    // Queued: heard on the activations' own thread.
    connect(m_activations, &PortalActivations::heard, this, &PortalGlobalShortcut::onActivated);
    m_activationThread.start();
    m_session.connect(s_service,
                      s_path,
                      s_interface,
                      QStringLiteral("ShortcutsChanged"),
                      this,
                      SLOT(onShortcutsChanged(QDBusMessage)));
}

PortalGlobalShortcut::~PortalGlobalShortcut()
{
    // The thread must have ended before its QThread member is destroyed, as Qt aborts on
    // destroying a running one. The wait also covers the deletion of m_activations.
    m_activationThread.quit();
    m_activationThread.wait();
    // Without a path there is no session object to close. The message is sent without waiting for
    // an answer, so the destructor does not block on the portal.
    if (!m_sessionPath.isEmpty())
        m_session.send(QDBusMessage::createMethodCall(s_service,
                                                      m_sessionPath,
                                                      s_sessionInterface,
                                                      QStringLiteral("Close")));
}

// Without a bus connection, done runs before this returns; otherwise it runs later, on the reply
// or after five seconds without one. The watcher and the connection both hang on context, so if
// context is destroyed first, done is not called at all.
void PortalGlobalShortcut::probe(QDBusConnection session,
                                 QObject *context,
                                 std::function<void(bool)> done)
{
    if (!session.isConnected()) {
        done(false);
        return;
    }
    // Asking for the interface's version also starts a portal that waits
    // for activation; an error means none offers global shortcuts.
    QDBusMessage call = QDBusMessage::createMethodCall(s_service,
                                                       s_path,
                                                       DBusNames::properties,
                                                       QStringLiteral("Get"));
    call << s_interface << QStringLiteral("version");
    auto *watcher = new QDBusPendingCallWatcher(session.asyncCall(call, 5000), context);
    QObject::connect(watcher,
                     &QDBusPendingCallWatcher::finished,
                     context,
                     [watcher, done = std::move(done)] {
                         watcher->deleteLater();
                         const QDBusPendingReply<QDBusVariant> reply = *watcher;
                         const std::optional<uint> version
                             = reply.isValid() ? DBusValue::read<uint>(reply.value().variant(),
                                                                       s_peer,
                                                                       "its version")
                                               : std::nullopt;
                         // An error and a version of the wrong type both count as 0 and answer
                         // false; version 1 or later answers true.
                         done(version.value_or(0) >= 1);
                     });
}

void PortalGlobalShortcut::bind(const QString &preferredTrigger)
{
    // Stored ahead of the check below: respond() reads it when ListShortcuts has been answered, so
    // a proposal made while the session is being created or listed still counts.
    m_preferred = preferredTrigger;
    // One binding per session: a later proposal waits for the desktop's own
    // settings, where the user changes it.
    if (m_step != Step::Idle)
        return;
    request(QStringLiteral("CreateSession"),
            {QVariantMap{{QStringLiteral("session_handle_token"), QStringLiteral("velmarch")}}},
            Step::CreatingSession);
}

void PortalGlobalShortcut::request(const QString &method, QVariantList arguments, Step step)
{
    // Only the latest request is listened to; the subscription to the previous request's path is
    // dropped before its path is overwritten.
    if (!m_requestPath.isEmpty())
        m_session.disconnect(s_service,
                             m_requestPath,
                             s_request,
                             QStringLiteral("Response"),
                             this,
                             SLOT(onResponse(QDBusMessage)));
    const QString token = QStringLiteral("velmarch%1").arg(++m_token);
    // The portal derives the request path from the caller's unique bus name and the token. For the
    // name ":1.42" and the third request, the colon is dropped and the dot replaced, giving
    // "/org/freedesktop/portal/desktop/request/1_42/velmarch3".
    QString sender = m_session.baseService().mid(1);
    sender.replace(u'.', u'_');
    m_requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                        .arg(sender, token);
    m_session.connect(s_service,
                      m_requestPath,
                      s_request,
                      QStringLiteral("Response"),
                      this,
                      SLOT(onResponse(QDBusMessage)));
    // The options are always the last argument.
    QVariantMap options = arguments.takeLast().toMap();
    // Must be the same token as in m_requestPath, or the Response would come on a path nobody
    // listens to.
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);

    QDBusMessage call = QDBusMessage::createMethodCall(s_service, s_path, s_interface, method);
    call.setArguments(arguments);
    // Set before an answer can be handled, because respond() chooses its next action by this step.
    m_step = step;
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    // The direct reply matters only when it is an error, since results come with the Response
    // signal. After an error the step returns to Idle, so that bind() can start again.
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method] {
        watcher->deleteLater();
        if (watcher->isError()) {
            qCWarning(lcShortcut).noquote()
                << "the desktop refused" << method << ":" << watcher->error().message();
            m_step = Step::Idle;
        }
    });
}

void PortalGlobalShortcut::onResponse(const QDBusMessage &message)
{
    // Once the signature is known to match, both arguments can be indexed and converted without
    // further checks.
    if (!DBusValue::has(message, "ua{sv}", s_peer, "Response"))
        return;
    const QVariantList arguments = message.arguments();
    respond(arguments.at(0).toUInt(), qdbus_cast<QVariantMap>(arguments.at(1)));
}

void PortalGlobalShortcut::respond(uint code, const QVariantMap &results)
{
    // 1: the user cancelled; 2: the desktop ended it otherwise.
    if (code != 0) {
        qCInfo(lcShortcut).noquote() << "the desktop did not bind the shortcut, answer" << code;
        // Without a session the chain is back at its start and bind() may try again. With one, the
        // step becomes Bound even though the shortcut was turned down, which keeps bind() from
        // opening a second session.
        m_step = m_sessionPath.isEmpty() ? Step::Idle : Step::Bound;
        return;
    }
    switch (m_step) {
    case Step::CreatingSession:
        m_sessionPath = sessionHandleOf(results.value(QStringLiteral("session_handle")));
        // The later calls need the session's path, so the chain ends here and a new bind() may
        // restart it.
        if (m_sessionPath.isEmpty()) {
            m_step = Step::Idle;
            return;
        }
        request(QStringLiteral("ListShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(m_sessionPath)), QVariantMap{}},
                Step::Listing);
        return;
    case Step::Listing: {
        const PortalShortcuts known = shortcutsOf(results.value(QStringLiteral("shortcuts")));
        for (const PortalShortcut &shortcut : known) {
            if (shortcut.id == QLatin1String(ShortcutId)) {
                // Kept by the desktop from an earlier run: nothing to ask.
                m_step = Step::Bound;
                // The preferred trigger is not sent in this case; the one the desktop lists is
                // taken over.
                takeShortcuts(results.value(QStringLiteral("shortcuts")));
                return;
            }
        }
        QVariantMap properties{{QStringLiteral("description"), tr("Show or hide the display")}};
        if (!m_preferred.isEmpty())
            properties.insert(QStringLiteral("preferred_trigger"), m_preferred);
        const PortalShortcuts wanted{{QString::fromLatin1(ShortcutId), properties}};
        // The empty map at the end is the options map into which request() puts its token; it has
        // to stay last.
        request(QStringLiteral("BindShortcuts"),
                {QVariant::fromValue(QDBusObjectPath(m_sessionPath)),
                 QVariant::fromValue(wanted),
                 QString(),
                 QVariantMap{}},
                Step::Binding);
        return;
    }
    case Step::Binding:
        m_step = Step::Bound;
        takeShortcuts(results.value(QStringLiteral("shortcuts")));
        return;
    // No request is under way in these steps, so a late successful answer changes nothing.
    case Step::Idle:
    case Step::Bound:
        return;
    }
}

void PortalGlobalShortcut::takeShortcuts(const QVariant &shortcuts)
{
    // Entries with other ids are skipped. If the list lacks this shortcut, or is empty, m_trigger
    // keeps its last value.
    for (const PortalShortcut &shortcut : shortcutsOf(shortcuts)) {
        if (shortcut.id != QLatin1String(ShortcutId))
            continue;
        const QString trigger = DBusValue::read<QString>(shortcut.properties.value(
                                                             QStringLiteral("trigger_description")),
                                                         s_peer,
                                                         "trigger_description")
                                    .value_or(QString());
        qCInfo(lcShortcut).noquote() << "the desktop binds the shortcut to" << trigger;
        // The portal may repeat an unchanged list, so listeners are told only when the text
        // differs.
        if (trigger != m_trigger) {
            m_trigger = trigger;
            emit triggerChanged();
        }
    }
}

void PortalGlobalShortcut::onActivated(const QDBusMessage &message, qint64 arrivedMs)
{
    if (!DBusValue::has(message, "osta{sv}", s_peer, "Activated"))
        return;
    const QVariantList arguments = message.arguments();
    // The subscription is not limited to one session, so both the path and the id are compared.
    // While no session exists m_sessionPath is empty, which no D-Bus object path can be, and
    // nothing matches.
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_sessionPath
        || arguments.at(1).toString() != QLatin1String(ShortcutId))
        return;
    // The desktop's own time of the press, in milliseconds, where it gives one.
    const qulonglong timestamp = arguments.at(2).toULongLong();
    // A timestamp of 5000 is passed on as 5000, while 0 gives way to arrivedMs. A value above the
    // qint64 maximum does too, as it would turn negative in the cast.
    emit activated(timestamp > 0 && timestamp <= qulonglong(std::numeric_limits<qint64>::max())
                       ? qint64(timestamp)
                       : arrivedMs);
}

void PortalGlobalShortcut::onShortcutsChanged(const QDBusMessage &message)
{
    if (!DBusValue::has(message, "oa(sa{sv})", s_peer, "ShortcutsChanged"))
        return;
    const QVariantList arguments = message.arguments();
    // Changes of other sessions are ignored; those of this one are taken over just like the answer
    // to BindShortcuts.
    if (arguments.at(0).value<QDBusObjectPath>().path() != m_sessionPath)
        return;
    takeShortcuts(arguments.at(1));
}
