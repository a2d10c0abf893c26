/*
 * Compares each job's state with the last one seen and collects the ids that moved. The telling is
 * queued, so it runs from the event loop after the slots of the present change, and then looks the
 * rows up by name in the accessibility tree.
 */
#include "UI/Display/JobRowNotice.h"

#include "Core/Jobs/JobStore.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Kit/NameNotice.h"

#include <QAccessible>
#include <QWidget>

namespace {

constexpr int MaxDepth = 4;

QAccessibleInterface *find(QAccessibleInterface *under, const QString &prefix, int depth)
{
    // The search starts at depth 0, so children down to five levels below the start are looked at.
    if (!under || depth > MaxDepth)
        return nullptr;
    for (int i = 0, count = under->childCount(); i < count; ++i) {
        QAccessibleInterface *child = under->child(i);
        if (!child)
            continue;
        const QString name = child->text(QAccessible::Name);
        // The separator keeps a name from matching a longer one: "Build" finds "Build, Running"
        // but not "Builder".
        if (name == prefix || name.startsWith(prefix + QStringLiteral(", ")))
            return child;
        if (QAccessibleInterface *inner = find(child, prefix, depth + 1))
            return inner;
    }
    return nullptr;
}

} // namespace

JobRowNotice::JobRowNotice(QWidget &display, const JobStore &jobs)
    : QObject(&display)
    , m_display(display)
    , m_jobs(jobs)
{
    // The states at the start are only recorded, so jobs already there are not told.
    for (const Job &job : m_jobs.jobs())
        m_states.insert(job.id, job.state);
    connect(&m_jobs, &JobStore::changed, this, &JobRowNotice::jobsChanged);
}

QAccessibleInterface *JobRowNotice::rowOf(QAccessibleInterface *under, const Job &job)
{
    return find(under, AwayFace::rowName(job), 0);
}

void JobRowNotice::jobsChanged()
{
    QHash<QString, JobState> states;
    for (const Job &job : m_jobs.jobs()) {
        states.insert(job.id, job.state);
        const auto before = m_states.constFind(job.id);
        // A job seen for the first time has no earlier state and is not told; one that moves twice
        // before tell runs is listed once.
        if (before != m_states.cend() && *before != job.state && !m_pending.contains(job.id))
            m_pending.append(job.id);
    }
    m_states = std::move(states);
    if (m_pending.isEmpty())
        return;
    // The states were already stored above, so a reader that starts later does not hear old
    // changes.
    if (!NameNotice::listened()) {
        m_pending.clear();
        return;
    }
    // Once the display has taken the change in: the face it turns to and
    // the rows it lists then.
    QMetaObject::invokeMethod(this, &JobRowNotice::tell, Qt::QueuedConnection);
}

void JobRowNotice::tell()
{
    // Takes all ids at once: further queued calls find the list empty, and ids taken while the
    // display is hidden are dropped.
    const QList<QString> pending = std::exchange(m_pending, {});
    if (!m_display.isVisible() || !NameNotice::listened())
        return;
    QAccessibleInterface *display = QAccessible::queryAccessibleInterface(&m_display);
    // The face on screen is the display's first piece.
    QAccessibleInterface *face = display && display->childCount() > 0 ? display->child(0) : nullptr;
    for (const Job &job : m_jobs.jobs()) {
        if (!pending.contains(job.id))
            continue;
        // A null face or a job without a row gives null here, and the job is passed over.
        if (QAccessibleInterface *row = rowOf(face, job)) {
            QAccessibleEvent event(row, QAccessible::NameChanged);
            NameNotice::tell(&event);
        }
    }
}
