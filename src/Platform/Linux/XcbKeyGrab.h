#pragma once

#include "Platform/KeyGrab.h"

#include <QAbstractNativeEventFilter>
#include <QList>

#include <chrono>
#include <cstdint>
#include <memory>

struct xcb_connection_t;

// A passive key grab on the root window, once for every Caps Lock and Num Lock
// variant. Key presses arrive through the native event filter of the
// connection's owner (Qt's event loop for the application's own connection).
class XcbKeyGrab final
    : public KeyGrab
    , public QAbstractNativeEventFilter
{
public:
    // The connection is borrowed; a null connection is an unavailable grab.
    XcbKeyGrab(xcb_connection_t *connection, std::uint32_t root);
    ~XcbKeyGrab() override;

    // On the application's own X connection with the filter installed; an
    // unavailable grab without X11, or in a Wayland session, where grabs
    // through XWayland are not global.
    static std::unique_ptr<KeyGrab> forApplication();

    bool isAvailable() const override;
    Grab grab(quint32 keyCode, quint32 modifiers) override;
    void release() override;
    bool usedBySystem(quint32 keyCode, quint32 modifiers) const override;
    std::optional<QString> character(quint32 nativeScanCode) const override;
    void beep() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

private:
    struct Masks
    {
        std::uint16_t alt = 0;
        std::uint16_t super = 0;
        std::uint16_t numLock = 0;
    };
    struct Held
    {
        std::uint8_t xKeyCode = 0;
        std::uint16_t mask = 0;
    };

    Masks readModifierMap() const;
    std::chrono::milliseconds serverTime(std::uint32_t time);
    QList<std::uint16_t> lockVariants() const;
    void ungrab(const Held &held, const QList<std::uint16_t> &variants);

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    Masks m_masks;
    std::optional<Held> m_grabbed;
    QList<std::uint16_t> m_grabbedVariants;
    bool m_down = false;
    // Auto-repeat arrives as a release and a press with the same time stamp.
    std::optional<std::uint32_t> m_releasedAt;
    // The server's 32-bit millisecond time, counted on past its wrap.
    std::optional<std::int64_t> m_serverTime;
    bool m_filterInstalled = false;
};
