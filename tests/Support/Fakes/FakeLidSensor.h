#pragma once

#include "Platform/LidSensor.h"

#include <QList>

// Readings handed out front first; an empty queue reads as a failed read.
class FakeLidSensor final : public LidSensor
{
public:
    bool present = true;
    bool isOpen = false;
    int opens = 0;
    QList<std::optional<double>> readings;

    bool open() override
    {
        if (!present)
            return false;
        ++opens;
        isOpen = true;
        return true;
    }
    void close() override { isOpen = false; }
    std::optional<double> read() override
    {
        return readings.isEmpty() ? std::nullopt : readings.takeFirst();
    }
};
