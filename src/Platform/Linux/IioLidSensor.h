#pragma once

#include "Platform/LidSensor.h"

#include <QFile>
#include <QString>

// The kernel's hinge or lid-angle sensor under /sys/bus/iio/devices. The
// attribute names follow the IIO angle channel; no machine here has one, so
// the probe takes nothing for granted.
class IioLidSensor final : public LidSensor
{
public:
    struct Channel
    {
        QString rawPath;
        double scale = 1;
        double offset = 0;
        // With a scale the kernel's unit is the radian, without one the
        // drivers report whole degrees.
        bool radians = false;
        friend bool operator==(const Channel &, const Channel &) = default;
    };

    static inline const QString standardRoot = QStringLiteral("/sys/bus/iio/devices");

    explicit IioLidSensor(const QString &root = standardRoot);

    // The first device, in name order, that calls itself a hinge or lid angle
    // sensor and has a readable angle channel.
    static std::optional<Channel> find(const QString &root);
    // Degrees from the raw attribute's text; none unless it is a number.
    static std::optional<double> degrees(const QByteArray &raw, const Channel &channel);

    bool open() override;
    void close() override;
    std::optional<double> read() override;

private:
    QString m_root;
    std::optional<Channel> m_channel;
    QFile m_file;
};
