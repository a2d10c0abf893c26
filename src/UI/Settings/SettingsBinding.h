#pragma once

#include "Core/Settings/Defaults.h"

#include <QString>
#include <QVariant>

class QAbstractButton;
class QComboBox;
class SegmentedControl;
class QSlider;
class QSpinBox;
class QTimeEdit;

// Keeps a settings control and its key in step both ways: the user's change
// writes the key, and a change of the key from anywhere moves the control.
// The defaults outlive the control. Overloads without a shown default show
// the key's registered default.
class SettingsBinding final
{
public:
    // What a picker shows for a stored value none of its items offers.
    // ShowsStored adds one more item for it, worded as the item it is
    // nearest in kind to, for as long as it is stored: the pickers over
    // numbers do; the pickers over strings show the default instead.
    enum class Unknown { ShowsDefault, ShowsNothing, ShowsStored };

    // A checkable button on a Boolean key; shownDefault while nothing is stored.
    static void bindSwitch(QAbstractButton &button,
                           Defaults &defaults,
                           const QString &key,
                           bool shownDefault);
    static void bindSwitch(QAbstractButton &button, Defaults &defaults, const QString &key);
    // A picker whose items carry their values as item data, on an Integer or a
    // Double key. A stored value no item offers shows as one more item,
    // unless told otherwise; it is never rewritten.
    static void bindPicker(QComboBox &picker,
                           Defaults &defaults,
                           const QString &key,
                           Defaults::Type type,
                           const QVariant &shownDefault,
                           Unknown unknown = Unknown::ShowsStored);
    static void bindPicker(QComboBox &picker,
                           Defaults &defaults,
                           const QString &key,
                           Defaults::Type type,
                           Unknown unknown = Unknown::ShowsStored);
    // A picker whose items carry stored names, on a String key.
    // The segments' data are the stored strings; an unknown one chooses none.
    static void bindSegments(SegmentedControl &segments, Defaults &defaults, const QString &key);
    static void bindChoice(QComboBox &picker,
                           Defaults &defaults,
                           const QString &key,
                           Unknown unknown = Unknown::ShowsDefault);
    // A slider over a Double key; the slider's integer steps are value × scale.
    // It writes while it is dragged.
    static void bindSlider(QSlider &slider, Defaults &defaults, const QString &key, double scale);
    // A stepper over a Double key holding whole numbers.
    static void bindStepper(QSpinBox &stepper, Defaults &defaults, const QString &key);
    // A time of day over an Integer key of minutes after midnight.
    static void bindTime(QTimeEdit &edit, Defaults &defaults, const QString &key);

    // What the key reads as while nothing is stored, from the settings table.
    static QVariant registeredDefault(const QString &key);
};
