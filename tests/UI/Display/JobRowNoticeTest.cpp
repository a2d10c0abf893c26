/*
 * Shows the away face in a live container view, changes jobs in the store and collects the names
 * that accessibility is told have changed. The steps share one host and one store and run in
 * order, so each starts from the jobs the earlier ones left. A step passes when exactly the
 * expected names were told during it.
 */
#include "UI/Display/JobRowNotice.h"

#include "Core/Jobs/JobStore.h"
#include "Faces/Kit/NameNotice.h"
#include "UI/Display/DisplayRig.h"
#include "UI/Display/FaceContainerView.h"
#include "UI/Display/FaceMaker.h"

#include <QAccessible>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Kept at file level because recordTold captures nothing and has no other way to reach a list.
QStringList s_told;

void recordTold(QAccessibleEvent *event)
{
    // The name is read through the interface, so an event without one has to be dropped before the
    // next line.
    if (event->type() == QAccessible::NameChanged && event->accessibleInterface())
        s_told.append(event->accessibleInterface()->text(QAccessible::Name));
}

Job job(const QString &id, const QString &title, JobState state, const QDateTime &started)
{
    Job j;
    j.id = id;
    j.title = title;
    j.state = state;
    j.started = started;
    return j;
}

} // namespace

// A reader hears a job's row when the job changes state, and only then: its
// running time and its progress move without a word.
TEST(JobRowNotice, aRowIsToldWhenItsJobChangesStateOnly)
{
    s_told.clear();
    NameNotice::setTell(recordTold);
    DisplayRig rig({"away"}, QStringLiteral("away"));
    rig.clock.set(QDateTime(QDate(2026, 12, 16), QTime(15, 10)));
    // Half a minute before the rig's clock, so the jobs already have a running time that can move.
    const QDateTime started = rig.clock.now().addSecs(-30);
    rig.jobs.update(job(u"cmd:a"_qs, u"Build"_qs, JobState::Running, started));
    rig.jobs.update(job(u"cmd:b"_qs, u"Test"_qs, JobState::Running, started));
    // The host and its callback refer to the rig, which is declared first and so outlives them.
    FaceContainerView host(
        *rig.faces,
        [&](Face face) {
            return makeFace(face, FacePageContext{rig.jobs, rig.defaults, rig.clock});
        },
        &rig.foley,
        rig.clock,
        rig.motion);
    Environment env;
    env.isCurrentFace = true;
    host.setEnvironment(env);
    host.resize(1000, 600);
    host.show();
    new JobRowNotice(host, rig.jobs);

    struct Step
    {
        const char *name;
        std::function<void()> change;
        QStringList told;
    };
    const Step steps[] = {
        {"time passes",
         [&] {
             rig.clock.advance(5000);
             // Renders the view at once, so the new time is painted without waiting for a paint
             // event.
             host.grab();
         },
         {}},
        {"progress moves",
         [&] {
             Job moved = job(u"cmd:a"_qs, u"Build"_qs, JobState::Running, started);
             // Id, title and state stay as they were, so the progress is all that differs from the
             // stored job.
             moved.progress = 0.5;
             rig.jobs.update(moved);
         },
         {}},
        {"done",
         [&] { rig.jobs.update(job(u"cmd:a"_qs, u"Build"_qs, JobState::Done, started)); },
         {u"Build, Done"_qs}},
        {"a new job",
         [&] { rig.jobs.update(job(u"cmd:c"_qs, u"Lint"_qs, JobState::Running, started)); },
         {}},
        {"needs you",
         [&] { rig.jobs.update(job(u"cmd:b"_qs, u"Test"_qs, JobState::NeedsYou, started)); },
         {u"Test, Needs you"_qs}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        // Drops what earlier steps or the first showing told, so the list holds this step's
        // notices alone.
        s_told.clear();
        s.change();
        // Lets the event loop run, so that a notice sent late still arrives, and an unwanted one
        // has time to show up.
        QTest::qWait(50);
        QStringList told;
        // Keeps the first two parts of a name: a row that reads "Build, Done" and then more is
        // compared as "Build, Done". A title with a comma in it would break this.
        for (const QString &name : std::as_const(s_told))
            told.append(name.section(u", "_qs, 0, 1));
        EXPECT_EQ(told, s.told);
    }
    // Takes recordTold out again; it would otherwise stay in place for tests that run later in the
    // same process.
    NameNotice::setTell(nullptr);
}
