#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;
struct QuitDeadline;

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit, so what is saved on
// quit (the break statistics among it) is also saved at logout. A quit, by
// signal or otherwise, first finishes what was promised (the calls answered
// as accepted, a save under way), however long a busy machine takes for it.
// Only a quit that stops moving, as one waiting on a sound server, a bus
// peer or a disk that does not answer, is cut short: the process ends there
// with a non-zero status, after naming what it dropped. A save cut short is
// left whole, never half written (the next start clears its temporary copy).
class QuitOnSignals final : public QObject
{
    Q_OBJECT

public:
    // Neither the main thread nor a write moved for this long: what the quit
    // waits on does not answer.
    static constexpr std::chrono::milliseconds StillFor{5000};
    // The status of a process whose quit was cut short.
    static constexpr int CutShort = 3;

    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

    // Quits the event loop once the promised work is done.
    void quitWhenDone(int round = 0);

private:
    static void handle(int signal);
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    // Shared with the thread that watches the quit, which may outlive this.
    std::shared_ptr<QuitDeadline> m_deadline;
};
