#include "Platform/HotKey.h"

#include "Core/Agents/CommandInstall.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Triggers/KeyCodes.h"
#include "Core/Triggers/ShortcutTrigger.h"
#include "Platform/DesktopShortcut.h"
#include "Platform/KeyGrab.h"
#include "Platform/Linux/XcbKeyGrab.h"

#include <QCoreApplication>
#include <QKeyEvent>

HotKey::HotKey(Defaults &defaults, std::function<void()> action, QObject *parent)
    : HotKey(defaults, std::move(action), XcbKeyGrab::forApplication(), parent)
{}

HotKey::HotKey(Defaults &defaults,
               std::function<void()> action,
               std::unique_ptr<KeyGrab> grab,
               QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_action(std::move(action))
    , m_grab(std::move(grab))
    , m_combo(HotKeyCombo::read(defaults))
{
    m_grab->onPressed = [this](std::chrono::milliseconds at) { pressed(m_grabGap, at); };
    // Taken at launch: no shortcut and no message; the recorder is the way out.
    registerCombo(m_combo);
}

HotKey::~HotKey()
{
    if (m_monitor && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_grab->onPressed = nullptr;
}

bool HotKey::canRecord() const
{
    return m_grab->isAvailable();
}

QString HotKey::unavailableHint() const
{
    if (m_desktop)
        return PlatformTexts::hotKeyByDesktop;
    return PlatformTexts::hotKeyCommand.arg(toggleCommand());
}

QString HotKey::toggleCommand()
{
    return CommandInstall::quoted(QCoreApplication::applicationFilePath())
           + QStringLiteral(" --toggle-display");
}

QString HotKey::label() const
{
    if (m_desktop && !m_desktop->trigger().isEmpty())
        return m_desktop->trigger();
    return m_combo.label();
}

void HotKey::useDesktopShortcut(std::unique_ptr<DesktopShortcut> shortcut)
{
    m_desktop = std::move(shortcut);
    if (!m_desktop)
        return;
    connect(m_desktop.get(), &DesktopShortcut::activated, this, [this](qint64 atMs) {
        pressed(m_desktopGap, std::chrono::milliseconds(atMs));
    });
    connect(m_desktop.get(), &DesktopShortcut::triggerChanged, this, &HotKey::comboChanged);
    m_desktop->bind(shortcutTrigger(m_combo));
    // The hint and label change even before the desktop answers.
    emit comboChanged();
}

void HotKey::pressed(PressGap &gap, std::chrono::milliseconds at)
{
    // Each toggle opens or closes a window: a burst runs it once, judged by
    // when its parts happened, so a loaded machine neither merges presses
    // that queued up nor splits a burst it was slow to read.
    if (gap.take(at) && m_action)
        m_action();
}

bool HotKey::registerCombo(const HotKeyCombo &combo)
{
    m_grab->release();
    return m_grab->grab(combo.keyCode, combo.modifiers) == KeyGrab::Grab::Done;
}

bool HotKey::usedBySystem(const HotKeyCombo &combo) const
{
    return m_grab->usedBySystem(combo.keyCode, combo.modifiers);
}

bool HotKey::set(const HotKeyCombo &combo)
{
    if (usedBySystem(combo) || !registerCombo(combo)) {
        registerCombo(m_combo);
        return false;
    }
    if (combo != m_combo) {
        m_combo = combo;
        emit comboChanged();
    }
    m_defaults.setData(SettingKey::hotKey, m_combo.encode());
    return true;
}

void HotKey::setRecording(bool recording)
{
    if (recording == m_recording)
        return;
    m_recording = recording;
    emit isRecordingChanged();
}

void HotKey::record(Refused refused)
{
    stopRecording();
    if (!canRecord())
        return;
    // Pressing the old shortcut now must reach the recorder, not the display.
    m_grab->release();
    setRecording(true);
    m_refused = std::move(refused);
    // Our own windows' key events only: nothing typed elsewhere is seen.
    QCoreApplication::instance()->installEventFilter(this);
    m_monitor = true;
}

void HotKey::stopRecording()
{
    if (!m_monitor)
        return;
    QCoreApplication::instance()->removeEventFilter(this);
    m_monitor = false;
    setRecording(false);
    registerCombo(m_combo);
}

bool HotKey::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_monitor)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::ShortcutOverride) {
        // Claim the key so no menu or button shortcut runs while recording.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Modifiers alone are part of a combination still being pressed.
    if (!key->isAutoRepeat() && !KeyCodes::isModifier(key->key()))
        recordKey(*key);
    return true;
}

void HotKey::recordKey(const QKeyEvent &event)
{
    const quint32 scanCode = event.nativeScanCode();
    const std::optional<quint16> keyCode = scanCode ? KeyCodes::fromXKeyCode(scanCode)
                                                    : KeyCodes::fromQtKey(event.key());
    if (keyCode == KeyCodes::Escape) {
        stopRecording();
        return;
    }
    std::optional<QString> character = m_grab->character(scanCode);
    if (!character && !scanCode && !event.text().isEmpty())
        character = event.text();
    const std::optional<HotKeyCombo> combo = keyCode ? HotKeyCombo::fromKeyEvent(*keyCode,
                                                                                 event.modifiers(),
                                                                                 character)
                                                     : std::nullopt;
    if (!combo) {
        m_grab->beep();
        return;
    }
    const Refused refused = m_refused;
    stopRecording();
    if (!set(*combo) && refused)
        refused(*combo);
}
