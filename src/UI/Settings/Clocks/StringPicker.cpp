/*
 * Keeps a picker and a text setting in step, reading through one connection and writing through
 * another. The picker must have its items before bind is called, since the first row is selected
 * right away.
 */
#include "UI/Settings/Clocks/StringPicker.h"

#include "Core/Settings/Defaults.h"

#include <QComboBox>

void StringPicker::bind(QComboBox &picker,
                        Defaults &defaults,
                        const QString &key,
                        const QString &shownDefault)
{
    // The picker and the settings are held by reference. Each connection has one as sender and the
    // other as context, so it ends when either is destroyed.
    const auto show = [&picker, &defaults, key, shownDefault] {
        int index = picker.findData(defaults.storedString(key).value_or(shownDefault));
        if (index < 0)
            index = picker.findData(shownDefault);
        picker.setCurrentIndex(index);
    };
    show();
    QObject::connect(&defaults, &Defaults::changed, &picker, [show, key](const QString &changed) {
        if (changed == key)
            show();
    });
    // Only the user's choice writes.
    QObject::connect(&picker, &QComboBox::activated, &defaults, [&picker, &defaults, key](int index) {
        const QVariant value = picker.itemData(index);
        if (value.isValid())
            defaults.setString(key, value.toString());
    });
}
