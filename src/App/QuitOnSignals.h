#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;
struct QuitDeadline;

// Turns SIGTERM, SIGINT and SIGHUP into an orderly quit, so what is saved on
// quit (the break statistics among it) is also saved at logout. A quit, by
// signal or otherwise, that is not over within the bound ends the process
// there: a save still running is left whole, never half written (the next
// start clears its temporary copy), and a busy or blocked main thread holds
// no one's logout.
class QuitOnSignals final : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds QuitWithin{800};

    explicit QuitOnSignals(QObject *parent = nullptr);
    ~QuitOnSignals() override;

private:
    static void handle(int signal);
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    // Shared with the thread that watches the quit, which may outlive this.
    std::shared_ptr<QuitDeadline> m_deadline;
};
