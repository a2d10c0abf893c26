#include "UI/Settings/SettingsBinding.h"

#include <QAbstractButton>
#include <QComboBox>

void SettingsBinding::bindSwitch(QAbstractButton &button, Defaults &defaults, const QString &key)
{
    button.setCheckable(true);
    const auto show = [&button, &defaults, key] { button.setChecked(defaults.boolValue(key)); };
    show();
    QObject::connect(&defaults, &Defaults::changed, &button, [show, key](const QString &changed) {
        if (changed == key)
            show();
    });
    QObject::connect(&button, &QAbstractButton::toggled, &defaults, [&defaults, key](bool on) {
        defaults.setBool(key, on);
    });
}

void SettingsBinding::bindPicker(QComboBox &picker,
                                 Defaults &defaults,
                                 const QString &key,
                                 Defaults::Type type)
{
    const bool integer = type == Defaults::Type::Integer;
    const auto show = [&picker, &defaults, key, integer] {
        const double value = integer ? double(defaults.integer(key)) : defaults.doubleValue(key);
        int index = -1;
        for (int i = 0; i < picker.count(); ++i) {
            if (picker.itemData(i).toDouble() == value)
                index = i;
        }
        picker.setCurrentIndex(index);
    };
    show();
    QObject::connect(&defaults, &Defaults::changed, &picker, [show, key](const QString &changed) {
        if (changed == key)
            show();
    });
    // Only the user's choice writes: filling or re-selecting the picker does not.
    QObject::connect(&picker,
                     &QComboBox::activated,
                     &defaults,
                     [&picker, &defaults, key, integer](int index) {
                         const QVariant value = picker.itemData(index);
                         if (!value.isValid())
                             return;
                         if (integer)
                             defaults.setInteger(key, value.toLongLong());
                         else
                             defaults.setDouble(key, value.toDouble());
                     });
}
