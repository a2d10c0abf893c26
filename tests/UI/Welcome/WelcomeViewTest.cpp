#include "UI/Welcome/WelcomeView.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Store
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    Store() { registerAll(defaults); }
};

} // namespace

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
    Store store;
    int closed = 0;
    int shown = 0;
    WelcomeView view(store.defaults, {[&] { ++shown; }, {}, [&] { ++closed; }}, false);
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
    Store store;
    auto *view = new WelcomeView(store.defaults, {}, false);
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

TEST(WelcomeView, theSettingsPagesWriteTheirKeysAndDisableWhatDependsOnThem)
{
    Store store;
    store.defaults.setDouble("lidThreshold", 137.9);
    WelcomeView view(store.defaults, {}, true);
    view.go(2);
    EXPECT_EQ(view.pageSubtitle()->text(), "Velmarch can start by itself once you've stepped away.");
    EXPECT_TRUE(view.autoStartSwitch()->isChecked());
    EXPECT_EQ(view.idlePicker()->currentText(), "5 min idle");
    const int fifteen = view.idlePicker()->findData(15);
    view.idlePicker()->setCurrentIndex(fifteen);
    emit view.idlePicker()->activated(fifteen);
    EXPECT_EQ(store.defaults.integer("idleMinutes"), 15);
    view.autoStartSwitch()->click();
    EXPECT_FALSE(store.defaults.boolValue("autoStart"));
    EXPECT_FALSE(FormSection::rowOf(view.idlePicker())->isEnabled());
    EXPECT_FALSE(FormSection::rowOf(view.batterySwitch())->isEnabled());
    EXPECT_TRUE(view.lidFootnote()->text().startsWith("Past 137°, "));
    view.lidSwitch()->click();
    EXPECT_TRUE(store.defaults.boolValue("lidStart"));

    view.go(4);
    EXPECT_FALSE(FormSection::rowOf(view.stretchSwitch())->isEnabled());
    view.breaksSwitch()->click();
    EXPECT_TRUE(store.defaults.boolValue("breaksOn"));
    EXPECT_TRUE(FormSection::rowOf(view.stretchSwitch())->isEnabled());
    view.stretchSwitch()->click();
    EXPECT_FALSE(store.defaults.boolValue("stretchOn"));

    WelcomeView noLid(store.defaults, {}, false);
    EXPECT_EQ(noLid.lidSwitch(), nullptr);
}
