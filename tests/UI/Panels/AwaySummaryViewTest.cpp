/*
 * Tests the list inside the away summary: its layout, its captions, its clicks and what it tells
 * screen readers. The static layout() turns a job count into rects, and the tests use those rects
 * both to aim clicks and to check the accessible positions. The view acts through two callbacks,
 * one to close and one to open a job's host, which the tests replace with a counter and a list.
 * All times are measured against one fixed moment.
 */
#include "UI/Panels/AwaySummaryView.h"

#include "Support/QtPrinters.h"
#include "UI/Panels/JobBringForward.h"

#include <QAccessible>
#include <QImage>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

const QDateTime s_now(QDate(2026, 3, 1), QTime(14, 0), QTimeZone::utc());

Job job(const QString &id, JobState state)
{
    Job j;
    j.id = id;
    j.title = id;
    j.state = state;
    j.started = s_now.addSecs(-125);
    // A finished job ends exactly at s_now, so its duration and the time an unfinished job has
    // been going on are both 125 seconds, shown as 2m 5s.
    if (isFinished(state))
        j.ended = s_now;
    return j;
}

} // namespace

TEST(AwaySummaryView, sixRowsAtMostThenAMoreLine)
{
    struct Case
    {
        const char *name;
        qsizetype jobs;
        qsizetype rows;
        bool more;
    };
    const Case cases[] = {
        {"one", 1, 1, false},
        {"six all show", 6, 6, false},
        {"seven show six and one more", 7, 6, true},
        {"forty", 40, 6, true},
    };
    // Carried from one case to the next to check that the height never shrinks as jobs are added.
    // The cases must therefore stay in ascending order of job count.
    int lastHeight = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const AwaySummaryView::Layout layout = AwaySummaryView::layout(c.jobs);
        EXPECT_EQ(layout.rows.size(), c.rows);
        // The rect for the extra line is empty unless there are more jobs than rows, so emptiness
        // is how a caller learns whether to draw it.
        EXPECT_EQ(!layout.more.isEmpty(), c.more);
        EXPECT_GE(layout.height, lastHeight);
        lastHeight = layout.height;
        for (const QRectF &row : layout.rows)
            EXPECT_LE(row.bottom(), layout.height);
    }
}

TEST(AwaySummaryView, captionMeasuresTimesToTheMomentItOpened)
{
    struct Case
    {
        const char *name;
        Job job;
        QString expected;
    };
    Job failed = job("a", JobState::Failed);
    // The detail goes between the state and the time; a job without one gets no empty separator,
    // as the other cases show.
    failed.detail = QStringLiteral("exit 1");
    const Case cases[] = {
        {"a finished job took its time", job("f", JobState::Finished), "Finished · took 2m 5s"},
        {"detail before the time", failed, "Failed · exit 1 · took 2m 5s"},
        {"needs you counts to now", job("n", JobState::NeedsYou), "Needs you · 2m 5s"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AwaySummaryView::caption(c.job, s_now), c.expected);
    }
}

TEST(AwaySummaryView, aClickOpensAJobWithAProgramElseCloses)
{
    Job hosted = job("hosted", JobState::Done);
    hosted.host = JobHost{QStringLiteral("/usr/bin/kitty"), std::nullopt, std::nullopt};
    QList<JobHost> opened;
    int closed = 0;
    AwaySummaryView view(
        {hosted, job("plain", JobState::Done)},
        s_now,
        [&] { ++closed; },
        [&](const JobHost &host) { opened.append(host); });
    const AwaySummaryView::Layout layout = AwaySummaryView::layout(2);

    view.clickAt(layout.rows.at(0).center());
    EXPECT_EQ(opened.size(), 1);
    // A click on a hosted row only reports the host. The view does not call its close callback as
    // well, so closing after an opened job is left to the owner.
    EXPECT_EQ(closed, 0);
    view.clickAt(layout.rows.at(1).center());
    view.clickAt(layout.heading.center());
    view.clickAt(QPointF(2, 2));
    EXPECT_EQ(opened.size(), 1);
    // Three clicks closed the view: the row without a host, the heading, and a point near the
    // corner. Whatever does not open a job dismisses the panel.
    EXPECT_EQ(closed, 3);

    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    EXPECT_TRUE(accessible->actionInterface()->actionNames().contains("Close"));
    // The accessible action runs the same callback as a click, which takes the count from 3 to 4.
    accessible->actionInterface()->doAction(QStringLiteral("Close"));
    EXPECT_EQ(closed, 4);
}

TEST(AwaySummaryView, screenReadersReadEveryLineAndWhereARowOpens)
{
    Job hosted = job("hosted", JobState::Done);
    hosted.host = JobHost{QStringLiteral("/usr/bin/kitty"), std::nullopt, std::nullopt};
    QList<Job> jobs{hosted};
    // One hosted job and six plain ones make seven, one more than the rows shown. That gives a
    // heading, six rows and the line for the last job: eight accessible children.
    for (int i = 0; i < 6; ++i)
        jobs.append(job(QStringLiteral("plain %1").arg(i), JobState::Failed));
    QList<JobHost> opened;
    AwaySummaryView view(jobs, s_now, {}, [&](const JobHost &host) { opened.append(host); });
    // Moved away from the screen's origin so that widget and screen coordinates differ. At (0, 0)
    // a rect that was never mapped to the screen could still pass.
    view.move(200, 100);
    view.show();

    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(&view);
    ASSERT_TRUE(panel);
    // The heading, six rows and the more line, each where it shows on screen.
    ASSERT_EQ(panel->childCount(), 8);
    EXPECT_EQ(panel->child(0)->text(QAccessible::Name), "While you were away");
    EXPECT_EQ(panel->child(7)->text(QAccessible::Name), "+1 more");
    const AwaySummaryView::Layout layout = AwaySummaryView::layout(jobs.size());
    EXPECT_EQ(panel->child(1)->rect(),
              QRect(view.mapToGlobal(layout.rows.at(0).toAlignedRect().topLeft()),
                    layout.rows.at(0).toAlignedRect().size()));

    // Child 0 is the heading, so row n of the layout is child n + 1.
    QAccessibleInterface *opens = panel->child(1);
    EXPECT_EQ(opens->role(), QAccessible::Button);
    EXPECT_EQ(opens->text(QAccessible::Name), "hosted, " + AwaySummaryView::caption(hosted, s_now));
    EXPECT_EQ(opens->text(QAccessible::Description),
              "Shows it in " + JobBringForward::appName(hosted.host->app));
    opens->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened.size(), 1);

    QAccessibleInterface *plain = panel->child(2);
    EXPECT_EQ(plain->role(), QAccessible::StaticText);
    EXPECT_TRUE(plain->text(QAccessible::Description).isEmpty());
    // A row without a host offers no action at all and reads as static text, so a screen reader
    // does not announce a button that does nothing.
    EXPECT_EQ(plain->actionInterface(), nullptr);
}

TEST(AwaySummaryView, hostileTitlesStayInsideThePanel)
{
    Job hostile = job("h", JobState::NeedsYou);
    // Each repeat holds a right-to-left override, a wide letter and a zero-width space, which
    // makes 15000 UTF-16 units. The override can reverse the text's direction and the zero-width
    // spaces allow line breaks, so both the width and the elision are put under strain.
    hostile.title = QStringLiteral("\u202EW\u200B").repeated(5000);
    hostile.detail = QStringLiteral("<b>bold</b>");
    AwaySummaryView view({hostile}, s_now, {}, {});
    EXPECT_EQ(view.sizeHint().width(), AwaySummaryView::Width);
    QImage image(view.sizeHint(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Without the flag for the window background, the image stays transparent wherever the view
    // paints nothing, so alpha above 0 means ink.
    view.render(&image, {}, {}, QWidget::DrawChildren);
    // Ink reaches no further right than the row's inset.
    bool inkAtEdge = false;
    for (int y = 0; y < image.height(); ++y)
        inkAtEdge = inkAtEdge || qAlpha(image.pixel(image.width() - 5, y)) > 0;
    EXPECT_FALSE(inkAtEdge);
}
