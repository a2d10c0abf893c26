#pragma once

#include "Core/Triggers/HotKeyCombo.h"
#include "Core/Triggers/PressGap.h"

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class Defaults;
class DesktopShortcut;
class KeyGrab;
class QKeyEvent;

// The one global shortcut that shows or hides the desk display, and the
// recorder that picks a new one from key presses in our own windows.
class HotKey final : public QObject
{
    Q_OBJECT

public:
    using Refused = std::function<void(const HotKeyCombo &)>;

    // Grabs on the application's own X connection.
    HotKey(Defaults &defaults, std::function<void()> action, QObject *parent = nullptr);
    HotKey(Defaults &defaults,
           std::function<void()> action,
           std::unique_ptr<KeyGrab> grab,
           QObject *parent = nullptr);
    ~HotKey() override;

    const HotKeyCombo &combo() const { return m_combo; }
    // The shortcut as shown: the desktop's own words for it when the desktop
    // keeps it, else the stored combination.
    QString label() const;
    bool isRecording() const { return m_recording; }
    // False without a global grab (no X11, or a Wayland session): the
    // recorder is then disabled and shows unavailableHint().
    bool canRecord() const;
    QString unavailableHint() const;

    // In a Wayland session the desktop keeps the shortcut: it is proposed
    // from the stored combination and pressing it runs the action.
    void useDesktopShortcut(std::unique_ptr<DesktopShortcut> shortcut);
    bool usesDesktopShortcut() const { return m_desktop != nullptr; }
    // What a desktop's own shortcut settings can run to show or hide the display.
    static QString toggleCommand();

    bool set(const HotKeyCombo &combo);
    void record(Refused refused);
    void stopRecording();
    bool usedBySystem(const HotKeyCombo &combo) const;

signals:
    void comboChanged();
    void isRecordingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressed(PressGap &gap, std::chrono::milliseconds at);
    bool registerCombo(const HotKeyCombo &combo);
    void setRecording(bool recording);
    void recordKey(const QKeyEvent &event);

    Defaults &m_defaults;
    std::function<void()> m_action;
    std::unique_ptr<KeyGrab> m_grab;
    std::unique_ptr<DesktopShortcut> m_desktop;
    HotKeyCombo m_combo;
    bool m_recording = false;
    bool m_monitor = false;
    Refused m_refused;
    // One per clock: the X server's and the desktop shortcut's.
    PressGap m_grabGap;
    PressGap m_desktopGap;
};
