#pragma once

#include "Core/RGB.h"

#include <QList>
#include <QString>

// A named palette that every face, widget and preview draws in.
struct Theme
{
    QString id;
    QString name;
    RGB background;
    RGB primary;
    RGB secondary;
    RGB accent;
    bool isNight = false;

    // The 16 built-in palettes in picker order; dark() is the default.
    static const QList<Theme> &all();
    static const Theme &dark();
    static const Theme &night();
    // The palette with exactly this id, else dark().
    static const Theme &named(const QString &id);
    // The night palette at night, else the chosen palette with the custom
    // accent (six hex digits) made readable on its background.
    static Theme effective(const QString &themeID, const QString &accentHex, bool night);

    bool isLight() const;

    friend bool operator==(const Theme &, const Theme &) = default;
};
