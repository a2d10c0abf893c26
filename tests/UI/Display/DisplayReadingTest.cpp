/*
 * Collects the parts of a display that a screen reader is told about, and checks the order and
 * content of what take() hands over. The add calls may come in any order or with nothing to say;
 * the result still runs face, owl, controls, and leaves out what is empty.
 */
#include "UI/Display/DisplayReading.h"

#include "UI/Display/DisplayRig.h"
#include "UI/Display/FaceMaker.h"

#include <gtest/gtest.h>

TEST(DisplayReading, theFaceComesFirstThenTheOwlThenTheControls)
{
    DisplayRig rig({"digitalClock"}, "digitalClock");
    const std::unique_ptr<FaceView> view = makeFace(Face::DigitalClock,
                                                    {rig.jobs, rig.defaults, rig.clock});
    ASSERT_TRUE(view);
    const QRectF page(-8, -8, 1000, 600);
    const Environment env = Environment().at(rig.clock.now());

    DisplayReading reading;
    // The parts go in back to front on purpose: if take() merely kept the order of the calls, the
    // button would come first.
    reading.addControls(
        {{QRectF(10, 280, 40, 40), "Previous face", {}, AccessibleRole::Button, {}}});
    reading.addOwl("The owl naps", QRectF(900, 500, 60, 60));
    reading.addFace(view.get(), page, env);
    const std::vector<AccessiblePart> parts = reading.take();
    EXPECT_TRUE(reading.take().empty()) << "taken once";

    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].rect, page);
    // The name is asked for with the same environment, because a face may word it from the time of
    // day.
    EXPECT_EQ(parts[0].name, view->accessibleName(env)) << "the face names itself";
    EXPECT_FALSE(parts[0].name.isEmpty());
    EXPECT_EQ(parts[0].role, AccessibleRole::Picture);
    EXPECT_EQ(parts[1].name, "The owl naps");
    EXPECT_EQ(parts[1].role, AccessibleRole::Picture);
    EXPECT_EQ(parts[2].name, "Previous face");
}

TEST(DisplayReading, anUnbuiltFaceAndASilentOwlAreLeftOut)
{
    DisplayReading reading;
    reading.addFace(nullptr, QRectF(0, 0, 100, 100), Environment());
    reading.addOwl(QString(), QRectF(0, 0, 10, 10));
    reading.addControls({});
    EXPECT_TRUE(reading.take().empty());
}
