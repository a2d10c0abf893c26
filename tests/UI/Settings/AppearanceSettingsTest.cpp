/*
 * Drives the appearance page through its controls and checks what reaches the stored defaults, and
 * also writes defaults directly to check that the page follows them. Backdrop choices are
 * asynchronous: a choice may check the stored file, open a panel and check the picked file before
 * anything is written. The fake media holds each of those callbacks until a test answers it, so a
 * test can step in between two stages. Theme packs go through real files in the rig's temporary
 * directory.
 */
#include "UI/Settings/AppearanceSettings.h"

#include "Core/Faces/FaceList.h"
#include "Core/Look/Theme.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Support/QtPrinters.h"
#include "UI/Settings/BackdropChooser.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsRig.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimeEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Stands in for the file panel and the media check; each answers when told.
struct FakeMedia
{
    // One check waiting for its answer. The QPointer turns null once the handle is deleted, so
    // holding an entry never leaves a dangling handle.
    struct Pending
    {
        QString path;
        BackdropChooser::Done done;
        QPointer<QObject> handle;
    };
    QList<Pending> checks;
    QList<std::pair<BackdropChooser::Picked, QPointer<QObject>>> panels;

    BackdropChooser *chooser()
    {
        // Both callbacks capture this, so the fake must outlive the chooser. Each request gets a
        // fresh QObject without a parent as its handle, and the callback is kept for the test to
        // call later.
        return new BackdropChooser(
            [this](Backdrop, const QString &path, BackdropChooser::Done done) {
                auto *handle = new QObject;
                checks.append({path, std::move(done), handle});
                return handle;
            },
            [this](Backdrop, BackdropChooser::Picked picked) {
                auto *handle = new QObject;
                panels.append({std::move(picked), handle});
                return handle;
            });
    }
    void answerCheck(bool usable)
    {
        // Takes the oldest check off the list before calling back, so the callback is free to
        // queue new requests. A refused stored picture, for example, opens a panel from inside
        // this call.
        const Pending pending = checks.takeFirst();
        pending.done(usable);
    }
    void answerPanel(const std::optional<QString> &path)
    {
        // Removed first for the same reason: a picked path queues a check while the callback runs.
        // An empty optional stands for a cancelled panel.
        const auto panel = panels.takeFirst();
        panel.first(path);
    }
};

// Member order matters: the page uses the media and the reselection, so both are declared before
// it and destroyed after it. The page is built in the constructor body, once the base rig's
// defaults and the members exist.
struct Appearance : SettingsRig
{
    FakeMedia media;
    BackdropReselection reselection;
    std::unique_ptr<AppearanceSettings> page;
    QSignalSpy reselected{&reselection, &BackdropReselection::fileReselected};

    Appearance()
    {
        page = std::make_unique<AppearanceSettings>(defaults, media.chooser(), &reselection);
    }
    QString backdrop() const { return defaults.string("backdrop"); }
    QString file() const { return defaults.string("backdropFile"); }
};

} // namespace

TEST(AppearanceSettings, accentColoursAreStoredAsSixUpperCaseDigits)
{
    struct Case
    {
        const char *name;
        QColor color;
        QString hex;
    };
    // Channels scale to 255 and round to the nearest whole number. 0.5 gives 127.5, so 128 or 80
    // in hex; 0.25 gives 63.75, so 64 or 40; 0.0019 gives about 0.48, so 00.
    const Case cases[] = {
        {"plain", QColor(255, 128, 0), "FF8000"},
        {"rounds half away from zero", QColor::fromRgbF(0.5f, 0.25f, 1.0f), "8040FF"},
        {"just under a half rounds down", QColor::fromRgbF(0.0019f, 0, 0), "000000"},
        {"other colour spaces convert", QColor::fromHsv(0, 255, 255), "FF0000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AppearanceSettings::accentHex(c.color), c.hex);
    }
}

TEST(AppearanceSettings, theAccentNoteTellsWhetherTheAccentIsAdjusted)
{
    const QString dark = Theme::dark().name;
    EXPECT_EQ(AppearanceSettings::accentNote("dark", ""),
              "Every palette meets WCAG AA for its text. The accent colours the second hand, the "
              "LEDs and the highlights.");
    // Text that is not six hex digits counts as no accent, so the note is the general one.
    EXPECT_EQ(AppearanceSettings::accentNote("dark", "#FFF"),
              AppearanceSettings::accentNote("dark", ""));
    EXPECT_EQ(AppearanceSettings::accentNote("dark", "FFD000"),
              "Your accent reads well on " + dark + ".");
    // This near-black falls short of 3:1 on the dark palette, so the note has to announce the
    // adjustment.
    EXPECT_EQ(AppearanceSettings::accentNote("dark", "101010"),
              "Your accent is lightened or darkened on " + dark
                  + " until it has 3:1 contrast, so it stays readable.");
    // An unknown palette id is treated as dark, in the name shown as well as in the contrast
    // result.
    EXPECT_EQ(AppearanceSettings::accentNote("no-such-palette", "FFD000"),
              "Your accent reads well on " + dark + ".");
}

TEST(AppearanceSettings, aSwatchWritesOnlyThePaletteAndTheAccentComesAndGoes)
{
    Appearance rig;
    AppearanceSettings &page = *rig.page;
    EXPECT_TRUE(page.swatch("dark")->isChecked());
    EXPECT_TRUE(page.usePalettes()->isHidden());
    // The channels 16, 32 and 255 become 10, 20 and FF. Storing an accent is also what reveals the
    // button that removes it.
    page.setAccent(QColor(16, 32, 255));
    EXPECT_EQ(rig.defaults.storedString("customAccent"), "1020FF");
    EXPECT_FALSE(page.usePalettes()->isHidden());

    page.swatch("paper")->click();
    EXPECT_EQ(rig.defaults.storedString("theme"), "paper");
    EXPECT_EQ(rig.defaults.storedString("customAccent"), "1020FF") << "the accent stays";
    EXPECT_FALSE(page.swatch("dark")->isChecked());
    EXPECT_EQ(page.paletteName()->text(), Theme::paper().name);

    page.usePalettes()->click();
    EXPECT_EQ(rig.defaults.storedString("customAccent"), "");
    EXPECT_TRUE(page.usePalettes()->isHidden());

    // No swatch may claim a stored id that matches no palette, yet the name still shows dark, the
    // palette used in its place.
    rig.defaults.setString("theme", "gone");
    for (const Theme &theme : Theme::all())
        EXPECT_FALSE(page.swatch(theme.id)->isChecked()) << theme.id.toStdString();
    EXPECT_EQ(page.paletteName()->text(), Theme::dark().name);
}

TEST(AppearanceSettings, theNightNoteGivesSunTimesWithoutSeconds)
{
    Appearance rig;
    rig.defaults.setString("weatherPlace", "Oslo");
    rig.defaults.setDouble("weatherLatitude", 59.91);
    rig.defaults.setDouble("weatherLongitude", 10.75);
    // A fixed date and time zone keep the sun times the same on every machine and in every season.
    const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), QTimeZone("Europe/Oslo"));
    // Time formats differ by locale and some include seconds. The pattern looks for a time such as
    // 4:03:12 in whatever layout the locale gives.
    for (const char *name : {"C", "en_GB", "en_US", "de_DE"}) {
        SCOPED_TRACE(name);
        const QString note = AppearanceSettings::nightNote(rig.defaults, now, QLocale(name));
        EXPECT_TRUE(note.startsWith("In Oslo today: sunrise ")) << note.toStdString();
        EXPECT_FALSE(note.contains(QRegularExpression(R"(\d:\d\d:\d\d)"))) << note.toStdString();
    }
}

TEST(AppearanceSettings, conditionalRowsFollowTheirKeys)
{
    Appearance rig;
    AppearanceSettings &page = *rig.page;
    // isHidden reads the widget's own flag, so it works although the page is never shown;
    // isVisible would be false for every row.
    EXPECT_TRUE(page.fileRow()->isHidden());
    EXPECT_TRUE(FormSection::rowOf(page.nightFrom())->isHidden());
    rig.defaults.setString("nightMode", "hours");
    EXPECT_FALSE(FormSection::rowOf(page.nightFrom())->isHidden());
    EXPECT_EQ(page.nightFrom()->time(), QTime(21, 0));
    EXPECT_EQ(page.nightUntil()->time(), QTime(6, 0));
    // Times are stored as minutes since midnight: 23 × 60 + 30 = 1410.
    page.nightFrom()->setTime(QTime(23, 30));
    EXPECT_EQ(rig.defaults.storedInteger("nightStart"), 1410);
    EXPECT_TRUE(page.nightFootnote()->text().endsWith("The same time for both is night all day."));
    rig.defaults.setString("nightMode", "off");
    EXPECT_EQ(page.nightFootnote()->text(), "Dim red on black, so the screen keeps the room dark. ");

    rig.defaults.setDouble("typeScale", 0.85);
    // The control counts in steps of 0.05, so 0.85 is step 17, while the label gives the
    // percentage in the locale's digits.
    EXPECT_EQ(page.size()->value(), 17);
    EXPECT_EQ(page.sizeValue()->text(), QLocale().toString(85) + QLocale().percent());
}

TEST(AppearanceSettings, anAmbientBackdropIsStoredAtOnceAndKeepsTheFile)
{
    Appearance rig;
    rig.defaults.setString("backdropFile", "/pictures/sea.png");
    // An ambient backdrop needs no file, so it is written without a panel or a check. The old path
    // stays stored for a later return to a picture.
    rig.page->selectBackdrop(Backdrop::Aurora, false);
    EXPECT_EQ(rig.backdrop(), "aurora");
    EXPECT_EQ(rig.file(), "/pictures/sea.png");
    EXPECT_TRUE(rig.media.panels.isEmpty());
}

TEST(AppearanceSettings, aPictureOrVideoIsStoredOnlyOnceItsFileOpens)
{
    // The optionals describe stages that may not happen. reuseOpens has a value only when the
    // stored file is checked, and pickedOpens only when a file was picked. An empty picked means
    // either no panel or a cancelled one.
    struct Case
    {
        const char *name;
        QString storedFile;
        Backdrop kind;
        bool chooseNew;
        bool reuseChecked;               // the stored file is checked first
        std::optional<bool> reuseOpens;  // its answer
        std::optional<QString> picked;   // the panel's answer, when it opens
        std::optional<bool> pickedOpens; // the check of the picked file
        QString backdrop;
        QString file;
        QString problem;
    };
    const Case cases[] = {
        {"stored picture reused",
         "/p/sea.png",
         Backdrop::Photo,
         false,
         true,
         true,
         {},
         {},
         "photo",
         "/p/sea.png",
         ""},
        {"stored picture gone: the panel opens",
         "/p/sea.png",
         Backdrop::Photo,
         false,
         true,
         false,
         "/p/sky.jpg",
         true,
         "photo",
         "/p/sky.jpg",
         ""},
        {"a movie is no picture",
         "/p/clip.mp4",
         Backdrop::Photo,
         false,
         false,
         {},
         "/p/sky.jpg",
         true,
         "photo",
         "/p/sky.jpg",
         ""},
        {"choose always opens the panel",
         "/p/sea.png",
         Backdrop::Photo,
         true,
         false,
         {},
         "/p/sky.jpg",
         true,
         "photo",
         "/p/sky.jpg",
         ""},
        {"cancelled panel", "", Backdrop::Video, false, false, {}, std::nullopt, {}, "none", "", ""},
        {"a text file named like a picture",
         "",
         Backdrop::Photo,
         false,
         false,
         {},
         "/p/notes.png",
         false,
         "none",
         "",
         "“notes.png” could not be opened as a picture."},
        {"a sound-only movie",
         "",
         Backdrop::Video,
         false,
         false,
         {},
         "/p/song.mp4",
         false,
         "none",
         "",
         "“song.mp4” could not be played. Choose a movie with a video track and a duration greater "
         "than zero."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Appearance rig;
        rig.defaults.setString("backdropFile", c.storedFile);
        rig.page->selectBackdrop(c.kind, c.chooseNew);
        if (c.reuseChecked) {
            ASSERT_EQ(rig.media.checks.size(), 1);
            EXPECT_EQ(rig.media.checks.first().path, c.storedFile);
            rig.media.answerCheck(*c.reuseOpens);
        }
        // A panel is due when a pick is given or the stored file did not pass. The cancelled case
        // has neither answer, so value_or yields false and the panel is expected; the reused
        // picture has true and no pick, so this block is skipped.
        if (c.picked || !c.reuseOpens.value_or(false)) {
            ASSERT_EQ(rig.media.panels.size(), 1);
            EXPECT_EQ(rig.backdrop(), "none") << "nothing is written while the panel is open";
            rig.media.answerPanel(c.picked);
            if (c.pickedOpens)
                rig.media.answerCheck(*c.pickedOpens);
        }
        EXPECT_EQ(rig.backdrop(), c.backdrop);
        // An empty expected file means that the stored path must be left as it was.
        EXPECT_EQ(rig.file(), c.file.isEmpty() ? c.storedFile : c.file);
        EXPECT_EQ(rig.page->backdropProblem()->text(), c.problem);
        // Reusing a stored path while the backdrop was none does not count as choosing the shown
        // file again.
        EXPECT_EQ(rig.reselected.count(), 0);
    }
}

TEST(AppearanceSettings, anAbandonedChoiceWritesNothing)
{
    Appearance rig;
    rig.page->selectBackdrop(Backdrop::Video, false);
    ASSERT_EQ(rig.media.panels.size(), 1);
    // Copied out because answerPanel later removes the entry, and the test has to see the handle
    // itself go.
    QPointer<QObject> panel = rig.media.panels.first().second;
    rig.page->selectBackdrop(Backdrop::Aurora, false);
    EXPECT_EQ(rig.backdrop(), "aurora");
    // No event loop runs here, so objects released with deleteLater stay alive until their
    // deferred deletes are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(panel.isNull()) << "the panel closes";
    // The fake can still call back after its handle is gone. The page has to ignore such a late
    // answer, so it may not even start a check.
    rig.media.answerPanel(QStringLiteral("/p/late.mp4"));
    EXPECT_TRUE(rig.media.checks.isEmpty());
    EXPECT_EQ(rig.backdrop(), "aurora");

    // A newer writer wins over a pick that was under way.
    rig.page->selectBackdrop(Backdrop::Photo, true);
    rig.media.answerPanel(QStringLiteral("/p/sea.png"));
    // Written between the pick and the check's answer. The check then succeeds, but neither the
    // backdrop nor the file may overwrite the newer value.
    rig.defaults.setString("backdrop", "rain");
    rig.media.answerCheck(true);
    EXPECT_EQ(rig.backdrop(), "rain");
    EXPECT_EQ(rig.file(), "");
}

// Storing an equal path leaves both values as they were, so a separate signal has to carry the
// news. A different path already shows up as a changed value, and the count stays at one.
TEST(AppearanceSettings, choosingTheShownFileAgainTellsTheDisplayToReloadIt)
{
    Appearance rig;
    rig.defaults.setString("backdrop", "video");
    rig.defaults.setString("backdropFile", "/p/loop.mp4");
    rig.page->selectBackdrop(Backdrop::Video, true);
    rig.media.answerPanel(QStringLiteral("/p/loop.mp4"));
    rig.media.answerCheck(true);
    ASSERT_EQ(rig.reselected.count(), 1);
    // The first call to first picks the emission, the second its first argument.
    EXPECT_EQ(rig.reselected.first().first().value<QVariant>().toString(), "/p/loop.mp4");

    rig.page->selectBackdrop(Backdrop::Video, true);
    rig.media.answerPanel(QStringLiteral("/p/other.mp4"));
    rig.media.answerCheck(true);
    EXPECT_EQ(rig.reselected.count(), 1) << "another file posts nothing";
    EXPECT_EQ(rig.file(), "/p/other.mp4");
}

TEST(AppearanceSettings, themePackExportsAndImportsThroughTheFiles)
{
    Appearance rig;
    rig.page->setFaceList(&rig.faces);
    rig.defaults.setString("theme", "nord");
    rig.defaults.setDouble("typeScale", 1.1);
    const QString path = rig.dir.path() + "/mine.velmarch";
    QString proposed;
    // The first panel receives a proposed file name and the second takes nothing. Both return the
    // same path, so the import reads back exactly what the export wrote.
    rig.page->setPackPanels({[&](const QString &name) {
                                 proposed = name;
                                 return path;
                             },
                             [&] { return path; }});

    // isVisibleTo asks whether the row would show if the page did, which works without opening a
    // window.
    EXPECT_FALSE(FormSection::rowOf(rig.page->packMessage())->isVisibleTo(rig.page.get()));
    rig.page->exportButton()->click();
    EXPECT_EQ(proposed, "Nord.velmarch");
    EXPECT_EQ(rig.page->packMessage()->text(), "Exported mine.velmarch.");
    EXPECT_TRUE(FormSection::rowOf(rig.page->packMessage())->isVisibleTo(rig.page.get()));

    // Change the look, then import the pack back: the look returns and the
    // shared face list follows the stored one.
    rig.defaults.setString("theme", "forest");
    rig.defaults.setDouble("typeScale", 0.9);
    FaceList few = FaceList::read(rig.defaults);
    few.on = {Face::Note};
    // Saves straight to the defaults, without going through the shared list in rig.faces.
    few.save(rig.defaults);
    rig.page->importButton()->click();
    EXPECT_EQ(rig.defaults.string("theme"), "nord");
    EXPECT_DOUBLE_EQ(rig.defaults.doubleValue("typeScale"), 1.1);
    EXPECT_EQ(rig.faces.list(), FaceList::read(rig.defaults));
    EXPECT_TRUE(rig.page->packMessage()->text().startsWith("Imported: Nord theme, "));
}

TEST(AppearanceSettings, aRefusedPackChangesNothingAndSaysWhy)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        QString message;
    };
    // The newer schema gets its own message, as updating would help there. The last pack names a
    // valid theme, but one value of the wrong type refuses the whole pack, so nord is not applied
    // either.
    const Case cases[] = {
        {"not json", "#!/bin/sh\nrm -rf ~\n", "This file isn't a Velmarch theme pack."},
        {"huge", QByteArray(70000, '{'), "This file isn't a Velmarch theme pack."},
        {"newer",
         R"({"schema":3,"theme":"nord"})",
         "This pack was made by a newer version of Velmarch. Update Velmarch to use it."},
        {"one bad type",
         R"({"schema":1,"theme":"nord","typeScale":"big"})",
         "This file isn't a Velmarch theme pack."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Appearance rig;
        const QString path = rig.dir.path() + "/pack.velmarch";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the bytes to disk before the import reads them.
        file.close();
        rig.page->setPackPanels({{}, [&] { return path; }});
        rig.page->importPack();
        EXPECT_EQ(rig.page->packMessage()->text(), c.message);
        EXPECT_EQ(rig.defaults.string("theme"), "dark");
    }

    // A path handed in from outside that is no regular file is never opened:
    // a pipe would never end.
    {
        Appearance rig;
        const QString pipe = rig.dir.path() + "/pipe.velmarch";
        // With no writer at the other end, a plain open for reading would block, so the test would
        // hang instead of failing.
        ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        for (const QString &path :
             QStringList{pipe, rig.dir.path(), rig.dir.path() + "/missing.velmarch"}) {
            SCOPED_TRACE(path.toStdString());
            rig.page->importPackFrom(path);
            EXPECT_EQ(rig.page->packMessage()->text(), "This file isn't a Velmarch theme pack.");
            EXPECT_EQ(rig.defaults.string("theme"), "dark");
        }
    }

    // A cancelled panel keeps the message as it was.
    Appearance rig;
    // An empty path from either panel means that it was cancelled.
    rig.page->setPackPanels({[](const QString &) { return QString(); }, [] { return QString(); }});
    rig.page->importPack();
    rig.page->exportPack();
    EXPECT_FALSE(FormSection::rowOf(rig.page->packMessage())->isVisibleTo(rig.page.get()));
}

TEST(AppearanceSettings, aSwatchFocusedFromTheKeyboardDrawsAFocusRing)
{
    Appearance rig;
    AppearanceSettings &page = *rig.page;
    page.show();
    page.activateWindow();
    // A widget has focus only while its window is active, so hasFocus below depends on this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Chosen or not, a swatch shows where the keyboard is; a click shows no ring.
    for (const char *id : {"graphite", "dark"}) {
        SCOPED_TRACE(id);
        QAbstractButton *swatch = page.swatch(id);
        // Cleared before the plain image is taken, since the window may still carry the mark from
        // the previous swatch. The two later grabs then differ from it first by focus alone, then
        // by focus plus the keyboard mark.
        page.setAttribute(Qt::WA_KeyboardFocusChange, false);
        const QImage plain = swatch->grab().toImage();
        swatch->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(swatch->hasFocus());
        EXPECT_EQ(swatch->grab().toImage(), plain);
        // As a Tab marks the window.
        page.setAttribute(Qt::WA_KeyboardFocusChange);
        EXPECT_NE(swatch->grab().toImage(), plain);
        swatch->clearFocus();
    }
}
