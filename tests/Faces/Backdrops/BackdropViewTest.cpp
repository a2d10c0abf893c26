/*
 * Checks how BackdropView turns settings, size, night and power into one of two children, an
 * ambient backdrop or a file backdrop, or into neither. The view reads the settings when built and
 * follows them afterwards, and it replaces a child whenever its request changes. Each test takes
 * its settings, power fakes and reselection channel from a BackdropRig, which is declared before
 * the view because the view refers to its parts. Pictures also need a geometry before their child
 * exists.
 */
#include "Faces/Backdrops/BackdropView.h"

#include "Core/Settings/Defaults.h"
#include "Faces/Backdrops/AmbientBackdrop.h"
#include "Faces/Backdrops/BackdropMotion.h"
#include "Faces/Backdrops/BackdropPower.h"
#include "Faces/Backdrops/BackdropReselection.h"
#include "Faces/Backdrops/FileBackdrop.h"
#include "Faces/Kit/Environment.h"
#include "Support/BackdropRig.h"
#include "Support/Render.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Fixture = BackdropRig;

// Renders the view at a small size and looks for a pixel that differs from the theme's background.
// The theme in env must therefore be the one under test.
bool drawsNothing(const BackdropView &view, const Environment &env = {})
{
    return inkBounds(render({160, 90}, view, env), env.theme.background.toColor()).isEmpty();
}

QString whitePicture(const QTemporaryDir &dir, const QString &name = "white.png")
{
    QImage image(QSize(64, 36), QImage::Format_RGB32);
    image.fill(Qt::white);
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

} // namespace

TEST(BackdropView, choosesWhatToDraw)
{
    struct Case
    {
        const char *name;
        QString kind;
        QString file;
        bool ambient;
        bool file_;
    };
    // The mesh row has a file as well, which an ambient kind ignores. The last row names a file
    // that does not exist: the child is made from the setting alone, and it simply draws nothing.
    const Case cases[] = {
        {"default none", "none", "", false, false},
        {"an unknown kind reads as none", "lava", "", false, false},
        {"a picture without a file", "photo", "", false, false},
        {"a video without a file", "video", "", false, false},
        {"an ambient kind", "mesh", "/tmp/ignored.png", true, false},
        {"a picture with a file", "photo", "/nowhere/picture.png", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig for each row keeps settings from leaking into the next one.
        Fixture f;
        f.defaults.setString("backdrop", c.kind);
        f.defaults.setString("backdropFile", c.file);
        BackdropView view(f.defaults, f.power, f.reselection);
        // Without a size the last row would have no file backdrop yet.
        view.setGeometry({160, 90}, 1.0);
        EXPECT_EQ(view.ambient() != nullptr, c.ambient);
        EXPECT_EQ(view.file() != nullptr, c.file_);
        if (!c.ambient)
            EXPECT_TRUE(drawsNothing(view));
        else
            EXPECT_FALSE(drawsNothing(view));
    }
}

TEST(BackdropView, followsTheSettingsLive)
{
    Fixture f;
    BackdropView view(f.defaults, f.power, f.reselection);
    view.setGeometry({160, 90}, 2.0);
    QSignalSpy changed(&view, &BackdropView::changed);
    f.defaults.setString("backdrop", "aurora");
    ASSERT_NE(view.ambient(), nullptr);
    EXPECT_EQ(view.ambient()->kind(), Backdrop::Aurora);
    // One setting may lead to more than one signal, so only a lower bound is checked.
    EXPECT_GE(changed.count(), 1);

    QTemporaryDir dir;
    const QString path = whitePicture(dir);
    // The path is stored before the kind, so the switch to photo finds its file at once.
    f.defaults.setString("backdropFile", path);
    f.defaults.setString("backdrop", "photo");
    EXPECT_EQ(view.ambient(), nullptr);
    ASSERT_NE(view.file(), nullptr);
    // The limit is the longer side in device pixels: 160 * 2.0 is 320. The final 0 is the
    // revision, which counts reselections.
    EXPECT_EQ(view.file()->request(),
              (FileBackdrop::Request{Backdrop::Photo, QUrl::fromLocalFile(path), 320, 0}));

    // The same path as a video is another request.
    f.defaults.setString("backdrop", "video");
    ASSERT_NE(view.file(), nullptr);
    EXPECT_EQ(view.file()->request().kind, Backdrop::Video);
    // Videos carry no pixel limit.
    EXPECT_EQ(view.file()->request().maxPixels, 0);
}

TEST(BackdropView, ambientBackdropsLeaveAtNightAndComeBackFresh)
{
    Fixture f;
    f.defaults.setString("backdrop", "bokeh");
    BackdropView view(f.defaults, f.power, f.reselection);
    ASSERT_NE(view.ambient(), nullptr);
    EXPECT_EQ(f.power.followers(), 1);
    EXPECT_TRUE(view.ambient()->isPlaying());

    // At night the child is destroyed, not paused, and its place as a follower goes with it.
    view.setNight(true);
    EXPECT_EQ(view.ambient(), nullptr);
    EXPECT_EQ(f.power.followers(), 0);
    Environment night;
    night.theme = Theme::night();
    EXPECT_TRUE(drawsNothing(view, night));

    view.setNight(false);
    ASSERT_NE(view.ambient(), nullptr);
    // An elapsed time of 0 shows that this is a new backdrop and not the old one resumed.
    EXPECT_EQ(view.ambient()->clock().elapsed, 0);
    EXPECT_FALSE(drawsNothing(view));

    // The night palette alone already hides it.
    EXPECT_TRUE(drawsNothing(view, night));
}

TEST(BackdropView, ambientMotionFollowsTheRule)
{
    Fixture f;
    f.defaults.setString("backdrop", "aurora");
    f.battery.set(BatterySource::Reading{50, false, false});
    BackdropView view(f.defaults, f.power, f.reselection);
    const Environment env;
    ASSERT_NE(view.ambient(), nullptr);
    EXPECT_EQ(view.nextRedraw(env), Redraw::NextFrame);
    // 67 ms is about 15 frames a second.
    EXPECT_EQ(view.frameInterval(), std::chrono::milliseconds(67));
    EXPECT_EQ(view.frameHold(QRectF(0, 0, 800, 600), 1, env), std::chrono::milliseconds(67))
        << "hosts hold its frames to its own rate";

    // Covered by a face: frozen, and the watcher stops.
    view.setVisible(false);
    EXPECT_FALSE(view.ambient()->isPlaying());
    // A frozen backdrop asks for no redraw at all, so that nothing wakes up for a still picture.
    EXPECT_EQ(view.nextRedraw(env), Redraw::Never);
    EXPECT_FALSE(f.state.watching);
    view.setVisible(true);
    EXPECT_TRUE(view.ambient()->isPlaying());

    f.battery.set(BatterySource::Reading{20, false, false});
    f.state.announcePowerSource();
    EXPECT_FALSE(view.ambient()->isPlaying());
    f.battery.set(BatterySource::Reading{20, true, true});
    f.state.announcePowerSource();
    EXPECT_TRUE(view.ambient()->isPlaying());

    view.setReduceMotion(true);
    EXPECT_FALSE(view.ambient()->isPlaying());
    // While frozen there is no frame rate to report, hence 0.
    EXPECT_EQ(view.frameInterval(), std::chrono::milliseconds(0));
}

TEST(BackdropView, reselectingTheSameFileReadsItAgain)
{
    Fixture f;
    QTemporaryDir dir;
    const QString path = whitePicture(dir);
    f.defaults.setString("backdrop", "photo");
    f.defaults.setString("backdropFile", path);
    BackdropView view(f.defaults, f.power, f.reselection);
    view.setGeometry({160, 90}, 1.0);
    // QPointer turns null when its object is deleted, which is how the end of the test sees that
    // the first child is gone.
    QPointer<FileBackdrop> first = view.file();
    ASSERT_TRUE(first);

    struct Case
    {
        const char *name;
        QVariant object;
        int revision;
    };
    // The rows share one view and the revision adds up, so their order matters: three ignored
    // posts keep it at 0, then two matching ones bring it to 1 and 2.
    const Case cases[] = {
        {"another path is ignored", QString(dir.filePath("other.png")), 0},
        {"no string is ignored", QVariant(), 0},
        {"a number is ignored", QVariant(7), 0},
        {"the same path reloads", path, 1},
        {"and again", path, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A post carries the chosen path and works only if it equals the current one. The setting
        // itself does not change when the same file is picked again, so it could not trigger a
        // reload.
        f.reselection.post(c.object);
        EXPECT_EQ(view.mediaRevision(), c.revision);
        ASSERT_NE(view.file(), nullptr);
        // The revision is part of the request, which makes the same path a different request. The
        // child is fetched again here because a reload replaces it.
        EXPECT_EQ(view.file()->request().revision, c.revision);
    }
    EXPECT_TRUE(first.isNull()) << "the old file backdrop was replaced";
}

TEST(BackdropView, picturesWaitForASizeAndFollowIt)
{
    Fixture f;
    QTemporaryDir dir;
    f.defaults.setString("backdrop", "photo");
    f.defaults.setString("backdropFile", whitePicture(dir));
    BackdropView view(f.defaults, f.power, f.reselection);
    // The pixel limit comes from the size, so loading before one is known would decode for a limit
    // of nothing.
    EXPECT_EQ(view.file(), nullptr);
    view.setGeometry({1920, 1080}, 2.0);
    ASSERT_NE(view.file(), nullptr);
    // 1920 * 2.0 is 3840; the smaller view below asks for 1280 * 1.5, which is 1920.
    EXPECT_EQ(view.file()->request().maxPixels, 3840);
    view.setGeometry({1280, 800}, 1.5);
    EXPECT_EQ(view.file()->request().maxPixels, 1920);
}
