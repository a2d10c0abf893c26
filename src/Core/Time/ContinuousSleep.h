#pragma once

#include <QObject>

#include <chrono>
#include <functional>

class QSocketNotifier;

// A one-shot sleep on the continuous clock: it keeps counting while the
// machine is suspended, where a QTimer stops. The deadline lives on
// CLOCK_BOOTTIME; call recheck() when the system reports a resume.
class ContinuousSleep final : public QObject
{
    Q_OBJECT

public:
    using BootClock = std::function<std::chrono::nanoseconds()>;

    explicit ContinuousSleep(QObject *parent = nullptr);
    // Tests pass a clock of their own instead of CLOCK_BOOTTIME.
    ContinuousSleep(BootClock bootClock, QObject *parent);
    ~ContinuousSleep() override;

    void start(std::chrono::milliseconds duration);
    void stop();
    bool isActive() const { return m_active; }
    // Fires now when the deadline passed while nothing could wake us.
    void recheck();
    // Every sleep of the process, for the resume watcher.
    static void recheckAll();

    std::chrono::nanoseconds remaining() const;

    static std::chrono::nanoseconds bootTime();

signals:
    void elapsed();

private:
    void fire();
    void onReadable();

    BootClock m_bootClock;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    std::chrono::nanoseconds m_deadline{0};
    bool m_active = false;
};
