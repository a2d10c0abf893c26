#pragma once

#include <QString>

class Defaults;
class QComboBox;

// Binds a picker whose items carry stored names as item data to a text
// key, both ways. A stored name no item offers shows the default's row.
struct StringPicker
{
    static void bind(QComboBox &picker,
                     Defaults &defaults,
                     const QString &key,
                     const QString &shownDefault);
};
