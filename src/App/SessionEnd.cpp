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
static QtMessageHandler s_previousHandler = nullptr;

// What the platform logs just before it ends the process for a lost X server.
static bool saysXServerGone(const QString &message)
{
    return message.startsWith(QLatin1String("The X11 connection broke"));
}

SessionEnd::SessionEnd(QuitOnSignals &quit, QObject *parent)
    : QObject(parent)
    , m_quit(quit)
{
    s_sessionThread = thread();
    s_sessionEnd = this;
    s_previousHandler = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
            if (s_previousHandler)
                s_previousHandler(type, context, message);
            else
                std::fprintf(stderr, "%s\n", qPrintable(message));
            if (!saysXServerGone(message) || QThread::currentThread() != s_sessionThread)
                return;
            if (SessionEnd *end = s_sessionEnd)
                end->xServerGone();
        });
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
    qInstallMessageHandler(s_previousHandler);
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
    // Once: what follows may log the same again.
    static bool ended = false;
    if (std::exchange(ended, true))
        return;
    qCInfo(lcSession).noquote() << "the X server went away: ending";
    if (endSound)
        endSound();
    // The quit's own work, as at the end of the event loop (the quit's watch starts with it).
    QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
    const QStringList dropped = PromisedWork::left();
    if (!dropped.isEmpty())
        qCWarning(lcSession).noquote() << "dropped:" << dropped.join(u"; ");
    std::fflush(nullptr);
    ::_exit(dropped.isEmpty() ? 0 : QuitOnSignals::CutShort);
}
