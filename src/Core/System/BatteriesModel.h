#pragma once

#include "Platform/DeviceBatterySource.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>

class ContinuousSleep;

// The charge of this machine's battery and of its wireless devices, read
// every 5 minutes while a batteries widget on the current face follows it.
// One loop serves every follower; the list survives between loops.
class BatteriesModel final : public QObject
{
    Q_OBJECT

public:
    using Devices = QList<DeviceBatterySource::Device>;
    // Starts one reading; `done` is called on the main thread with what it
    // found, possibly much later. The reading itself runs off the main thread.
    using Reader = std::function<void(std::function<void(Devices)> done)>;
    using BootClock = std::function<std::chrono::nanoseconds()>;

    static constexpr std::chrono::seconds Pace{300};

    explicit BatteriesModel(Reader reader, BootClock bootClock = {}, QObject *parent = nullptr);
    ~BatteriesModel() override;

    const Devices &devices() const { return m_devices; }

    class Follow
    {
    public:
        explicit Follow(BatteriesModel &model);
        ~Follow();
        Follow(const Follow &) = delete;
        Follow &operator=(const Follow &) = delete;

    private:
        QPointer<BatteriesModel> m_model;
    };
    std::unique_ptr<Follow> follow() { return std::make_unique<Follow>(*this); }
    int followers() const { return m_followers; }
    bool isReading() const { return m_reading; }

signals:
    void changed();

private:
    void addFollower();
    void removeFollower();
    void readNow();
    void accept(quint64 generation, Devices devices);

    Reader m_reader;
    ContinuousSleep *m_sleep;
    Devices m_devices;
    int m_followers = 0;
    bool m_reading = false;
    // Every loop start and stop moves this on: a reading that comes back
    // after its loop ended is dropped.
    quint64 m_generation = 0;
};
