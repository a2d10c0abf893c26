#pragma once

#include "Core/Jobs/AwayTint.h"
#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The try-it demos of the walkthrough, in the order their tiles stand.
enum class ShowcaseDemo { Flip, Lid, Signal, Curtain };

namespace Showcase {

// The tiles this machine offers: the lid demo only with a lid sensor.
QList<ShowcaseDemo> available(bool lid);
QString title(ShowcaseDemo demo);
QString symbol(ShowcaseDemo demo);

// What a screen reader hears of the laptop while the lid demo shows.
QString lidValue(std::optional<double> angle, double threshold, bool lidPast);
AwayTint tint(JobState state);
// The state's sample job and the download, in display order.
QList<Job> signalJobs(std::optional<JobState> state, const QDateTime &opened);

// The intro's demo states and how long each stays, in playing order.
struct DemoBeat
{
    int state;
    double seconds;
};
const QList<DemoBeat> &demoCycle();

// What the hero's away face shows: on the intro a build (done in the last
// demo state), elsewhere Claude Code needing the user; then the download.
QList<Job> heroJobs(int step, int demo, const QDateTime &opened);
// The two running jobs the break demos show.
QList<Job> breakJobs(const QDateTime &now);

} // namespace Showcase
