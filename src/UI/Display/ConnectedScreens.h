#pragma once

#include "Core/Display/DeskScreen.h"

#include <QList>

#include <optional>

class Defaults;
class QScreen;

// The screens Qt knows now, as the screen choice sees them.
struct ConnectedScreens
{
    ScreenLayout layout;
    QList<QScreen *> screens; // parallel to layout.screens

    static ConnectedScreens now();
    static DeskScreen deskScreen(const QScreen &screen);

    QList<DeskScreen> deskScreens() const;
    QScreen *at(std::optional<qsizetype> index) const;

    QScreen *chosen(const Defaults &defaults) const { return at(layout.chosen(defaults)); }
    QScreen *target(const Defaults &defaults) const { return at(layout.target(defaults)); }
    QScreen *permanent(const Defaults &defaults) const { return at(layout.permanent(defaults)); }
};
