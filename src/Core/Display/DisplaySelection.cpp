/*
 * Reads, lists and stores the screen choice for a settings row. The id decides which screen is
 * meant, and the name beside it serves as the label when that screen is away. Each row's value is
 * what write expects back, so a pick can be stored as it stands.
 */
#include "Core/Display/DisplaySelection.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

namespace {

const QString s_uuid = SettingKey::displayUUID;
const QString s_name = SettingKey::displayName;

} // namespace

QString DisplaySelection::read(const Defaults &defaults)
{
    if (const std::optional<QString> uuid = defaults.storedString(s_uuid))
        return *uuid;
    return defaults.string(s_name);
}

QList<DisplaySelection::Row> DisplaySelection::rows(const Defaults &defaults,
                                                    const QList<DeskScreen> &screens)
{
    // The empty value stands for following the pointer and is the first row.
    QList<Row> rows{{QString(), QStringLiteral("The display with the pointer")}};
    for (qsizetype i = 0; i < screens.size(); ++i) {
        const DeskScreen &screen = screens.at(i);
        // The count includes the screen itself, so more than one means a shared name. Two screens
        // called "Desk" at positions 0 and 2 become "Desk (Display 1)" and "Desk (Display 3)".
        const auto sameName = std::count_if(screens.cbegin(),
                                            screens.cend(),
                                            [&](const DeskScreen &s) {
                                                return s.name == screen.name;
                                            });
        rows.append({screen.id,
                     sameName > 1 ? QStringLiteral("%1 (Display %2)").arg(screen.name).arg(i + 1)
                                  : screen.name});
    }
    const QString current = read(defaults);
    const std::optional<QString> uuid = defaults.storedString(s_uuid);
    const bool connected = uuid
                           && std::any_of(screens.cbegin(),
                                          screens.cend(),
                                          [&](const DeskScreen &s) { return s.id == *uuid; });
    // Without this row a stored choice that is away would have no entry to show as current. An
    // empty choice already has the first row.
    if (!current.isEmpty() && !connected) {
        const QString suffix = uuid == ChooseDisplay ? QStringLiteral(" (choose a display)")
                                                     : QStringLiteral(" (not connected)");
        rows.append({current, defaults.string(s_name) + suffix});
    }
    return rows;
}

void DisplaySelection::write(Defaults &defaults,
                             const QList<DeskScreen> &screens,
                             const QString &value)
{
    // An absent id equals no value, so a first pick of the pointer row is still written, as an
    // empty id.
    if (defaults.storedString(s_uuid) == value)
        return;
    defaults.setString(s_uuid, value);
    for (const DeskScreen &screen : screens) {
        if (screen.id == value) {
            defaults.setString(s_name, screen.name);
            return;
        }
    }
    // Following the pointer leaves no screen to name, so the old label is dropped.
    if (value.isEmpty())
        defaults.setString(s_name, QString());
}
