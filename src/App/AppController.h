#pragma once

#include "Core/Defaults.h"
#include "Core/JobStore.h"

#include <QObject>

class CommandChannel;

// The composition root: creates and owns what lives as long as the process.
class AppController final : public QObject
{
    Q_OBJECT

public:
    enum class Launch { Running, HandedOver };

    explicit AppController(QObject *parent = nullptr);

    // HandedOver when another instance runs: it was asked to open its
    // settings, and this process should exit.
    Launch start();

private:
    void openSettings();

    Defaults m_defaults;
    JobStore m_jobs;
    CommandChannel *m_channel = nullptr;
};
