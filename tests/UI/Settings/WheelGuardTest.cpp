/*
 * Sends made-up wheel events to a combo box, a spin box and a slider, and checks that the guard
 * put on their window keeps their values until they have the focus. The second test covers what
 * the guard must leave alone: controls in another window, and scroll bars.
 */
#include "UI/Settings/WheelGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

// An angle delta of -120 is one notch down on a common wheel. The event goes straight to the
// control, so having the focus or not does not decide who receives it.
static void scrollDown(QWidget *control)
{
    const QPointF at(control->width() / 2.0, control->height() / 2.0);
    QWheelEvent wheel(at,
                      control->mapToGlobal(at),
                      QPoint(),
                      QPoint(0, -120),
                      Qt::NoButton,
                      Qt::NoModifier,
                      Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(control, &wheel);
}

TEST(WheelGuard, aPassingWheelChangesNoControlUntilItHasTheFocus)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *picker = new QComboBox;
    picker->addItems({"As in your region settings", "12-hour", "24-hour"});
    auto *number = new QSpinBox;
    // Inside the default range of 0 to 99, so a step down has somewhere to go.
    number->setValue(50);
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(50);
    layout->addWidget(picker);
    layout->addWidget(number);
    layout->addWidget(slider);
    new WheelGuard(&window);
    window.show();
    // A widget has the focus only in the active window, so the hasFocus() assertion below depends
    // on this.
    QApplication::setActiveWindow(&window);

    struct Case
    {
        const char *name;
        QWidget *control;
        std::function<int()> value;
    };
    const Case cases[] = {
        {"picker", picker, [&] { return picker->currentIndex(); }},
        {"number field", number, [&] { return number->value(); }},
        {"slider", slider, [&] { return slider->value(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NE(c.control->focusPolicy(), Qt::WheelFocus) << "a wheel gives no focus";
        // Takes the focus away from the control of the round before, or from one focused when the
        // window was activated.
        window.setFocus();
        const int before = c.value();
        scrollDown(c.control);
        EXPECT_EQ(c.value(), before);

        c.control->setFocus();
        ASSERT_TRUE(c.control->hasFocus());
        scrollDown(c.control);
        EXPECT_NE(c.value(), before) << "once chosen, the wheel works as usual";
    }
}

TEST(WheelGuard, leavesOtherWindowsAndScrollBarsAlone)
{
    QWidget guarded;
    new WheelGuard(&guarded);
    QWidget other;
    auto *picker = new QComboBox(&other);
    picker->addItems({"one", "two"});
    other.show();
    EXPECT_EQ(picker->focusPolicy(), Qt::WheelFocus);
    scrollDown(picker);
    EXPECT_EQ(picker->currentIndex(), 1);

    QScrollBar bar(Qt::Vertical);
    EXPECT_FALSE(WheelGuard::guards(&bar));
}
