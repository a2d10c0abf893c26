/*
 * Tests the settings window's preview, which shows one face on a miniature laptop and can switch
 * it between day and night. The preview reads its faces, settings, jobs and clock from services,
 * and shares a StudioSelection that holds the picked face and a forced day or night. Changes made
 * through the face list or the settings reach it without further calls. After a direct write to
 * the selection or a step of the clock, the tests call sync() or change a setting before they look
 * at the result.
 */
#include "UI/Preview/StudioPreview.h"

#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Settings/SettingsTable.h"
#include "Faces/Builder/FaceView.h"
#include "Support/ManualClock.h"
#include "UI/Kit/LaptopView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// A preview over a store of its own, at two in the afternoon.
struct Rig
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    JobStore jobs;
    ManualClock clock{QDateTime(QDate(2026, 3, 4), QTime(14, 0), QTimeZone::systemTimeZone())};
    std::unique_ptr<FaceListModel> faces;
    StudioSelection selection;
    // The preview holds references to the members above, so it comes last and is destroyed first.
    std::unique_ptr<StudioPreview> preview;

    explicit Rig(const QList<Face> &on)
    {
        registerAll(defaults);
        QStringList order, names;
        for (Face face : allFaces())
            order.append(storedName(face));
        for (Face face : on)
            names.append(storedName(face));
        // The order names every face while facesOn names just the ones asked for. Both are stored
        // before the list model is built, so it starts with the wanted faces.
        defaults.setStringList(SettingKey::faceOrder, order);
        defaults.setStringList(SettingKey::facesOn, names);
        faces = std::make_unique<FaceListModel>(defaults);
        preview = std::make_unique<StudioPreview>(290.0,
                                                  StudioPreview::Services{defaults,
                                                                          *faces,
                                                                          jobs,
                                                                          clock},
                                                  selection);
    }
};

} // namespace

TEST(StudioPreview, stepsThroughTheFacesThatAreOnWithoutWrapping)
{
    Rig rig({Face::DigitalClock, Face::Note, Face::Timers});
    StudioPreview &preview = *rig.preview;
    // Taken from the model because steps follow the stored face order, which need not be the order
    // of the constructor's argument.
    const QList<Face> on = rig.faces->list().enabled();
    ASSERT_EQ(on.size(), 3);
    EXPECT_EQ(preview.shownFace(), on.first());
    EXPECT_EQ(preview.faceView()->face(), on.first());
    EXPECT_EQ(preview.faceTitle()->text(), title(on.first()));
    EXPECT_FALSE(preview.previousButton()->isEnabled());
    EXPECT_TRUE(preview.nextButton()->isEnabled());

    QSignalSpy edited(&preview, &StudioPreview::selectionEdited);
    preview.nextButton()->click();
    preview.nextButton()->click();
    EXPECT_EQ(preview.shownFace(), on.last());
    EXPECT_EQ(rig.selection.picked, on.last());
    EXPECT_FALSE(preview.nextButton()->isEnabled());
    EXPECT_TRUE(preview.previousButton()->isEnabled());
    // One signal for each click that moved the selection; the spy was attached after the preview
    // was built, so its first face is not counted.
    EXPECT_EQ(edited.count(), 2);
    EXPECT_TRUE(preview.isFading()) << "the old face fades out as the new one comes in";
    EXPECT_TRUE(preview.laptop()->accessibleName().startsWith("Preview: the " + title(on.last())
                                                              + " face in the "));

    // With one face on, or none, there is nowhere to step.
    Rig single({});
    // With no face on, the preview still has something to show and falls back to Face::Away.
    EXPECT_EQ(single.preview->shownFace(), Face::Away);
    EXPECT_FALSE(single.preview->previousButton()->isEnabled());
    EXPECT_FALSE(single.preview->nextButton()->isEnabled());
}

TEST(StudioPreview, followsTheFaceListAndTheLooksChosenOnOtherPages)
{
    Rig rig({Face::Away, Face::DigitalClock});
    StudioPreview &preview = *rig.preview;
    EXPECT_EQ(preview.shownFace(), Face::Away);

    struct Case
    {
        const char *name;
        std::function<void()> change;
        Face shown;
    };
    // The cases run in order on one rig, each starting from the state the last one left. Timers
    // comes into view first, the flip look brings DigitalClock, and that stays until it is
    // switched off, when Away is again the first face that is on. Reordering the cases would
    // change the expected faces.
    const Case cases[] = {
        {"a face switched on comes into view",
         [&] { rig.faces->set(Face::Timers, true); },
         Face::Timers},
        {"a look of a face that is on brings it",
         [&] { rig.defaults.setString(SettingKey::style(Face::DigitalClock), "flip"); },
         Face::DigitalClock},
        {"a look of a face that is off changes nothing",
         [&] { rig.defaults.setString(SettingKey::style(Face::AnalogClock), "braun"); },
         Face::DigitalClock},
        {"switching another face off keeps the selection",
         [&] { rig.faces->set(Face::Timers, false); },
         Face::DigitalClock},
        {"switching the shown face off falls back to the first",
         [&] { rig.faces->set(Face::DigitalClock, false); },
         Face::Away},
        {"the cities bring the world clocks once they are on",
         [&] {
             rig.faces->set(Face::WorldClocks, true);
             // Switching the world clocks on already brings them into view. The selection is
             // therefore put back to Away and synced, so that only the change of cities can bring
             // them again.
             rig.selection.picked = Face::Away;
             preview.sync();
             rig.defaults.setString(SettingKey::worldCities, "Lisbon");
         },
         Face::WorldClocks},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(preview.shownFace(), c.shown);
        EXPECT_EQ(preview.faceView()->face(), c.shown);
        EXPECT_EQ(preview.faceTitle()->text(), title(c.shown));
    }
    // Stepping the preview around must leave the user's stored choice of night mode unset.
    EXPECT_FALSE(rig.defaults.contains(SettingKey::nightMode)) << "the preview writes no setting";
}

TEST(StudioPreview, theNightButtonFlipsTheMiniatureAndTheAccentOnlyColoursTheDay)
{
    Rig rig({Face::DigitalClock});
    StudioPreview &preview = *rig.preview;
    // Set explicitly so that the preview starts by day whatever the default mode and the clock
    // say.
    rig.defaults.setString(SettingKey::nightMode, "off");
    EXPECT_FALSE(preview.showsNight());
    EXPECT_EQ(preview.nightButton()->accessibleName(), "Preview at night");
    const Theme day = preview.theme();

    rig.defaults.setString(SettingKey::customAccent, "FF0000");
    EXPECT_NE(preview.theme().accent, day.accent) << "a custom accent shows by day";

    preview.nightButton()->click();
    EXPECT_TRUE(preview.showsNight());
    // forcedNight has three states: true forces night, false forces day, and an empty value
    // follows the settings.
    EXPECT_EQ(rig.selection.forcedNight, true);
    EXPECT_EQ(preview.theme().name, "Night");
    EXPECT_EQ(preview.theme().accent, Theme::night().accent) << "no custom accent at night";
    EXPECT_EQ(preview.nightButton()->accessibleName(), "Preview by day");
    EXPECT_TRUE(preview.laptop()->accessibleName().endsWith("in the Night theme."));
    preview.nightButton()->click();
    // The second press returns to what the settings give anyway, so the override is cleared
    // instead of being set to false. The preview can then follow later changes of the settings.
    EXPECT_EQ(rig.selection.forcedNight, std::nullopt);
    EXPECT_FALSE(preview.showsNight());

    // Always night: the first press shows the day.
    rig.defaults.setString(SettingKey::nightMode, "always");
    EXPECT_TRUE(preview.showsNight());
    preview.nightButton()->click();
    // Here the settings give night, so day is the state that needs an override, and the same press
    // stores false.
    EXPECT_EQ(rig.selection.forcedNight, false);
    EXPECT_FALSE(preview.showsNight());

    // The night hours take effect as the minute turns.
    rig.selection.forcedNight.reset();
    rig.defaults.setString(SettingKey::nightMode, "hours");
    // The start is in minutes after midnight: 14 * 60 + 1 = 841, or 14:01. The rig's clock stands
    // at 14:00, one minute short of it, and the step of 60000 ms below reaches it exactly, so the
    // start minute itself counts as night.
    rig.defaults.setInteger(SettingKey::nightStart, 14 * 60 + 1);
    EXPECT_FALSE(preview.showsNight());
    rig.clock.advance(60 * 1000);
    preview.sync();
    EXPECT_TRUE(preview.showsNight());
}
