#include "App/AppController.h"
#include "App/QuitOnSignals.h"
#include "App/SessionEnd.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/ItemHostAccessible.h"
#include "Platform/HeapMemory.h"
#include "Platform/LoadedMedia.h"
#include "UI/Kit/ControlAccessible.h"

#include <QApplication>
#include <QFileInfo>

#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

constexpr char s_usage[]
    = "Usage: velmarch-app [--help] [--version] [--toggle-display] [PACK.velmarch]\n"
      "\n"
      "Starts Velmarch, the desk display, in this desktop session. It runs in the\n"
      "background and opens its full-screen display when you step away. Starting it\n"
      "again while it runs opens its settings; given a theme pack, it opens the\n"
      "Appearance settings and imports the pack.\n"
      "\n"
      "  --toggle-display  show or hide the desk display, as the hot key does; bind it\n"
      "                    to a key in the desktop's keyboard settings where the\n"
      "                    desktop keeps global shortcuts itself (Wayland)\n";

// Without a display Qt aborts and suggests reinstalling; say what is missing.
bool reachesXDisplay()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool reached = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reached;
}

// Past a file-size limit the kernel kills the writer. Caught instead, the write fails with
// EFBIG, which every save handles; a handler, unlike ignoring it, ends at exec, so the
// programs the application starts keep the default.
void catchFileSizeLimit()
{
    struct sigaction action = {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGXFSZ, &action, nullptr);
}

// An option neither Qt nor the application knows; empty when there is none.
QString unknownOption(const QStringList &arguments)
{
    for (const QString &argument : arguments.mid(1)) {
        if (argument.startsWith(u'-') && argument != QLatin1String("--toggle-display"))
            return argument;
    }
    return {};
}

// The application from its QApplication to the end of its event loop.
int runApplication(int argc, char *argv[])
{
    // Read from the font configuration's own cache after the first launch,
    // instead of parsed anew each time (a tenth of the launch).
    Fonts::useFolder(Fonts::cacheFolder());
    QApplication app(argc, argv);
    // Qt has taken its own options out by now.
    if (const QString option = unknownOption(QApplication::arguments()); !option.isEmpty()) {
        std::fprintf(stderr, "velmarch-app: unknown option %s\n%s", qPrintable(option), s_usage);
        return 2;
    }
    QApplication::setApplicationName(QStringLiteral("Velmarch"));
    QApplication::setApplicationVersion(QStringLiteral(VELMARCH_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("com.velmarch.Velmarch"));
    QApplication::setQuitOnLastWindowClosed(false);
    ItemHostAccessible::install();
    ControlAccessible::install();

    QuitOnSignals quitOnSignals;
    SessionEnd sessionEnd(quitOnSignals);
    AppController controller;
    sessionEnd.endSound = [&controller] { controller.endSound(); };
    sessionEnd.unsaved = [&controller] {
        const Defaults &settings = controller.defaults();
        return settings.hasUnsavedChanges()
                   ? QStringList{QStringLiteral("the settings in ") + settings.filePath()}
                   : QStringList{};
    };
    const bool toggleDisplay = QApplication::arguments().contains(
        QStringLiteral("--toggle-display"));
    // The first argument Qt left that is not an option names a theme pack;
    // the running instance may have another working folder.
    QString packPath;
    for (const QString &argument : QApplication::arguments().mid(1)) {
        if (!argument.startsWith(u'-')) {
            packPath = QFileInfo(argument).absoluteFilePath();
            break;
        }
    }
    if (controller.start(packPath, toggleDisplay) == AppController::Launch::HandedOver)
        return 0;
    return sessionEnd.ended(QApplication::exec());
}

} // namespace

int main(int argc, char *argv[])
{
    HeapMemory::keepPoolsFew();
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            std::fputs(s_usage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::puts("velmarch-app " VELMARCH_VERSION);
            return 0;
        }
    }

    catchFileSizeLimit();

    // Window behaviour needs X11; XWayland serves in a Wayland session.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM").startsWith("xcb") && !reachesXDisplay()) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            std::fputs("velmarch-app: no X display: set DISPLAY or run it in a desktop session\n",
                       stderr);
        else
            std::fprintf(stderr,
                         "velmarch-app: cannot open the X display %s: set DISPLAY or run it in "
                         "a desktop session\n",
                         display.constData());
        return 1;
    }

    const int code = runApplication(argc, argv);
    // A sound thread stuck in the sound server's library holds a lock that
    // the multimedia library's exit handlers would wait on for half a minute.
    if (LoadedAudioOutput::leftAThreadBehind()) {
        std::fflush(nullptr);
        std::_Exit(code);
    }
    return code;
}
