#pragma once

#include <QList>
#include <QString>

#include <optional>

// The pages of the settings window in sidebar order.
enum class SettingsPage {
    General,
    Showing,
    Breaks,
    Appearance,
    Faces,
    Widgets,
    Sound,
    Integrations
};

struct SettingsPageGroup
{
    QString title; // empty: no header
    QList<SettingsPage> pages;
};

QString rawValue(SettingsPage page);
std::optional<SettingsPage> settingsPageNamed(const QString &raw);
QString title(SettingsPage page);
QString symbol(SettingsPage page);
QString subtitle(SettingsPage page);
const QList<SettingsPageGroup> &settingsPageGroups();
const QList<SettingsPage> &allSettingsPages();
// The live preview stands beside or above these pages only.
bool showsPreview(SettingsPage page);
