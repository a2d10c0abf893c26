#include "UI/Welcome/WelcomeView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

TEST(WelcomeFlow, theBarOffersWhatEachStepAllows)
{
    using B = WelcomeButton;
    struct Case
    {
        int step;
        QList<B> leading;
        QList<B> trailing;
        B byReturn;
    };
    const Case cases[] = {
        {0, {B::Skip}, {B::Continue}, B::Continue},
        {1, {B::Skip}, {B::Back, B::Continue}, B::Continue},
        {4, {B::Skip}, {B::Back, B::Continue}, B::Continue},
        {5, {}, {B::Back, B::ShowItNow, B::Done}, B::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(WelcomeFlow::leading(c.step), c.leading);
        EXPECT_EQ(WelcomeFlow::trailing(c.step), c.trailing);
        EXPECT_EQ(WelcomeFlow::defaultButton(c.step), c.byReturn);
    }
    EXPECT_EQ(WelcomeFlow::progressLabel(2), "Step 3 of 6");
}

TEST(WelcomeFlow, stepsMoveOneAtATimeAndRestartTheDemo)
{
    WelcomeFlow flow;
    flow.back();
    EXPECT_EQ(flow.step, 0);
    flow.demo = 2;
    flow.next();
    EXPECT_EQ(flow.step, 1);
    EXPECT_TRUE(flow.forward);
    EXPECT_EQ(flow.demo, 0);
    flow.demo = 1;
    flow.back();
    EXPECT_EQ(flow.step, 0);
    EXPECT_FALSE(flow.forward);
    EXPECT_EQ(flow.demo, 0);
    for (int i = 0; i < 10; ++i)
        flow.next();
    EXPECT_EQ(flow.step, WelcomeFlow::StepCount - 1);
}

TEST(WelcomeFlow, theLidStaysPastWithinFiveDegrees)
{
    struct Case
    {
        std::optional<double> angle;
        bool wasPast;
        bool past;
    };
    const Case cases[] = {
        {127, true, true},
        {125, true, false},
        {130, false, true},
        {129, false, false},
        {std::nullopt, true, false},
        {200, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.angle.value_or(-1));
        EXPECT_EQ(lidPastAfter(c.angle, 130, c.wasPast), c.past);
    }
}

TEST(WelcomeView, walksThroughTheStepsAndCloses)
{
    int closed = 0;
    int shown = 0;
    WelcomeView view({[&] { ++shown; }, {}, [&] { ++closed; }});
    EXPECT_EQ(view.size(), WelcomeView::Size);
    EXPECT_EQ(view.button(WelcomeButton::Back), nullptr);
    EXPECT_EQ(view.progress()->accessibleName(), "Step 1 of 6");
    for (int step = 1; step < WelcomeFlow::StepCount; ++step) {
        ASSERT_NE(view.button(WelcomeButton::Continue), nullptr);
        view.button(WelcomeButton::Continue)->click();
        EXPECT_EQ(view.flow().step, step);
        EXPECT_EQ(view.pageTitle()->text(), WelcomeFlow::title(step));
    }
    EXPECT_EQ(view.pageTitle()->text(), "A few extras");
    EXPECT_EQ(view.button(WelcomeButton::Skip), nullptr);
    EXPECT_EQ(view.button(WelcomeButton::Continue), nullptr);
    view.button(WelcomeButton::Back)->click();
    EXPECT_EQ(view.flow().step, 4);
    view.go(5);
    view.button(WelcomeButton::ShowItNow)->click();
    EXPECT_EQ(shown, 1);
    view.button(WelcomeButton::Done)->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(view.flow().step, 5);
}

TEST(WelcomeWindow, escapeClosesAndDropsTheWalkthrough)
{
    WelcomeWindow window;
    auto *view = new WelcomeView({});
    QPointer<WelcomeView> watched = view;
    window.setContent(view);
    window.show();
    view->go(3);
    QTest::keyClick(&window, Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.content(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(watched, nullptr);
}
