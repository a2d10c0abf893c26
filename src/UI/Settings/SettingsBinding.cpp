/*
 * Ties single controls to single keys of the defaults, in both directions. Each bind function
 * first calls follow(), which shows the stored value at once and again at every change of the key,
 * and only then connects the control's own signal to a write. That order means the first showing
 * writes nothing. Later showings are kept from writing back by signals that only the user
 * triggers, by blocked signals, or by setting a state that is already there. The lambdas hold
 * references to the defaults and the control, so the defaults must outlive the controls.
 */
#include "UI/Settings/SettingsBinding.h"

#include "Core/Settings/SettingsTable.h"
#include "UI/Kit/SegmentedControl.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSlider>
#include <QSpinBox>
#include <QTimeEdit>

#include <algorithm>
#include <cmath>

namespace {

// Runs show now and again whenever the key changes, for as long as the control lives.
template<typename Show>
void follow(QObject &control, Defaults &defaults, const QString &key, Show show)
{
    // The control is the connection's context, so the connection ends with it and show never runs
    // on a destroyed control. The key is captured by value, so the caller's string may be a
    // temporary.
    show();
    QObject::connect(&defaults, &Defaults::changed, &control, [show, key](const QString &changed) {
        if (changed == key)
            show();
    });
}

// Marks the items added by addUnlisted(). It has to differ from Qt::UserRole, where the pickers
// keep their values.
constexpr int UnlistedRole = Qt::UserRole + 0x5e1;

void dropUnlisted(QComboBox &picker)
{
    // Goes backwards because removing an item shifts the ones after it.
    for (int i = picker.count() - 1; i >= 0; --i) {
        if (picker.itemData(i, UnlistedRole).toBool())
            picker.removeItem(i);
    }
}

// The stored value as one more item, in order among the others and worded
// as the one nearest to it is ("60 min idle" beside "30 min idle").
int addUnlisted(QComboBox &picker, const QVariant &value)
{
    const double number = value.toDouble();
    int at = picker.count();
    int nearest = -1;
    for (int i = 0; i < picker.count(); ++i) {
        const double item = picker.itemData(i).toDouble();
        // The first larger item gives the place to insert at; at == picker.count() means none has
        // been found yet. This relies on the items being in ascending order.
        if (item > number && at == picker.count())
            at = i;
        const QString shown = QString::number(item);
        // Only an item whose text holds its own number exactly once can lend its wording, so that
        // the replacement is unambiguous: "1 minute" with the value 60 can't. With 10, 30 and 120
        // "min idle" listed and 60 stored, the distances are 50, 30 and 60, so 30 lends its text
        // and the new item goes in before 120. On a tie the earlier item stays.
        if (picker.itemText(i).count(shown) == 1
            && (nearest < 0
                || std::abs(item - number) < std::abs(picker.itemData(nearest).toDouble() - number)))
            nearest = i;
    }
    const QString written = QString::number(number);
    const QString text = nearest < 0
                             ? written
                             : picker.itemText(nearest)
                                   .replace(QString::number(picker.itemData(nearest).toDouble()),
                                            written);
    picker.insertItem(at, text, value);
    picker.setItemData(at, true, UnlistedRole);
    return at;
}

} // namespace

void SettingsBinding::bindSwitch(QAbstractButton &button,
                                 Defaults &defaults,
                                 const QString &key,
                                 bool shownDefault)
{
    button.setCheckable(true);
    // A key with nothing stored shows shownDefault. Setting the state the button already has emits
    // no toggled signal, so a write made by the button doesn't come round again.
    follow(button, defaults, key, [&button, &defaults, key, shownDefault] {
        button.setChecked(defaults.storedBool(key).value_or(shownDefault));
    });
    QObject::connect(&button, &QAbstractButton::toggled, &defaults, [&defaults, key](bool on) {
        defaults.setBool(key, on);
    });
}

void SettingsBinding::bindSwitch(QAbstractButton &button, Defaults &defaults, const QString &key)
{
    bindSwitch(button, defaults, key, registeredDefault(key).toBool());
}

// Shows a stored number by comparing it with the items' values. With 10, 30 and 60 listed and 45
// stored, ShowsDefault selects the default's item, ShowsStored adds 45 between 30 and 60, and
// otherwise nothing is selected.
void SettingsBinding::bindPicker(QComboBox &picker,
                                 Defaults &defaults,
                                 const QString &key,
                                 Defaults::Type type,
                                 const QVariant &shownDefault,
                                 Unknown unknown)
{
    const bool integer = type == Defaults::Type::Integer;
    follow(picker, defaults, key, [&picker, &defaults, key, integer, shownDefault, unknown] {
        // Must come before the search, or the item added for an earlier value would be found as if
        // it were a regular one.
        dropUnlisted(picker);
        std::optional<double> stored = defaults.storedDouble(key);
        // For an integer key only storedInteger() counts: if it gives nothing, the default is
        // shown even where storedDouble() found a number.
        if (integer) {
            const std::optional<qint64> whole = defaults.storedInteger(key);
            stored = whole ? std::optional<double>(double(*whole)) : std::nullopt;
        }
        const double value = stored.value_or(shownDefault.toDouble());
        int index = -1;
        for (int i = 0; i < picker.count(); ++i) {
            if (picker.itemData(i).toDouble() == value)
                index = i;
        }
        if (index < 0 && unknown == Unknown::ShowsDefault) {
            for (int i = 0; i < picker.count(); ++i) {
                if (picker.itemData(i).toDouble() == shownDefault.toDouble())
                    index = i;
            }
        }
        // Infinity and NaN get no item of their own; they leave the index at -1, which clears the
        // selection.
        if (index < 0 && unknown == Unknown::ShowsStored && std::isfinite(value))
            index = addUnlisted(picker,
                                integer ? QVariant(qint64(std::llround(value))) : QVariant(value));
        picker.setCurrentIndex(index);
    });
    // Only the user's choice writes: filling or re-selecting the picker does not.
    QObject::connect(&picker,
                     &QComboBox::activated,
                     &defaults,
                     [&picker, &defaults, key, integer](int index) {
                         // An added item carries its value like the others, so choosing it writes
                         // that same number.
                         const QVariant value = picker.itemData(index);
                         if (!value.isValid())
                             return;
                         if (integer)
                             defaults.setInteger(key, value.toLongLong());
                         else
                             defaults.setDouble(key, value.toDouble());
                     });
}

void SettingsBinding::bindPicker(
    QComboBox &picker, Defaults &defaults, const QString &key, Defaults::Type type, Unknown unknown)
{
    bindPicker(picker, defaults, key, type, registeredDefault(key), unknown);
}

void SettingsBinding::bindChoice(QComboBox &picker,
                                 Defaults &defaults,
                                 const QString &key,
                                 Unknown unknown)
{
    const QString fallback = registeredDefault(key).toString();
    follow(picker, defaults, key, [&picker, &defaults, key, unknown, fallback] {
        // A missing value and an unlisted one differ: the first always falls back to the default,
        // the second only with ShowsDefault. Otherwise the picker shows no selection.
        int index = picker.findData(defaults.storedString(key).value_or(fallback));
        if (index < 0 && unknown == Unknown::ShowsDefault)
            index = picker.findData(fallback);
        picker.setCurrentIndex(index);
    });
    QObject::connect(&picker, &QComboBox::activated, &defaults, [&picker, &defaults, key](int index) {
        const QVariant value = picker.itemData(index);
        if (value.isValid())
            defaults.setString(key, value.toString());
    });
}

void SettingsBinding::bindSegments(SegmentedControl &segments,
                                   Defaults &defaults,
                                   const QString &key)
{
    const QString fallback = registeredDefault(key).toString();
    follow(segments, defaults, key, [&segments, &defaults, key, fallback] {
        segments.setCurrentIndex(segments.findData(defaults.storedString(key).value_or(fallback)));
    });
    QObject::connect(&segments, &SegmentedControl::activated, &defaults, [&segments, &defaults, key] {
        defaults.setString(key, segments.currentData().toString());
    });
}

// The slider holds whole steps, the defaults the value divided by scale: with a scale of 100, a
// stored 0.25 shows as 25 and moving to 30 writes 0.3.
void SettingsBinding::bindSlider(QSlider &slider,
                                 Defaults &defaults,
                                 const QString &key,
                                 double scale)
{
    follow(slider, defaults, key, [&slider, &defaults, key, scale] {
        // Without this, showing a value would also round it in the defaults: 0.254 becomes 25 on
        // the slider, which would be written back as 0.25.
        const QSignalBlocker quiet(slider);
        slider.setValue(int(std::lround(defaults.doubleValue(key) * scale)));
    });
    // valueChanged also fires while following the key, but then it is blocked.
    QObject::connect(&slider, &QSlider::valueChanged, &defaults, [&defaults, key, scale](int value) {
        defaults.setDouble(key, double(value) / scale);
    });
}

void SettingsBinding::bindStepper(QSpinBox &stepper, Defaults &defaults, const QString &key)
{
    follow(stepper, defaults, key, [&stepper, &defaults, key] {
        // Keeps the stored value as it is when the stepper can't show it exactly: 2.7 appears as
        // 2, and 2 isn't written back.
        const QSignalBlocker quiet(stepper);
        const double value = defaults.doubleValue(key);
        // The stepper shows whole numbers; an odd stored value is shown clamped.
        stepper.setValue(std::isfinite(value) ? int(std::clamp(value, -1e9, 1e9)) : 0);
    });
    QObject::connect(&stepper, &QSpinBox::valueChanged, &defaults, [&defaults, key](int value) {
        defaults.setDouble(key, value);
    });
}

void SettingsBinding::bindTime(QTimeEdit &edit, Defaults &defaults, const QString &key)
{
    follow(edit, defaults, key, [&edit, &defaults, key] {
        const QSignalBlocker quiet(edit);
        // The time is stored as minutes since midnight, 570 for 9:30. Clamping to 0 to 1439 keeps
        // the hour at 23 or less, as QTime would be invalid for 24:00; a stored 2000 shows as
        // 23:59.
        const qint64 minutes = std::clamp<qint64>(defaults.integer(key), 0, 24 * 60 - 1);
        const QTime stored(int(minutes / 60), int(minutes % 60));
        // Setting the time again would reset the section being typed in,
        // so the next digit would start it afresh.
        if (edit.time() != stored)
            edit.setTime(stored);
    });
    QObject::connect(&edit, &QTimeEdit::timeChanged, &defaults, [&defaults, key](QTime time) {
        defaults.setInteger(key, time.hour() * 60 + time.minute());
    });
}

// A key that isn't in the table gives an invalid QVariant, which the callers turn into false, 0 or
// an empty string.
QVariant SettingsBinding::registeredDefault(const QString &key)
{
    for (const SettingRow &row : settingsTable()) {
        if (row.key == key)
            return row.value;
    }
    return {};
}
