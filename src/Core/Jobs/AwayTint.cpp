/*
 * Reduces the job list to its most pressing state: a job that needs the user ends the search at
 * once, while the others only raise flags, ranked after the loop.
 */
#include "Core/Jobs/AwayTint.h"

#include "Core/Jobs/Job.h"

AwayTint awayTint(const QList<Job> &jobs)
{
    bool failed = false;
    bool finished = false;
    bool done = false;
    for (const Job &job : jobs) {
        if (job.quiet)
            continue;
        switch (job.state) {
        case JobState::NeedsYou:
            return AwayTint::NeedsYou;
        case JobState::Failed:
            failed = true;
            break;
        case JobState::Finished:
            finished = true;
            break;
        case JobState::Done:
            done = true;
            break;
        case JobState::Running:
            break;
        }
    }
    // The rank is fixed here, not by list order: Done, Finished, Failed gives Failed.
    if (failed)
        return AwayTint::Failed;
    if (finished)
        return AwayTint::Finished;
    if (done)
        return AwayTint::Done;
    return AwayTint::Calm;
}
