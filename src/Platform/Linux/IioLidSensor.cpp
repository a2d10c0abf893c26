/*
 * Reads the lid's angle from small text files in sysfs. open() chooses a channel through find()
 * and keeps its raw file open; read() rewinds that file and passes the text to degrees(), which
 * applies offset and scale. A reading that is missing or not a number gives no angle rather than
 * zero, and read() gives none until open() has succeeded.
 */
#include "Platform/Linux/IioLidSensor.h"

#include <QDir>

#include <cmath>
#include <numbers>

IioLidSensor::IioLidSensor(const QString &root)
    : m_root(root)
{}

static std::optional<QByteArray> readSmall(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(256).trimmed();
}

static std::optional<double> number(const QString &path)
{
    const std::optional<QByteArray> text = readSmall(path);
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

static bool namesALidSensor(const QByteArray &name)
{
    const QByteArray lower = name.toLower();
    return lower.contains("hinge") || lower.contains("lid");
}

std::optional<IioLidSensor::Channel> IioLidSensor::find(const QString &root)
{
    const QDir devices(root);
    // The order is by text, not by number: iio:device10 comes before iio:device2.
    const QStringList entries = devices.entryList({QStringLiteral("iio:device*")},
                                                  QDir::Dirs | QDir::NoDotAndDotDot,
                                                  QDir::Name);
    for (const QString &entry : entries) {
        const QDir device(devices.filePath(entry));
        const std::optional<QByteArray> name = readSmall(device.filePath(QStringLiteral("name")));
        if (!name || !namesALidSensor(*name))
            continue;
        // The hinge driver numbers its channels (0 is the hinge itself); the
        // lid-angle driver has one unnumbered channel.
        for (const QString &prefix : {QStringLiteral("in_angl0"), QStringLiteral("in_angl")}) {
            const QString raw = device.filePath(prefix + QStringLiteral("_raw"));
            if (!QFileInfo(raw).isReadable())
                continue;
            Channel channel{raw};
            const auto attribute = [&](const char *suffix) {
                const std::optional<double> own = number(device.filePath(prefix + suffix));
                // The channel's own attribute wins, such as in_angl0_scale; in_angl_scale, shared
                // by the channels, is the fallback.
                return own ? own : number(device.filePath(QStringLiteral("in_angl") + suffix));
            };
            // Whether a scale can be read also decides the unit, so a scale file holding 1 still
            // means radians.
            if (const std::optional<double> scale = attribute("_scale")) {
                channel.scale = *scale;
                channel.radians = true;
            }
            channel.offset = attribute("_offset").value_or(0);
            return channel;
        }
    }
    return std::nullopt;
}

std::optional<double> IioLidSensor::degrees(const QByteArray &raw, const Channel &channel)
{
    bool ok = false;
    const double value = raw.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    // The offset is in raw units and must be added before scaling. With raw 100, offset -10 and
    // scale 0.0174533, 90 * 0.0174533 is 1.5708 radians, or about 90 degrees.
    const double scaled = (value + channel.offset) * channel.scale;
    return channel.radians ? scaled * 180 / std::numbers::pi : scaled;
}

bool IioLidSensor::open()
{
    close();
    m_channel = find(m_root);
    if (!m_channel)
        return false;
    m_file.setFileName(m_channel->rawPath);
    // Without a buffer each read reaches the kernel; a buffered file could return the old angle
    // after the rewind.
    if (m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return true;
    // Keeps the channel set only while its file is open.
    m_channel.reset();
    return false;
}

void IioLidSensor::close()
{
    m_file.close();
    m_channel.reset();
}

std::optional<double> IioLidSensor::read()
{
    // Rewinding makes sysfs produce a fresh value; reading on from the last position would give
    // the end of the file.
    if (!m_channel || !m_file.isOpen() || !m_file.seek(0))
        return std::nullopt;
    const QByteArray raw = m_file.read(64);
    if (raw.isEmpty())
        return std::nullopt;
    return degrees(raw, *m_channel);
}
