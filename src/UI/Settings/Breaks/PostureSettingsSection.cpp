/*
 * Ties one stored switch to the posture watch and shows either the watch's status or a camera
 * refusal, never both rows at once. User clicks go through setWatching, which stores the value,
 * while changes from elsewhere arrive by the settings' changed signal; both end in refresh, which
 * works out the rows again from the setting, the last known camera access and the watch. Access is
 * asked for only in refreshAccess, so refresh on its own shows the answer kept in m_access.
 */
#include "UI/Settings/Breaks/PostureSettingsSection.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/PlatformTexts.h"
#include "Core/Posture/PostureWatch.h"
#include "Core/Settings/Defaults.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

PostureSettingsSection::PostureSettingsSection(Defaults &defaults,
                                               PostureWatch *watch,
                                               std::function<CameraAccess()> access,
                                               QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_watch(watch)
    , m_accessQuery(std::move(access))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *section = new FormSection(tr("Posture and blinking"), this);
    setObjectName(QStringLiteral("Posture and blinking"));
    layout->addWidget(section);

    m_switch = section->addSwitch(tr("Watch my posture and blinking"));
    m_switch->setChecked(m_defaults.boolValue(BreakSettings::PostureOn));
    // clicked reports the user's action and is not sent by setChecked, so showing a stored value
    // never runs setWatching.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) { setWatching(on); });

    m_status = FormSection::plainLabel(QString(), nullptr);
    m_status->setWordWrap(false);
    m_statusRow = section->addLabelled(tr("Status"), m_status);
    m_cameraRow = section->addLabelled(tr("Camera"),
                                       FormSection::secondaryLabel(PlatformTexts::CameraDenied,
                                                                   nullptr));
    m_upright = new QPushButton(tr("Set Upright Posture"));
    m_uprightRow = section->addLabelled(tr("Upright posture"),
                                        m_upright,
                                        tr("Sit the way you mean to, then click: the next few "
                                           "seconds become your upright."));
    connect(m_upright, &QPushButton::clicked, this, [this] {
        // The button is enabled by the setting alone, so it can be clicked with no watch; then
        // nothing happens.
        if (m_watch)
            m_watch->relearn();
    });
    section->setFootnote(PlatformTexts::PostureFooter);

    if (m_watch)
        connect(m_watch, &PostureWatch::changed, this, &PostureSettingsSection::refresh);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key != BreakSettings::PostureOn)
            return;
        const bool on = m_defaults.boolValue(BreakSettings::PostureOn);
        if (m_switch->isChecked() != on)
            m_switch->setChecked(on);
        refresh();
    });
    // The user may change the camera permission in another program, so the answer is asked for
    // again on each return to this application.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive)
            refreshAccess();
    });
    refreshAccess();
}

void PostureSettingsSection::refreshAccess()
{
    // Without a query the camera counts as authorized, which keeps the refusal row hidden.
    m_access = m_accessQuery ? m_accessQuery() : CameraAccess::Authorized;
    refresh();
}

void PostureSettingsSection::setWatching(bool on)
{
    m_defaults.setBool(BreakSettings::PostureOn, on);
    if (!on) {
        // Switching off stops the watch at once; switching on only stores the setting and looks at
        // the access again.
        if (m_watch)
            m_watch->stop();
        refresh();
        return;
    }
    // No desktop here asks the user: the next break tick starts the camera
    // when the device may be opened.
    refreshAccess();
}

void PostureSettingsSection::refresh()
{
    const bool on = m_defaults.boolValue(BreakSettings::PostureOn);
    // Only these two answers swap the status row for the camera row. Any other access value leaves
    // the status showing.
    const bool refused = m_access == CameraAccess::Denied || m_access == CameraAccess::Restricted;
    m_cameraRow->setVisible(refused);
    m_statusRow->setVisible(!refused);
    // Off is decided first, so a watch that still has a status text cannot show it while the
    // setting is off.
    if (!on)
        m_status->setText(tr("Off"));
    else if (m_watch)
        m_status->setText(m_watch->statusText());
    else
        m_status->setText(tr("Paused while you're away or on a call"));
    m_uprightRow->setEnabled(on);
}
