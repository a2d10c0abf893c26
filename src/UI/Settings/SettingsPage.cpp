/*
 * Maps each settings page to its stored name, title, symbol and subtitle through one table indexed
 * by the enumerator, and lists the pages in sidebar groups. The flat page list is built from those
 * groups, and the lookup by name walks the flat list. A page left out of the groups would
 * therefore have no sidebar row and could not be found by name.
 */
#include "UI/Settings/SettingsPage.h"

#include "Faces/Kit/Symbols.h"

namespace {

struct PageText
{
    const char *raw;
    const char *title;
    const char *symbol;
    const char *subtitle;
};

// In enumerator order.
const PageText s_pages[] = {
    {"general",
     "General",
     Symbols::name("gearshape.fill"),
     "How Velmarch runs on your computer, and when it locks."},
    {"showing",
     "Showing",
     Symbols::name("figure.walk"),
     "When the display appears, and on which screen."},
    {"breaks", "Breaks", Symbols::name("eyes"), "Rest your eyes — I'll watch your desk."},
    {"appearance",
     "Appearance",
     Symbols::name("paintpalette.fill"),
     "Palette, backdrop, type, the owl, night and screen care."},
    {"faces",
     "Faces",
     Symbols::name("square.stack.fill"),
     "What the display shows, and in which order."},
    {"widgets",
     "Widgets",
     Symbols::name("square.grid.2x2.fill"),
     "Three boards of widgets: what is on each, and where."},
    {"sound",
     "Sound",
     Symbols::name("speaker.wave.2.fill"),
     "Chimes across the room, small sounds at the desk."},
    {"integrations",
     "Integrations",
     Symbols::name("terminal.fill"),
     "Terminal jobs, coding agents and downloads on the Away face."},
};

const PageText &text(SettingsPage page)
{
    // The enumerator's value is the row index and is not checked: Breaks is 2 and reads the third
    // row. A new enumerator needs its row at the same position.
    return s_pages[int(page)];
}

} // namespace

QString rawValue(SettingsPage page)
{
    return QString::fromLatin1(text(page).raw);
}

std::optional<SettingsPage> settingsPageNamed(const QString &raw)
{
    // The match is exact and case-sensitive: "faces" finds the page, while its title "Faces" finds
    // nothing.
    for (SettingsPage page : allSettingsPages()) {
        if (rawValue(page) == raw)
            return page;
    }
    return std::nullopt;
}

QString title(SettingsPage page)
{
    return QString::fromUtf8(text(page).title);
}

QString symbol(SettingsPage page)
{
    return QString::fromLatin1(text(page).symbol);
}

QString subtitle(SettingsPage page)
{
    // Read as UTF-8 because the Breaks subtitle holds a dash that Latin-1 would garble.
    return QString::fromUtf8(text(page).subtitle);
}

const QList<SettingsPageGroup> &settingsPageGroups()
{
    using P = SettingsPage;
    static const QList<SettingsPageGroup> groups = {
        {QString(), {P::General, P::Showing, P::Breaks}},
        {QStringLiteral("Display"), {P::Appearance, P::Faces, P::Widgets, P::Sound}},
        {QStringLiteral("More"), {P::Integrations}},
    };
    return groups;
}

const QList<SettingsPage> &allSettingsPages()
{
    // Flattened once, on the first call, in group order.
    static const QList<SettingsPage> pages = [] {
        QList<SettingsPage> all;
        for (const SettingsPageGroup &group : settingsPageGroups())
            all += group.pages;
        return all;
    }();
    return pages;
}

bool showsPreview(SettingsPage page)
{
    return page == SettingsPage::Appearance || page == SettingsPage::Faces;
}
