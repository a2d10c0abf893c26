#pragma once

#include "Core/Posture/PostureCamera.h"

#include <QWidget>

#include <functional>

class BrandSwitch;
class Defaults;
class PostureWatch;
class QLabel;
class QPushButton;

// "Posture and blinking" on the Breaks page: switches the watch on and off,
// shows its status or why the camera is refused, and sets a new upright
// posture.
class PostureSettingsSection final : public QWidget
{
    Q_OBJECT

public:
    // The watch may be null (a build without the scheduler): the status then
    // reads as paused. access is asked when the section is built, when the
    // switch goes on and when the application becomes active.
    PostureSettingsSection(Defaults &defaults,
                           PostureWatch *watch,
                           std::function<CameraAccess()> access,
                           QWidget *parent = nullptr);

    // What the switch does when the user flips it.
    void setWatching(bool on);
    void refreshAccess();

    BrandSwitch *toggle() const { return m_switch; }
    QLabel *status() const { return m_status; }
    QWidget *statusRow() const { return m_statusRow; }
    QWidget *cameraRow() const { return m_cameraRow; }
    QPushButton *uprightButton() const { return m_upright; }

private:
    void refresh();

    Defaults &m_defaults;
    PostureWatch *m_watch;
    std::function<CameraAccess()> m_accessQuery;
    CameraAccess m_access = CameraAccess::Authorized;
    BrandSwitch *m_switch;
    QLabel *m_status;
    QWidget *m_statusRow;
    QWidget *m_cameraRow;
    QWidget *m_uprightRow;
    QPushButton *m_upright;
};
