/*
 * Converts signals to stored text and back, testing only for halo, so flood is the fallback both
 * ways.
 */
#include "Faces/Away/AwaySignal.h"

const QList<AwaySignal> &allAwaySignals()
{
    static const QList<AwaySignal> all = {AwaySignal::Flood, AwaySignal::Halo};
    return all;
}

QString rawValue(AwaySignal signal)
{
    return signal == AwaySignal::Halo ? QStringLiteral("halo") : QStringLiteral("flood");
}

AwaySignal awaySignalNamed(const QString &raw)
{
    // The match is case-sensitive: "Halo" reads as flood.
    return raw == QLatin1String("halo") ? AwaySignal::Halo : AwaySignal::Flood;
}
