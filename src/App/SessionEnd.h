#pragma once

#include <QObject>

#include <functional>

class QuitOnSignals;

// Ends the application in order when its session goes from under it, as at
// logout, where the X server, the session bus and the sound server stop
// together: the sound output is closed first, then what is saved on quit is
// saved. With the bus gone the quit is the ordinary one. With the X server
// gone the event loop cannot go on (the platform would end the process
// there, tearing objects down under threads still running), so the quit's
// work runs at once and the process ends after it.
class SessionEnd final : public QObject
{
    Q_OBJECT

public:
    explicit SessionEnd(QuitOnSignals &quit, QObject *parent = nullptr);
    ~SessionEnd() override;

    // Closes the sound output for good; set once the output exists.
    std::function<void()> endSound;

private slots:
    void busGone();

private:
    void xServerGone();

    QuitOnSignals &m_quit;
    bool m_ending = false;
};
