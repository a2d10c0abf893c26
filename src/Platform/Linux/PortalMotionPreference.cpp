/*
 * Follows the desktop's enable-animations setting, where animations switched off mean reduced
 * motion. The constructor subscribes to changes before it asks for the current value, so a change
 * in between is not lost. The answer and the change signal both go through animationsEnabled() to
 * setReduced(), and m_heard decides which of them counts when they cross.
 */
#include "Platform/Linux/PortalMotionPreference.h"

#include "Platform/Linux/DBusValue.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString s_service = QStringLiteral("org.freedesktop.portal.Desktop");
const QString s_path = QStringLiteral("/org/freedesktop/portal/desktop");
const QString s_interface = QStringLiteral("org.freedesktop.portal.Settings");
const QString s_group = QStringLiteral("org.gnome.desktop.interface");
const QString s_key = QStringLiteral("enable-animations");

// Read answers a variant in a variant; a few levels is all a sane portal sends.
constexpr int MaxWrapping = 4;

} // namespace

PortalMotionPreference::PortalMotionPreference(QDBusConnection session, QObject *parent)
    : MotionPreference(parent)
    , m_session(std::move(session))
{
    // Without a bus nothing is subscribed or asked, and m_reduced stays false.
    if (!m_session.isConnected())
        return;
    m_session.connect(s_service,
                      s_path,
                      s_interface,
                      QStringLiteral("SettingChanged"),
                      this,
                      SLOT(settingChanged(QDBusMessage)));
    read();
}

PortalMotionPreference::~PortalMotionPreference()
{
    if (m_session.isConnected())
        m_session.disconnect(s_service,
                             s_path,
                             s_interface,
                             QStringLiteral("SettingChanged"),
                             this,
                             SLOT(settingChanged(QDBusMessage)));
}

std::optional<bool> PortalMotionPreference::animationsEnabled(const QVariant &value)
{
    // Unwraps up to MaxWrapping layers: true inside two variants gives true, but inside five it is
    // still wrapped after the fourth and gives no value. The type must then be exactly bool, so a
    // number or a string is not converted.
    QVariant inner = value;
    for (int depth = 0;
         depth < MaxWrapping && inner.metaType() == QMetaType::fromType<QDBusVariant>();
         ++depth)
        inner = inner.value<QDBusVariant>().variant();
    if (inner.metaType() != QMetaType::fromType<bool>())
        return std::nullopt;
    return inner.toBool();
}

void PortalMotionPreference::read()
{
    QDBusMessage call = QDBusMessage::createMethodCall(s_service,
                                                       s_path,
                                                       s_interface,
                                                       QStringLiteral("Read"));
    call << s_group << s_key;
    auto *watcher = new QDBusPendingCallWatcher(m_session.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusMessage reply = w->reply();
        // An error or an empty reply leaves the state alone, as does an answer overtaken by a
        // change signal.
        if (m_heard || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return;
        if (const std::optional<bool> enabled = animationsEnabled(reply.arguments().constFirst()))
            setReduced(!*enabled);
    });
}

void PortalMotionPreference::settingChanged(const QDBusMessage &message)
{
    if (!DBusValue::has(message, "ssv", "the desktop portal", "SettingChanged"))
        return;
    const QVariantList args = message.arguments();
    // The signal is sent for every setting the portal offers, so others are dropped here.
    if (args.at(0).toString() != s_group || args.at(1).toString() != s_key)
        return;
    const std::optional<bool> enabled = animationsEnabled(args.at(2));
    if (!enabled)
        return;
    // Set only after a readable value; an unreadable change must not shut out the pending first
    // answer.
    m_heard = true;
    setReduced(!*enabled);
}

void PortalMotionPreference::setReduced(bool reduced)
{
    if (m_reduced == reduced)
        return;
    m_reduced = reduced;
    emit reducedChanged(reduced);
}
