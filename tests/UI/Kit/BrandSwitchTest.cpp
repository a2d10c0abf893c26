/*
 * Paints the switch into images and reads single pixels to tell the track's tint, the knob's side
 * and the focus ring. Outside the focus test the control is not shown, and each image is taken
 * right after the state is set, with no event loop in between, so the new state must be painted at
 * once.
 */
#include "UI/Kit/BrandSwitch.h"

#include "UI/Kit/BrandShapes.h"
#include "UI/Render.h"

#include <QApplication>

#include <gtest/gtest.h>

static QImage renderSwitch(const BrandSwitch &control, const QSize &size = {60, 30})
{
    return render(size, [&](QPainter &p, const QRectF &r) { control.paint(p, r); });
}

TEST(BrandSwitch, onTrackTakesTheTintOfTheScheme)
{
    struct Case
    {
        const char *name;
        ColorScheme scheme;
        bool on;
        QColor track; // invalid: anything but the tints
    };
    const Case cases[] = {
        {"dark and on is yellow", ColorScheme::Dark, true, Brand::yellow()},
        {"light and on is navy", ColorScheme::Light, true, Brand::navy()},
        {"dark and off is not tinted", ColorScheme::Dark, false, {}},
        {"light and off is not tinted", ColorScheme::Light, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        BrandSwitch control;
        control.setColorScheme(c.scheme);
        control.setChecked(c.on);
        const QImage image = renderSwitch(control);
        // Left end of the track when on, right end when off: the side the knob is not on.
        const QColor track = colorAt(image, c.on ? 16 : 44, 15);
        if (c.track.isValid()) {
            EXPECT_TRUE(near(track, c.track)) << track.name().toStdString();
        } else {
            // Without a tint the exact colour is left open; the tolerance of 40 also rules out
            // colours close to either tint.
            EXPECT_FALSE(near(track, Brand::yellow(), 40));
            EXPECT_FALSE(near(track, Brand::navy(), 40));
        }
    }
}

TEST(BrandSwitch, knobSitsOnTheSideOfTheStateAndInkStaysInTheTrack)
{
    BrandSwitch control;
    control.setChecked(true);
    QImage image = renderSwitch(control);
    // The track is 38 × 22, centred in 60 × 30: x 11 to 49, y 4 to 26.
    EXPECT_EQ(inkBounds(image), QRect(11, 4, 38, 22));
    // The ends of the track curve about x 22 and x 38, 11 in from each side, which is where the
    // knob is expected when off and on.
    EXPECT_EQ(colorAt(image, 38, 15), QColor(Qt::white));

    control.setChecked(false);
    image = renderSwitch(control);
    EXPECT_EQ(colorAt(image, 22, 15), QColor(Qt::white));
    EXPECT_NE(colorAt(image, 38, 15), QColor(Qt::white));
}

TEST(BrandSwitch, stateSetWithSignalsBlockedStillMovesTheKnob)
{
    // Settings pages refresh their switches under a QSignalBlocker.
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        BrandSwitch control;
        control.setChecked(!on);
        {
            // Blocked, the control emits no toggled signal, so a knob moved only by a handler of
            // that signal would stay on the old side.
            const QSignalBlocker quiet(&control);
            control.setChecked(on);
        }
        const QImage image = renderSwitch(control);
        EXPECT_EQ(colorAt(image, on ? 38 : 22, 15), QColor(Qt::white));
        EXPECT_NE(colorAt(image, on ? 22 : 38, 15), QColor(Qt::white));
    }
}

TEST(BrandSwitch, keyboardFocusShowsARingAroundTheTrack)
{
    QWidget window;
    BrandSwitch *control = new BrandSwitch(&window);
    control->resize(control->sizeHint());
    window.show();
    // hasFocus needs the window to be active as well as the focus to be set.
    QApplication::setActiveWindow(&window);
    control->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(control->hasFocus());
    const QRect size(QPoint(), control->sizeHint()); // 44 × 28, track from (3, 3)

    QImage image = renderSwitch(*control, size.size());
    // Point (1, 14) lies left of the track, which starts at x 3, so ink there can only be the
    // ring.
    EXPECT_EQ(qAlpha(image.pixel(1, 14)), 0) << "a clicked switch shows no ring";

    // Qt sets this on a window when the focus moves by keyboard; setting it by hand brings up the
    // ring without a key press.
    window.setAttribute(Qt::WA_KeyboardFocusChange);
    image = renderSwitch(*control, size.size());
    EXPECT_EQ(inkBounds(image), size);
    QColor ring = Brand::yellow();
    ring.setAlphaF(0.6f);
    EXPECT_TRUE(near(colorAt(image, 1, 14), ring, 3))
        << colorAt(image, 1, 14).name(QColor::HexArgb).toStdString();
}
