#pragma once

#include "Platform/DesktopShortcut.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>
#include <QVariantMap>

#include <functional>

class PortalActivations;

// The desktop portal's global shortcuts: one session, one shortcut that
// shows or hides the display. Every call is asynchronous; the portal answers
// each request with a Response signal on the request's own object.
class PortalGlobalShortcut final : public DesktopShortcut
{
    Q_OBJECT

public:
    static constexpr char ShortcutId[] = "show-display";

    explicit PortalGlobalShortcut(QDBusConnection session, QObject *parent = nullptr);
    ~PortalGlobalShortcut() override;

    // Whether the session bus offers the portal's global shortcuts; asks
    // once, without blocking, and answers through done.
    static void probe(QDBusConnection session, QObject *context, std::function<void(bool)> done);

    void bind(const QString &preferredTrigger) override;
    QString trigger() const override { return m_trigger; }

private slots:
    // Whole messages, so a peer's wrong signature is told rather than
    // dropped unheard.
    void onResponse(const QDBusMessage &message);
    void onActivated(const QDBusMessage &message, qint64 arrivedMs);
    void onShortcutsChanged(const QDBusMessage &message);

private:
    enum class Step { Idle, CreatingSession, Listing, Binding, Bound };

    // Sends a portal call whose answer comes as a Response on a request path
    // known before the call, so the answer cannot arrive unheard.
    void request(const QString &method, QVariantList arguments, Step step);
    void respond(uint code, const QVariantMap &results);
    void takeShortcuts(const QVariant &shortcuts);

    QDBusConnection m_session;
    QString m_requestPath;
    QString m_sessionPath;
    QString m_preferred;
    QString m_trigger;
    Step m_step = Step::Idle;
    quint32 m_token = 0;
    QThread m_activationThread;
    PortalActivations *m_activations; // deleted on its thread as the thread ends
};
