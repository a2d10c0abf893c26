#pragma once

#include <QList>
#include <QString>

#include <optional>

class Defaults;

// The dial colour of the Braun look, stored by name under "braunDial".
enum class BraunDial { Dark, Light };

const QList<BraunDial> &allBraunDials();
QString storedName(BraunDial dial);
std::optional<BraunDial> braunDialFromStoredName(const QString &name);
// The picker's label: "Black" or "White".
QString label(BraunDial dial);
BraunDial braunDial(const Defaults &defaults);
