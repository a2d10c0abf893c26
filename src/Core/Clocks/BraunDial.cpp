#include "Core/Clocks/BraunDial.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

const QList<BraunDial> &allBraunDials()
{
    static const QList<BraunDial> dials = {BraunDial::Dark, BraunDial::Light};
    return dials;
}

QString storedName(BraunDial dial)
{
    return dial == BraunDial::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

std::optional<BraunDial> braunDialFromStoredName(const QString &name)
{
    for (BraunDial dial : allBraunDials()) {
        if (name == storedName(dial))
            return dial;
    }
    return std::nullopt;
}

QString label(BraunDial dial)
{
    return dial == BraunDial::Dark ? QStringLiteral("Black") : QStringLiteral("White");
}

BraunDial braunDial(const Defaults &defaults)
{
    return braunDialFromStoredName(defaults.string(SettingKey::braunDial)).value_or(BraunDial::Dark);
}
