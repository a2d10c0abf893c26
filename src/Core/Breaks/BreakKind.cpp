/*
 * Translates break kinds to their short lowercase names and back, and to the names shown to the
 * user.
 */
#include "Core/Breaks/BreakKind.h"

QString rawValue(BreakKind kind)
{
    return kind == BreakKind::Eye ? QStringLiteral("eye") : QStringLiteral("stretch");
}

std::optional<BreakKind> breakKindNamed(const QString &raw)
{
    // The match is exact, so "Eye" gives none.
    if (raw == QLatin1String("eye"))
        return BreakKind::Eye;
    if (raw == QLatin1String("stretch"))
        return BreakKind::Stretch;
    return std::nullopt;
}

QString displayName(BreakKind kind)
{
    return kind == BreakKind::Eye ? QStringLiteral("Eye break") : QStringLiteral("Stretch break");
}
