/*
 * Gives monitors lasting ids and resolves the stored choice to an index in the current layout. A
 * choice kept only by name has to be migrated first, because the lookup reads the id alone. Both
 * target and permanent build on that lookup: the first falls back to another screen, the second
 * gives none.
 */
#include "Core/Display/DeskScreen.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QUuid>

static const QString s_ambiguous = QStringLiteral("choose-display");

// Fixed for good: stored screen ids depend on it.
static const QUuid s_namespace(QStringLiteral("{6f1d2a8e-3c4b-5e7f-9a0b-1c2d3e4f5a6b}"));

QString DeskScreen::stableID(const QString &manufacturer,
                             const QString &model,
                             const QString &serial,
                             const QString &connector)
{
    // The connector is left out while the monitor identifies itself, so the choice follows it to
    // another port.
    const QString identity = manufacturer + model + serial;
    if (identity.trimmed().isEmpty())
        return connector;
    return QUuid::createUuidV5(s_namespace, identity).toString(QUuid::WithoutBraces).toUpper();
}

void DeskScreen::migrateSelection(Defaults &defaults, const QList<DeskScreen> &connected)
{
    // An id that is present, even empty, counts as a choice already made and is not overwritten.
    if (defaults.storedString(SettingKey::displayUUID))
        return;
    const std::optional<QString> name = defaults.storedString(SettingKey::displayName);
    if (!name || name->isEmpty())
        return;
    QList<DeskScreen> matches;
    for (const DeskScreen &screen : connected) {
        if (screen.name == *name)
            matches.append(screen);
    }
    // Two screens with one name cannot be told apart, so a marker is stored instead of a guess.
    // With no match nothing is written, and a later call can still migrate once the screen is
    // connected.
    if (matches.size() == 1)
        defaults.setString(SettingKey::displayUUID, matches.constFirst().id);
    else if (matches.size() > 1)
        defaults.setString(SettingKey::displayUUID, s_ambiguous);
}

std::optional<qsizetype> ScreenLayout::chosen(const Defaults &defaults) const
{
    const std::optional<QString> id = defaults.storedString(SettingKey::displayUUID);
    if (!id || id->isEmpty())
        return std::nullopt;
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens.at(i).screen.id == *id)
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> ScreenLayout::target(const Defaults &defaults) const
{
    if (const std::optional<qsizetype> choice = chosen(defaults))
        return choice;
    // No connected choice: the pointer's screen comes next, then the primary one.
    for (qsizetype i = 0; i < screens.size(); ++i) {
        if (screens.at(i).frame.contains(pointer))
            return i;
    }
    if (screens.isEmpty())
        return std::nullopt;
    // The empty list must be ruled out first, as the upper bound would be -1. With two screens, a
    // primary of 3 becomes 1.
    return qBound<qsizetype>(0, primary, screens.size() - 1);
}

std::optional<qsizetype> ScreenLayout::permanent(const Defaults &defaults) const
{
    if (!defaults.boolValue(SettingKey::permanentDisplay) || screens.size() < 2)
        return std::nullopt;
    return chosen(defaults);
}
