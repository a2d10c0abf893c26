/*
 * Serves one battery reading that a test swaps. The mutex lets read() and set() run on different
 * threads; an empty reading passes through.
 */
#pragma once

#include "Platform/BatterySource.h"

#include <QMutex>

class FakeBatterySource final : public BatterySource
{
public:
    std::optional<Reading> read() const override
    {
        QMutexLocker lock(&m_mutex);
        return m_reading;
    }
    void set(const std::optional<Reading> &reading)
    {
        QMutexLocker lock(&m_mutex);
        m_reading = reading;
    }

private:
    mutable QMutex m_mutex;
    std::optional<Reading> m_reading;
};
