#pragma once

#include "Platform/InputActivity.h"

#include <QObject>

#include <chrono>

struct xcb_connection_t;
class QSocketNotifier;

// Counts key presses anywhere in the X session through XInput2 raw events on
// a connection of its own; only the count and the time are kept.
class XInputActivity final
    : public QObject
    , public InputActivity
{
    Q_OBJECT

public:
    explicit XInputActivity(QObject *parent = nullptr);
    ~XInputActivity() override;

    // False without X11 or XInput 2.
    bool isAvailable() const { return m_available; }

    quint32 keyCount() override;
    double secondsSinceKey() override;
    bool leftButtonDown() override;

private:
    void drain();

    xcb_connection_t *m_connection = nullptr;
    std::uint32_t m_root = 0;
    std::uint8_t m_opcode = 0;
    bool m_available = false;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_keys = 0;
    std::chrono::steady_clock::time_point m_lastKey{};
    bool m_anyKey = false;
};
