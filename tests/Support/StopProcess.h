#pragma once

#include <QProcess>

// Asks a child to end, then ends it when it does not within the wait.
inline void stopProcess(QProcess &process, int waitMs)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(waitMs))
        process.kill();
    process.waitForFinished(waitMs);
}
