#pragma once

#include <QString>

#include <optional>

// The two kinds of break; a stretch break also counts as an eye break.
enum class BreakKind { Eye, Stretch };

// "eye" or "stretch".
QString rawValue(BreakKind kind);
std::optional<BreakKind> breakKindNamed(const QString &raw);
// "Eye break" or "Stretch break".
QString displayName(BreakKind kind);
