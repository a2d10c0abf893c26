#pragma once

#include "Core/Jobs/JobState.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class JobStore;
class QAccessibleInterface;
class QWidget;
struct Job;

// Tells a listening screen reader when a job's row on the desk display is
// named anew because the job changed state, so Running turning to Done is
// heard without the reader moving there. The row's running time, which
// moves every second, is not told.
class JobRowNotice final : public QObject
{
public:
    // Watches the jobs for as long as the display lives.
    JobRowNotice(QWidget &display, const JobStore &jobs);

    // The row that names the job as the Away face does, among the pieces
    // under an element; none when it is not shown.
    static QAccessibleInterface *rowOf(QAccessibleInterface *under, const Job &job);

private:
    void jobsChanged();
    void tell();

    QWidget &m_display;
    const JobStore &m_jobs;
    QHash<QString, JobState> m_states;
    QList<QString> m_pending; // ids of jobs whose state moved
};
