#pragma once

#include "Core/Look/RGB.h"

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
    // The other built-in palettes by id.
    static const Theme &slate();
    static const Theme &graphite();
    static const Theme &deepBlue();
    static const Theme &cobalt();
    static const Theme &nord();
    static const Theme &tokyoNight();
    static const Theme &forest();
    static const Theme &terracotta();
    static const Theme &plum();
    static const Theme &amberTerminal();
    static const Theme &light();
    static const Theme &paper();
    static const Theme &matcha();
    static const Theme &sky();
    static const Theme &rose();
    // The palette with exactly this id, else dark().
    static const Theme &named(const QString &id);
    // The night palette at night, else the chosen palette with the custom
    // accent (six hex digits) made readable on its background.
    static Theme effective(const QString &themeID, const QString &accentHex, bool night);

    bool isLight() const;

    // The state colours of widgets: done, needs you, failed, finished.
    static constexpr RGB signalGreen{48 / 255.0, 209 / 255.0, 88 / 255.0};
    static constexpr RGB signalAmber{255 / 255.0, 159 / 255.0, 10 / 255.0};
    static constexpr RGB signalRed{255 / 255.0, 69 / 255.0, 58 / 255.0};
    static constexpr RGB signalBlue{10 / 255.0, 132 / 255.0, 255 / 255.0};

    friend bool operator==(const Theme &, const Theme &) = default;
};
