#pragma once

#include <QObject>

// The system's suspend and resume.
class SleepEvents : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void willSleep();
    // Also after a suspend that failed.
    void didWake();
};
