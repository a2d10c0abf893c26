#include "App/AppController.h"
#include "App/QuitOnSignals.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // Window behaviour needs X11; XWayland serves in a Wayland session.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmarch"));
    QApplication::setDesktopFileName(QStringLiteral("com.velmarch.Velmarch"));
    QApplication::setQuitOnLastWindowClosed(false);

    QuitOnSignals quitOnSignals;
    AppController controller;
    if (controller.start() == AppController::Launch::HandedOver)
        return 0;
    return QApplication::exec();
}
