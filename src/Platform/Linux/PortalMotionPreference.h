#pragma once

#include "Platform/MotionPreference.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <optional>

// The desktop's animation switch, read through the settings portal without
// blocking and followed through its change signal. Until the first answer,
// and without a portal, motion stays on.
class PortalMotionPreference final : public MotionPreference
{
    Q_OBJECT

public:
    explicit PortalMotionPreference(QDBusConnection session, QObject *parent = nullptr);
    ~PortalMotionPreference() override;

    bool reduced() const override { return m_reduced; }

    // The animation switch in a value the portal sent: a boolean, possibly
    // wrapped in variants; anything else says nothing.
    static std::optional<bool> animationsEnabled(const QVariant &value);

private slots:
    // D-Bus signals connect by name.
    void settingChanged(const QDBusMessage &message);

private:
    void read();
    void setReduced(bool reduced);

    QDBusConnection m_session;
    // A change heard before the first answer is newer than that answer.
    bool m_heard = false;
    bool m_reduced = false;
};
