#pragma once

#include "Core/Settings/Defaults.h"

#include <QList>
#include <QString>
#include <QVariant>

// One stored setting: its key, the type it is stored as, and what it reads as
// while nothing of that type is stored.
struct SettingRow
{
    QString key;
    Defaults::Type type = Defaults::Type::Bool;
    QVariant value;
};

// Every setting the application keeps, declared once. A new setting is a new
// row here and a constant in SettingKey.
const QList<SettingRow> &settingsTable();

// Registers every row. Every Defaults does so when it is made, so no reader
// ever meets a key without its default.
void registerAll(Defaults &defaults);
