#pragma once

#include <QObject>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QuitOnSignals;

// Ends the application in order when its session goes from under it, as at
// logout, where the X server, the session bus and the sound server stop
// together: the sound output is closed first, then what is saved on quit is
// saved. With the bus gone the quit is the ordinary one. With the X server
// gone the event loop cannot go on (the platform would end the process
// there, tearing objects down under threads still running), so the quit's
// work runs at once and the process ends after it. Once that work has begun,
// nothing the dying session does (the X server lost again, on any thread,
// the bus gone, the sound server's errors) ends the process before it is
// done; the process then ends with CutShort when something could not be saved.
class SessionEnd final : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QuitOnSignals &quit, QObject *parent = nullptr);
    ~SessionEnd() override;

    // Closes the sound output for good; set once the output exists.
    std::function<void()> endSound;
    // What is changed in memory and not on disk (settings a full disk refused, say); set once
    // the store exists.
    std::function<QStringList()> unsaved;

    // The status of a process whose event loop returned code: CutShort when something could
    // not be saved, which is named. From then on a lost X server ends the process with it.
    int ended(int code);

private slots:
    void busGone();

private:
    static void handleMessage(QtMsgType type,
                              const QMessageLogContext &context,
                              const QString &message);
    [[noreturn]] void xServerGone();
    int statusAfter(int code, const QStringList &dropped);

    QuitOnSignals &m_quit;
    bool m_ending = false;
    // The quit's own work (aboutToQuit) has begun.
    bool m_quitWorkBegun = false;
};
