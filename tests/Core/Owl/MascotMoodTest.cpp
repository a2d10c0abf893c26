/*
 * Checks the names tied to each mood: the raw value, which must also lead back to the mood, the
 * image, its loop and the accessibility label. The raw value and the image name are spelled
 * differently, as in needsYou and owl-needs-you, so one cannot stand in for the other.
 */
#include "Core/Owl/MascotMood.h"
#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(MascotMood, namesOfEachMood)
{
    struct Case
    {
        MascotMood mood;
        const char *raw;
        const char *image;
        const char *label;
    };
    const Case cases[] = {
        {MascotMood::Idle, "idle", "owl-idle", "Velmarch's owl, idle"},
        {MascotMood::Working, "working", "owl-working", "Velmarch's owl, working"},
        {MascotMood::NeedsYou, "needsYou", "owl-needs-you", "Velmarch's owl, needs you"},
        {MascotMood::Celebrating, "celebrating", "owl-celebrating", "Velmarch's owl, celebrating"},
        {MascotMood::Sleeping, "sleeping", "owl-sleeping", "Velmarch's owl, sleeping"},
        {MascotMood::Stretching, "stretching", "owl-stretching", "Velmarch's owl, stretching"},
    };
    // Equal lengths keep the indexing below in range, and make a mood added without a row here
    // fail the test.
    ASSERT_EQ(std::size(cases), allMascotMoods.size());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.raw);
        EXPECT_EQ(allMascotMoods[i], c.mood) << "moods keep their order";
        EXPECT_EQ(rawValue(c.mood), c.raw);
        EXPECT_EQ(mascotMoodNamed(QString::fromLatin1(c.raw)), c.mood);
        EXPECT_EQ(imageName(c.mood), c.image);
        EXPECT_EQ(loopName(c.mood), QString::fromLatin1(c.image) + "-loop");
        EXPECT_EQ(accessibilityLabel(c.mood), c.label);
    }
}

// Matching is exact: other case, hyphens, an image name or a trailing space all give no mood.
TEST(MascotMood, unknownRawValuesGiveNoMood)
{
    for (const char *raw : {"", "Idle", "needs-you", "owl-idle", "sleeping "}) {
        SCOPED_TRACE(raw);
        EXPECT_EQ(mascotMoodNamed(QString::fromLatin1(raw)), std::nullopt);
    }
}
