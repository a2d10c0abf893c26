/*
 * Takes a snapshot of Qt's screens as two parallel lists, so that an index picked by the layout
 * leads back to its QScreen through at().
 */
#include "UI/Display/ConnectedScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

ConnectedScreens ConnectedScreens::now()
{
    ConnectedScreens result;
    const QList<QScreen *> screens = QGuiApplication::screens();
    QScreen *primary = QGuiApplication::primaryScreen();
    for (QScreen *screen : screens) {
        // The size before the append is the index this screen is about to get.
        if (screen == primary)
            result.layout.primary = result.screens.size();
        result.screens.append(screen);
        result.layout.screens.append({deskScreen(*screen), screen->geometry()});
    }
    result.layout.pointer = QCursor::pos();
    return result;
}

DeskScreen ConnectedScreens::deskScreen(const QScreen &screen)
{
    const QString model = screen.model();
    // A screen that reports no model is shown under its Qt name instead.
    return {DeskScreen::stableID(screen.manufacturer(), model, screen.serialNumber(), screen.name()),
            model.isEmpty() ? screen.name() : model};
}

QList<DeskScreen> ConnectedScreens::deskScreens() const
{
    QList<DeskScreen> result;
    for (const ScreenLayout::Screen &screen : layout.screens)
        result.append(screen.screen);
    return result;
}

QScreen *ConnectedScreens::at(std::optional<qsizetype> index) const
{
    // No index, or one outside the list, gives null, which callers must expect.
    if (!index || *index < 0 || *index >= screens.size())
        return nullptr;
    return screens.at(*index);
}
