#pragma once

#include "Core/Settings/Defaults.h"

#include <QString>

class QAbstractButton;
class QComboBox;

// Keeps a settings control and its key in step both ways: the user's change
// writes the key, and a change of the key from anywhere moves the control.
// The defaults outlive the control.
class SettingsBinding final
{
public:
    // A checkable button on a Boolean key; the key's default while nothing is stored.
    static void bindSwitch(QAbstractButton &button, Defaults &defaults, const QString &key);
    // A picker whose items carry their values as item data, on an Integer or a
    // Double key. A stored value no item offers selects nothing.
    static void bindPicker(QComboBox &picker,
                           Defaults &defaults,
                           const QString &key,
                           Defaults::Type type);
};
