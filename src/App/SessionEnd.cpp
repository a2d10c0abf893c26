#include "App/SessionEnd.h"

#include "App/QuitOnSignals.h"
#include "Core/PromisedWork.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QThread>

#include <atomic>
#include <cstdio>

#include <unistd.h>

Q_LOGGING_CATEGORY(lcSession, "velmarch.session", QtInfoMsg)

// Read by the message handler on any thread that logs.
static std::atomic<SessionEnd *> s_sessionEnd = nullptr;
static std::atomic<QThread *> s_sessionThread = nullptr;
// The status to end with once the quit's work is done; -1 until then.
static std::atomic<int> s_endStatus = -1;
static std::atomic<bool> s_xServerGone = false;
static std::atomic<bool> s_installed = false;
static QtMessageHandler s_previousHandler = nullptr;

// What the platform logs just before it ends the process for a lost X server: from its own
// event handling on the main thread, and from Xlib's error handler on whichever thread met
// the loss.
static bool saysXServerGone(const QString &message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

[[noreturn]] static void endProcess(int status)
{
    std::fflush(nullptr);
    ::_exit(status);
}

// Stays installed to the end of the process: the platform exits with a failing status as soon
// as this returns from the X server's loss, so it never does. Messages logged while the quit's
// work runs in here are printed by Qt itself, never passed here again.
void SessionEnd::handleMessage(QtMsgType type,
                               const QMessageLogContext &context,
                               const QString &message)
{
    if (s_previousHandler)
        s_previousHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    if (!saysXServerGone(message))
        return;
    if (const int status = s_endStatus; status >= 0)
        endProcess(status);
    SessionEnd *end = s_sessionEnd;
    if (end && QThread::currentThread() == s_sessionThread && !s_xServerGone.exchange(true))
        end->xServerGone();
    // Another thread (Xlib's error handler runs where the loss was met): the main thread meets
    // it too, and ends the process once the quit's work is done; the quit's watch ends it if
    // that work stands still.
    for (;;)
        ::pause();
}

SessionEnd::SessionEnd(QuitOnSignals &quit, QObject *parent)
    : QObject(parent)
    , m_quit(quit)
{
    s_sessionThread = thread();
    s_sessionEnd = this;
    if (!s_installed.exchange(true))
        s_previousHandler = qInstallMessageHandler(&SessionEnd::handleMessage);
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] { m_quitWorkBegun = true; });
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected())
        bus.connect(QString(),
                    QStringLiteral("/org/freedesktop/DBus/Local"),
                    QStringLiteral("org.freedesktop.DBus.Local"),
                    QStringLiteral("Disconnected"),
                    this,
                    SLOT(busGone()));
}

SessionEnd::~SessionEnd()
{
    s_sessionEnd = nullptr;
    // Ended before the event loop ran (the arguments went to the instance already running):
    // there was nothing to save.
    int unknown = -1;
    s_endStatus.compare_exchange_strong(unknown, 0);
}

int SessionEnd::ended(int code)
{
    return statusAfter(code, {});
}

int SessionEnd::statusAfter(int code, const QStringList &dropped)
{
    const QStringList notSaved = unsaved ? unsaved() : QStringList();
    if (!dropped.isEmpty())
        qCWarning(lcSession).noquote() << "dropped:" << dropped.join(u"; ");
    if (!notSaved.isEmpty())
        qCWarning(lcSession).noquote() << "not saved:" << notSaved.join(u"; ");
    const int status = code == 0 && !(dropped.isEmpty() && notSaved.isEmpty())
                           ? QuitOnSignals::CutShort
                           : code;
    s_endStatus = status;
    return status;
}

void SessionEnd::busGone()
{
    if (std::exchange(m_ending, true))
        return;
    qCInfo(lcSession).noquote() << "the session bus went away: quitting";
    if (endSound)
        endSound();
    m_quit.quitWhenDone();
}

void SessionEnd::xServerGone()
{
    m_ending = true;
    qCInfo(lcSession).noquote() << "the X server went away: ending";
    if (m_quitWorkBegun) {
        // The ordinary quit's saves run further down this thread's stack and cannot go on.
        qCWarning(lcSession).noquote() << "the X server went away during the quit's saves";
        endProcess(statusAfter(QuitOnSignals::CutShort, PromisedWork::left()));
    }
    if (endSound)
        endSound();
    // The quit's own work, as at the end of the event loop (the quit's watch starts with it).
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    endProcess(statusAfter(0, PromisedWork::left()));
}
