/*
 * Runs the posture settings section against a real PostureWatch whose camera and fog are fakes,
 * and checks the status text, button and rows it shows. A click on the toggle writes the setting,
 * `update(true)` plays the break tick, and samples fed to the fake camera move the status on. The
 * camera pointer stays null until the watch calls its factory, so the tests use it only after the
 * toggle and a tick.
 */
#include "UI/Settings/Breaks/PostureSettingsSection.h"

#include "Core/Breaks/BreakSettings.h"
#include "Core/Posture/PostureWatch.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Support/Fakes/FakePostureCamera.h"
#include "UI/Kit/BrandSwitch.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class PostureSection : public ::testing::Test
{
protected:
    PostureSection()
    {
        registerAll(defaults);
        watch = std::make_unique<PostureWatch>(PostureWatch::Services{
            defaults,
            [this] { return access; },
            [this] {
                auto made = std::make_unique<FakePostureCamera>(cameras);
                // The watch owns the camera; this plain pointer only lets a test feed it and is
                // good for as long as the watch keeps that camera.
                camera = made.get();
                return made;
            },
            &fog,
        });
        // Both access lambdas read the field at call time, so a test can change `access` after
        // everything is built.
        section = std::make_unique<PostureSettingsSection>(defaults, watch.get(), [this] {
            return access;
        });
    }

    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    CameraAccess access = CameraAccess::Authorized;
    std::shared_ptr<FakePostureCamera::Log> cameras = std::make_shared<FakePostureCamera::Log>();
    FakePostureCamera *camera = nullptr;
    FakeEdgeFog fog;
    // Declared after what it refers to and before the section, which holds a plain pointer to it:
    // members are destroyed in reverse, so the section goes first.
    std::unique_ptr<PostureWatch> watch;
    std::unique_ptr<PostureSettingsSection> section;
};

TEST_F(PostureSection, offShowsOffAndGreysTheUprightButton)
{
    EXPECT_FALSE(section->toggle()->isChecked());
    EXPECT_EQ(section->status()->text(), "Off");
    EXPECT_FALSE(section->uprightButton()->isEnabled());

    section->toggle()->click();
    EXPECT_TRUE(defaults.boolValue(BreakSettings::PostureOn));
    EXPECT_EQ(section->status()->text(), "Paused while you're away or on a call");
    EXPECT_TRUE(section->uprightButton()->isEnabled());

    watch->update(true); // the break tick
    camera->running(true);
    EXPECT_EQ(section->status()->text(), "Learning your upright posture");
}

TEST_F(PostureSection, switchingOffClearsAFogWithoutTheChime)
{
    section->toggle()->click();
    watch->update(true);
    camera->running(true);
    for (int i = 0; i < 10; ++i)
        camera->sample(PostureSample{0.5, 0.2, std::nullopt}, i * 0.5);
    // Ten samples at 0.5 cover 0 to 4.5 s, then 31 samples at 0.3 cover 5 to 20 s; the lasting
    // drop is what brings up the request.
    for (double t = 5; t <= 20; t += 0.5)
        camera->sample(PostureSample{0.3, 0.2, std::nullopt}, t);
    ASSERT_EQ(section->status()->text(), "Asking you to sit up");
    section->toggle()->click();
    EXPECT_FALSE(watch->fog());
    EXPECT_EQ(fog.hides, 1);
    EXPECT_EQ(section->status()->text(), "Off");
}

TEST_F(PostureSection, aRefusedCameraShowsWhyInsteadOfTheStatus)
{
    access = CameraAccess::Denied;
    section->toggle()->click();
    // A refusal leaves the toggle on, so a later grant needs no second click.
    EXPECT_TRUE(section->toggle()->isChecked());
    EXPECT_FALSE(section->cameraRow()->isHidden());
    EXPECT_TRUE(section->statusRow()->isHidden());

    access = CameraAccess::Authorized; // granted elsewhere, then back here
    section->refreshAccess();
    EXPECT_TRUE(section->cameraRow()->isHidden());
    EXPECT_FALSE(section->statusRow()->isHidden());
}

} // namespace
