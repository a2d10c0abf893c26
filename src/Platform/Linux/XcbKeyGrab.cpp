/*
 * Grabs one global key combination on the X server and reports its presses. grab() translates the
 * key and modifiers, grabs every lock-key variant and remembers what it holds; nativeEventFilter()
 * then matches incoming key events against that and calls onPressed. release() undoes the grab and
 * must use the same variants. Without a usable connection the object still exists but answers
 * Unavailable.
 */
#include "Platform/Linux/XcbKeyGrab.h"

#include "Core/Triggers/HotKeyCombo.h"
#include "Core/Triggers/KeyCodes.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon.h>

#include <cstdlib>

static constexpr std::uint8_t s_badAccess = 10;
static constexpr xcb_keysym_t s_superL = 0xffeb, s_superR = 0xffec;
static constexpr xcb_keysym_t s_altL = 0xffe9, s_altR = 0xffea;
static constexpr xcb_keysym_t s_numLock = 0xff7f;

// xcb replies are allocated with malloc, so they have to go back through free.
template<typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// A broken connection is stored as null, so later checks need only test the pointer.
XcbKeyGrab::XcbKeyGrab(xcb_connection_t *connection, std::uint32_t root)
    : m_connection(connection)
    , m_root(root)
{
    if (m_connection && xcb_connection_has_error(m_connection))
        m_connection = nullptr;
}

// The filter goes first, so no event is handled while the grab is being given up.
XcbKeyGrab::~XcbKeyGrab()
{
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
    release();
}

// Does not return null: under Wayland, or without an X11 connection, the caller gets an object
// whose isAvailable() is false.
std::unique_ptr<KeyGrab> XcbKeyGrab::forApplication()
{
    const bool wayland = qEnvironmentVariable("XDG_SESSION_TYPE") == u"wayland"
                         || qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (wayland || !x11 || !x11->connection())
        return std::make_unique<XcbKeyGrab>(nullptr, 0);
    xcb_connection_t *connection = x11->connection();
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    auto grab = std::make_unique<XcbKeyGrab>(connection, screen ? screen->root : 0);
    qGuiApp->installNativeEventFilter(grab.get());
    grab->m_filterInstalled = true;
    return grab;
}

bool XcbKeyGrab::isAvailable() const
{
    return m_connection && m_root;
}

// Which of Mod1 to Mod5 carry Alt, Super and Num Lock on this server: not
// always Mod1, Mod4 and Mod2.
XcbKeyGrab::Masks XcbKeyGrab::readModifierMap() const
{
    Masks masks;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    // Both ends are included: keycodes 8 to 255 make 248.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t>
        keyboard(xcb_get_keyboard_mapping_reply(m_connection,
                                                xcb_get_keyboard_mapping(m_connection,
                                                                         setup->min_keycode,
                                                                         count),
                                                nullptr),
                 &std::free);
    Reply<xcb_get_modifier_mapping_reply_t>
        modifiers(xcb_get_modifier_mapping_reply(m_connection,
                                                 xcb_get_modifier_mapping(m_connection),
                                                 nullptr),
                  &std::free);
    if (!keyboard || !modifiers)
        return masks;

    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(keyboard.get());
    const int perCode = keyboard->keysyms_per_keycode;
    const int symCount = xcb_get_keyboard_mapping_keysyms_length(keyboard.get());
    const auto hasKeysym = [&](xcb_keycode_t code, xcb_keysym_t wanted) {
        // The table holds perCode keysyms for each keycode, starting at the lowest code. With a
        // minimum of 8 and 7 per code, code 64 starts at (64 - 8) * 7 = 392. The loop limits keep
        // a code outside the table from reading past it.
        const int first = (code - setup->min_keycode) * perCode;
        for (int i = first; i >= 0 && i < first + perCode && i < symCount; ++i) {
            if (keysyms[i] == wanted)
                return true;
        }
        return false;
    };

    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
    const int perModifier = modifiers->keycodes_per_modifier;
    // Index 0 to 2 are Shift, Lock and Control; 3 to 7 are Mod1 to Mod5.
    for (int modifier = 3; modifier < 8; ++modifier) {
        // The index is also the bit number: 6 gives 64, which is Mod4.
        const std::uint16_t mask = 1u << modifier;
        for (int i = 0; i < perModifier; ++i) {
            const xcb_keycode_t code = codes[modifier * perModifier + i];
            // Zero fills unused slots and is not a key.
            if (code == 0)
                continue;
            // The first modifier that carries the key is kept, so a later one does not replace it.
            if (!masks.alt && (hasKeysym(code, s_altL) || hasKeysym(code, s_altR)))
                masks.alt = mask;
            if (!masks.super && (hasKeysym(code, s_superL) || hasKeysym(code, s_superR)))
                masks.super = mask;
            if (!masks.numLock && hasKeysym(code, s_numLock))
                masks.numLock = mask;
        }
    }
    return masks;
}

// A grab matches the modifier state exactly, so the combination needs its own grab for each lock
// state. With Num Lock on 16 the variants are 0, 2, 16 and 18.
QList<std::uint16_t> XcbKeyGrab::lockVariants() const
{
    QList<std::uint16_t> variants{0, XCB_MOD_MASK_LOCK};
    if (m_masks.numLock)
        variants << m_masks.numLock << std::uint16_t(m_masks.numLock | XCB_MOD_MASK_LOCK);
    return variants;
}

// Gives up the previous grab first, so a failed call leaves nothing grabbed. Taken means another
// client holds the combination; Unavailable covers the remaining failures.
KeyGrab::Grab XcbKeyGrab::grab(quint32 keyCode, quint32 modifiers)
{
    release();
    if (!isAvailable())
        return Grab::Unavailable;
    // Read anew for each grab, since the user may have changed the keyboard layout meanwhile.
    m_masks = readModifierMap();

    const std::optional<quint8> xKeyCode = KeyCodes::toXKeyCode(keyCode);
    std::uint16_t mask = 0;
    if (modifiers & HotKeyCombo::Shift)
        mask |= XCB_MOD_MASK_SHIFT;
    if (modifiers & HotKeyCombo::Control)
        mask |= XCB_MOD_MASK_CONTROL;
    if (modifiers & HotKeyCombo::Option)
        mask |= m_masks.alt;
    if (modifiers & HotKeyCombo::Command)
        mask |= m_masks.super;
    // A modifier missing from the server's map adds no bit to the mask. Without this check the key
    // would be grabbed without it, in the worst case as a bare key.
    const bool unmappedModifier = ((modifiers & HotKeyCombo::Option) && !m_masks.alt)
                                  || ((modifiers & HotKeyCombo::Command) && !m_masks.super);
    if (!xKeyCode || unmappedModifier || (modifiers & ~HotKeyCombo::AllModifiers))
        return Grab::Unavailable;

    const Held held{*xKeyCode, mask};
    const QList<std::uint16_t> variants = lockVariants();
    QList<xcb_void_cookie_t> cookies;
    // All requests go out before any result is awaited, which saves a round trip per variant.
    for (const std::uint16_t variant : variants) {
        cookies << xcb_grab_key_checked(m_connection,
                                        1,
                                        m_root,
                                        held.mask | variant,
                                        held.xKeyCode,
                                        XCB_GRAB_MODE_ASYNC,
                                        XCB_GRAB_MODE_ASYNC);
    }
    bool taken = false;
    bool failed = false;
    for (const xcb_void_cookie_t cookie : cookies) {
        // A null result means the grab succeeded. Each cookie is checked even after a failure, so
        // that no error is left behind for the event queue.
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            (error->error_code == s_badAccess ? taken : failed) = true;
            std::free(error);
        }
    }
    if (taken || failed) {
        // Half a grab would fire only with some lock keys on.
        ungrab(held, variants);
        return taken ? Grab::Taken : Grab::Unavailable;
    }
    // Press state starts afresh, so the first press of the new combination is not mistaken for a
    // repeat of the old one.
    m_grabbed = held;
    m_grabbedVariants = variants;
    m_down = false;
    m_releasedAt.reset();
    return Grab::Done;
}

void XcbKeyGrab::ungrab(const Held &held, const QList<std::uint16_t> &variants)
{
    for (const std::uint16_t variant : variants)
        xcb_ungrab_key(m_connection, held.xKeyCode, m_root, held.mask | variant);
    // A round trip: once this returns, other clients can take the combination.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}

// Does nothing when no grab is held, so both grab() and the destructor can call it freely.
void XcbKeyGrab::release()
{
    if (!m_grabbed || !m_connection)
        return;
    // The stored variants are used because they are exactly those that were grabbed.
    ungrab(*m_grabbed, m_grabbedVariants);
    m_grabbed.reset();
    m_grabbedVariants.clear();
}

bool XcbKeyGrab::usedBySystem(quint32, quint32) const
{
    // The window manager's own bindings are grabs too: they come back as Taken.
    return false;
}

// The scan code is taken as an X keycode. Codes outside the server's range are turned away here,
// since asking for their mapping would be an error.
std::optional<QString> XcbKeyGrab::character(quint32 nativeScanCode) const
{
    if (!isAvailable() || nativeScanCode > 255)
        return std::nullopt;
    const xcb_setup_t *setup = xcb_get_setup(m_connection);
    if (nativeScanCode < setup->min_keycode || nativeScanCode > setup->max_keycode)
        return std::nullopt;
    Reply<xcb_get_keyboard_mapping_reply_t> keyboard(
        xcb_get_keyboard_mapping_reply(m_connection,
                                       xcb_get_keyboard_mapping(m_connection, nativeScanCode, 1),
                                       nullptr),
        &std::free);
    if (!keyboard || xcb_get_keyboard_mapping_keysyms_length(keyboard.get()) < 1)
        return std::nullopt;
    // Level 0: what the key types with no modifier at all.
    const std::uint32_t scalar = xkb_keysym_to_utf32(
        xcb_get_keyboard_mapping_keysyms(keyboard.get())[0]);
    // Keys such as Shift or F1 have no character.
    if (scalar == 0)
        return std::nullopt;
    const char32_t text[] = {scalar};
    return QString::fromUcs4(text, 1);
}

void XcbKeyGrab::beep()
{
    if (!isAvailable())
        return;
    xcb_bell(m_connection, 0);
    // No reply is awaited, so without the flush the bell could sit in the output buffer.
    xcb_flush(m_connection);
}

// Returns true only for presses of the grabbed combination, repeats included, which keeps them
// from Qt. Releases are noted but passed on.
bool XcbKeyGrab::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (!m_grabbed || eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    const std::uint8_t type = event->response_type & ~0x80;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
        return false;
    const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
    if (key->detail != m_grabbed->xKeyCode || key->root != m_root)
        return false;
    // Handled before the modifiers are compared, because the user may let go of those first.
    if (type == XCB_KEY_RELEASE) {
        m_down = false;
        m_releasedAt = key->time;
        return false;
    }
    // Only modifier bits count, and the lock keys do not.
    const std::uint16_t state = key->state & 0xff & ~(XCB_MOD_MASK_LOCK | m_masks.numLock);
    if (state != m_grabbed->mask)
        return false;
    // A press while down is a repeat under detectable auto-repeat; one at the
    // very moment of the last release is a repeat without it.
    const bool repeat = std::exchange(m_down, true) || key->time == m_releasedAt;
    if (repeat)
        return true;
    // The press's own time: the event may have waited behind a busy event loop.
    const std::chrono::milliseconds at = serverTime(key->time);
    if (onPressed)
        onPressed(at);
    return true;
}

// Extends the 32-bit server time into a running count. After 4294967290 a time of 4 differs by 10,
// giving 4294967300. The signed difference also lets a slightly older time step back instead of
// jumping a whole cycle ahead.
std::chrono::milliseconds XcbKeyGrab::serverTime(std::uint32_t time)
{
    // The server's clock wraps after 49 days; steps between presses are far shorter.
    if (!m_serverTime)
        m_serverTime = time;
    else
        *m_serverTime += std::int32_t(time - std::uint32_t(*m_serverTime));
    return std::chrono::milliseconds(*m_serverTime);
}
