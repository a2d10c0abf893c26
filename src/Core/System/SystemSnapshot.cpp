/*
 * Derives display shares and texts from raw figures. The shares stay within 0...1, and the text
 * functions bring non-finite and huge inputs into range before converting them to integers.
 */
#include "Core/System/SystemSnapshot.h"

#include <QLocale>

#include <cmath>
#include <limits>

double SystemSnapshot::memoryShare() const
{
    // A zero total gives 0 rather than a division by zero.
    if (memoryTotal == 0)
        return 0;
    return std::clamp(double(memoryUsed) / double(memoryTotal), 0.0, 1.0);
}

double SystemSnapshot::diskShare() const
{
    if (diskTotal == 0)
        return 0;
    // The used share: 25 free of 100 gives 0.75.
    return std::clamp(1.0 - double(diskFree) / double(diskTotal), 0.0, 1.0);
}

static QString dataSize(std::uint64_t count, QLocale::DataSizeFormats format)
{
    // formattedDataSize takes a signed count, so larger values are held to its maximum.
    const auto capped = std::min<std::uint64_t>(count, std::numeric_limits<qint64>::max());
    if (capped == 0)
        return QStringLiteral("Zero bytes");
    return QLocale().formattedDataSize(qint64(capped), 1, format);
}

QString SystemSnapshot::bytes(std::uint64_t count)
{
    return dataSize(count, QLocale::DataSizeTraditionalFormat);
}

QString SystemSnapshot::rate(double bytesPerSecond)
{
    std::uint64_t whole = 0;
    // NaN and negatives read as nothing moving; huge rates are capped.
    if (bytesPerSecond >= 1)
        whole = bytesPerSecond >= 9.2e18 ? std::numeric_limits<qint64>::max()
                                         : std::uint64_t(bytesPerSecond);
    return dataSize(whole, QLocale::DataSizeSIFormat) + QStringLiteral("/s");
}

QString SystemSnapshot::duration(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    const double clamped = std::clamp(seconds, -9.0e15, 9.0e15);
    // The clamp keeps this conversion in range. 93,784 s is 1563 minutes and reads 1 d 2 h.
    const qint64 minutes = qint64(clamped / 60); // toward zero
    if (minutes < 60)
        return QStringLiteral("%1 m").arg(minutes);
    if (minutes < 1440)
        return QStringLiteral("%1 h %2 m").arg(minutes / 60).arg(minutes % 60);
    return QStringLiteral("%1 d %2 h").arg(minutes / 1440).arg((minutes / 60) % 24);
}

QString SystemSnapshot::percent(double share)
{
    if (!std::isfinite(share))
        share = 0;
    // Rounded, and not limited to 100: 0.756 gives 76%, 1.5 gives 150%.
    return QStringLiteral("%1%").arg(qint64(std::round(std::clamp(share, -1e6, 1e6) * 100)));
}
