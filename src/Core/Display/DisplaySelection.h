#pragma once

#include "Core/Display/DeskScreen.h"

#include <QList>
#include <QString>

class Defaults;

// The "Show on" choice: which screen the desk display uses, by stable id,
// with the name kept to label a screen that is not connected.
struct DisplaySelection
{
    struct Row
    {
        QString value;
        QString label;

        friend bool operator==(const Row &, const Row &) = default;
    };

    static inline const QString ChooseDisplay = QStringLiteral("choose-display");

    // "displayUUID" when present (also when empty), else "displayName".
    static QString read(const Defaults &defaults);
    // The pointer's display, each connected screen, and the stored choice
    // when it is not connected.
    static QList<Row> rows(const Defaults &defaults, const QList<DeskScreen> &screens);
    // A pick of the current choice changes nothing, and a remembered name is
    // kept when the pick matches no connected screen, so re-picking the
    // "(not connected)" row never loses the display.
    static void write(Defaults &defaults, const QList<DeskScreen> &screens, const QString &value);
};
