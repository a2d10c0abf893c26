/*
 * Checks the face that shows the playing song, from plain calculations such as layout, angles and
 * names to whole painted pictures. Song states go from a fake source through the model to a face,
 * which follows the model only while it is current. The partial repaint tests draw a whole frame,
 * ask which part a later moment changes, paint that part over the old picture and compare it with
 * a whole paint of the same moment. That order matters, because the answer depends on what the
 * face drew before.
 */
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Faces/NowPlaying/ArtBackdrop.h"

#include "Faces/Kit/Environment.h"
#include "Faces/NowPlaying/ArtImage.h"
#include "Faces/NowPlaying/RecordArt.h"
#include "Support/Fakes/FakeNowPlayingSource.h"
#include "Support/Render.h"
#include "Support/SpyDevice.h"

#include <QBuffer>
#include <QPainterPath>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

// Ten seconds after the time stamp in the song below, whose position there is 30 s, so a playing
// song is 40 s in at this moment.
const QDateTime Moment = QDateTime::fromSecsSinceEpoch(1'700'000'010);

NowPlayingInfo song(bool playing = true, std::optional<QByteArray> art = std::nullopt)
{
    // The values are filled in by place: 200 is the length, 30 the position and 1,700,000,000 the
    // time at which that position held. The position of a playing song is worked out from them, so
    // 40 s after the stamp it is 70 s of 200.
    return NowPlayingInfo{"A Song",
                          "An Artist",
                          "An Album",
                          playing,
                          "org.gnome.Rhythmbox3",
                          std::move(art),
                          200.0,
                          30.0,
                          1'700'000'000.0,
                          true};
}

Environment environment(bool current = true, bool controls = true)
{
    Environment env;
    env.isCurrentFace = current;
    env.controlsVisible = controls;
    env.now = Moment;
    return env;
}

// The model is built from the source, so the source has to be declared first; it then also
// outlives the model. Faces take the model's address and are declared after the fixture for the
// same reason.
struct Fixture
{
    FakeNowPlayingSource source;
    NowPlayingModel model{source};

    void show(NowPlayingFace &face, const NowPlayingState &state)
    {
        // Asking for the next redraw with the face current makes it follow the model, and only
        // then is there a receiver to report to. If there is none, the assertion leaves this
        // helper before the call, but the test that called it goes on.
        face.nextRedraw(environment());
        ASSERT_TRUE(source.report) << "the shown face does not follow the model";
        source.report(state);
    }
};

// Artwork with fine detail all over, so a turn changes every pixel it reaches.
QByteArray stripedArt()
{
    // Blocks two pixels wide and three high alternate between blue and yellow: at (0, 0) the sum
    // is 0 and gives blue, at (2, 0) it is 1 and gives yellow. PNG loses nothing, so the edges
    // stay hard.
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, (x / 2 + y / 3) % 2 ? qRgb(230, 200, 40) : qRgb(20, 40, 160));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
           && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

TEST(NowPlayingFaceTest, LaysOutWideAndTallSpaces)
{
    struct Case
    {
        QSizeF size;
        bool tall;
        qreal artSide;
        qreal basis;
        qreal columnWidth;
    };
    // In both cases the art side is 0.6 of the shorter side, 648 of 1080. The column is 0.38 of
    // the width when wide, 729.6 of 1920, and 0.78 when tall, 842.4 of 1080, where the basis is
    // 972 instead of the full 1080.
    const Case cases[] = {
        {{1920, 1080}, false, 648, 1080, 729.6},
        {{1080, 1920}, true, 648, 972, 842.4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size.width());
        const auto l = NowPlayingFace::layout(QRectF(QPointF(), c.size), 1.0, song());
        EXPECT_EQ(l.tall, c.tall);
        EXPECT_NEAR(l.artSide, c.artSide, 1e-6);
        EXPECT_NEAR(l.basis, c.basis, 1e-6);
        EXPECT_NEAR(l.columnWidth, c.columnWidth, 1e-6);
        EXPECT_TRUE(QRectF(QPointF(), c.size).contains(l.column));
        EXPECT_FALSE(l.art.intersects(l.column));
    }
}

TEST(NowPlayingFaceTest, PicksThePictureForStateAndLook)
{
    struct Case
    {
        NowPlayingState state;
        FaceStyle look;
        NowPlayingFace::Picture picture;
    };
    // The state comes before the look: only a playing song lets the look choose. Captions and
    // Stardust have no picture of their own here and get the cover.
    const Case cases[] = {
        {NowPlayingState{}, FaceStyle::Vinyl, NowPlayingFace::Picture::None},
        {NowPlayingState::nothing(), FaceStyle::Cover, NowPlayingFace::Picture::NothingPlaying},
        {NowPlayingState::denied("Spotify"), FaceStyle::Cover, NowPlayingFace::Picture::Denied},
        {NowPlayingState::playing(song()), FaceStyle::Cover, NowPlayingFace::Picture::Cover},
        {NowPlayingState::playing(song()), FaceStyle::Vinyl, NowPlayingFace::Picture::Vinyl},
        {NowPlayingState::playing(song()), FaceStyle::Disc, NowPlayingFace::Picture::Disc},
        {NowPlayingState::playing(song()), FaceStyle::Captions, NowPlayingFace::Picture::Cover},
        {NowPlayingState::playing(song()), FaceStyle::Stardust, NowPlayingFace::Picture::Cover},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(storedName(c.look)));
        EXPECT_EQ(NowPlayingFace::picture(c.state, c.look), c.picture);
    }
}

TEST(NowPlayingFaceTest, TonearmFollowsThePlayedShare)
{
    struct Case
    {
        const char *name;
        NowPlayingInfo info;
        double at;
        double angle;
    };
    // A paused song keeps its position however late it is asked, so 100 s of 200 still gives 14 +
    // 20 × 0.5 = 24 degrees 500 s after the stamp. While playing, the arm goes from 14 to 34
    // degrees with the played share; at 70 s that is 14 + 20 × 0.35 = 21. Without a length there
    // is no share, so the arm stands at 14 while playing and at its rest, -6, when paused.
    NowPlayingInfo atStart = song(false);
    atStart.elapsed = 0;
    NowPlayingInfo half = song(false);
    half.elapsed = 100;
    NowPlayingInfo untimed = song(true);
    untimed.duration.reset();
    NowPlayingInfo untimedPaused = untimed;
    untimedPaused.playing = false;
    const Case cases[] = {
        {"paused at the start rests", atStart, 1'700'000'000, -6},
        {"paused halfway", half, 1'700'000'500, 24},
        {"playing 70 s in", song(true), 1'700'000'040, 14 + 20 * 70.0 / 200},
        {"past the end stops at 34", song(true), 1'700'009'000, 34},
        {"unknown length playing", untimed, 1'700'000'040, 14},
        {"unknown length paused", untimedPaused, 1'700'000'040, -6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(NowPlayingFace::tonearmAngle(c.info, c.at), c.angle, 1e-9);
    }
}

TEST(NowPlayingFaceTest, RingsAndTurningAngles)
{
    EXPECT_EQ(RecordArt::grooveRadii().size(), 32);
    EXPECT_EQ(RecordArt::discRingRadii().size(), 51);
    // The angle depends on the time since this moment and the speed in degrees per second, taken
    // within a full turn: 2 s at 200 make 400, which is 40, and 4 s at 120 make 480, which is 120.
    // Drawing the same moment again therefore gives the same angle.
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_NEAR(NowPlayingFace::turningAngle(reference.addMSecs(500), 200), 100, 1e-9);
    EXPECT_NEAR(NowPlayingFace::turningAngle(reference.addSecs(2), 200), 40, 1e-9);
    EXPECT_NEAR(NowPlayingFace::turningAngle(reference.addSecs(4), 120), 120, 1e-9);
}

TEST(NowPlayingFaceTest, ArtworkDecodesOnceAndBrokenBytesGiveNothing)
{
    const QByteArray red = pngOf(Qt::red);
    // Copies of an image share a cache key until one is changed, while a fresh decode gets a new
    // key. Equal keys therefore prove that the kept picture was returned, also after the failed
    // requests in between.
    const auto first = ArtImage::decoded(red, 64);
    ASSERT_TRUE(first);
    EXPECT_EQ(ArtImage::decoded(red, 64)->cacheKey(), first->cacheKey());
    EXPECT_FALSE(ArtImage::decoded(QByteArray("not an image"), 64));
    EXPECT_FALSE(ArtImage::decoded(std::nullopt, 64));
    EXPECT_EQ(ArtImage::decoded(red, 64)->cacheKey(), first->cacheKey());
    // A header that claims a picture far too large to allocate.
    QByteArray huge = pngOf(Qt::blue, {2, 2});
    // A PNG holds its width and height as two four-byte numbers from byte 16 on. The replaced
    // eight bytes claim 65535 by 65535, about 17 GB at four bytes a pixel, so decoding has to give
    // up and return nothing.
    huge.replace(16, 8, QByteArray::fromHex("0000ffff0000ffff"));
    EXPECT_FALSE(ArtImage::decode(huge));
}

TEST(NowPlayingFaceTest, ArtworkIsDecodedAtTheSizeItIsShown)
{
    // A tall cover from a player that sends large pictures.
    const QByteArray cover = pngOf(Qt::green, {1800, 3000});
    struct Case
    {
        const char *name;
        int side;
        QSize expected;
    };
    // The side asked for is that of a square, so the shorter side of the picture is scaled to it:
    // 1800 by 3000 at 300 is divided by 6 and gives 300 by 500. A picture is not enlarged, and 0
    // asks for no scaling.
    const Case cases[] = {
        {"a square of 300 px, cropped from the middle", 300, {300, 500}},
        {"its own size past the picture", 5000, {1800, 3000}},
        {"any size", 0, {1800, 3000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QImage> image = ArtImage::decode(cover, c.side);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), c.expected);
        EXPECT_EQ(image->pixelColor(image->width() / 2, image->height() / 2), QColor(Qt::green));
    }

    // Kept once, at the largest side asked for, by steps.
    const std::optional<QImage> face = ArtImage::decoded(cover, 600);
    // A side of 600 is rounded up to 640 and 900 to 960, so sides that differ little share one
    // decode. The kept picture serves equal and smaller sides; a larger step decodes again.
    ASSERT_TRUE(face);
    EXPECT_EQ(face->width(), 640);
    EXPECT_EQ(ArtImage::decoded(cover, 100)->cacheKey(), face->cacheKey()) << "a smaller use";
    EXPECT_EQ(ArtImage::decoded(cover, 620)->cacheKey(), face->cacheKey()) << "within the step";
    EXPECT_EQ(ArtImage::decoded(cover, 900)->width(), 960);
    const QByteArray small = pngOf(Qt::green, {200, 200});
    const std::optional<QImage> whole = ArtImage::decoded(small, 600);
    ASSERT_TRUE(whole);
    EXPECT_EQ(ArtImage::decoded(small, 900)->cacheKey(), whole->cacheKey())
        << "a picture shown larger than it is is decoded once";
}

TEST(NowPlayingFaceTest, PaletteHoldsTheBrightestChannelAtHalf)
{
    struct Case
    {
        QColor color;
        RGB expected;
    };
    // A brightest channel above 0.5 is brought down to it: white and red are at 1 and come out at
    // half. In the third colour the highest is 80 / 255, about 0.31, so it stays as it is.
    const Case cases[] = {
        {Qt::white, {0.5, 0.5, 0.5}},
        {Qt::red, {0.5, 0, 0}},
        {QColor(40, 60, 80), {40 / 255.0, 60 / 255.0, 80 / 255.0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.color.name()));
        const auto colors = ArtPalette::colors(pngOf(c.color));
        ASSERT_TRUE(colors);
        for (const RGB &rgb : *colors) {
            EXPECT_NEAR(rgb.r, c.expected.r, 0.01);
            EXPECT_NEAR(rgb.g, c.expected.g, 0.01);
            EXPECT_NEAR(rgb.b, c.expected.b, 0.01);
        }
    }
    EXPECT_FALSE(ArtPalette::colors(QByteArray("broken")));
}

TEST(NowPlayingFaceTest, DrawsEachLookWithItsArtwork)
{
    struct Case
    {
        FaceStyle look;
        // Where the artwork shows, in shares of the art slot.
        QPointF probe;
    };
    const Case cases[] = {
        {FaceStyle::Cover, {0.5, 0.5}},
        {FaceStyle::Captions, {0.5, 0.5}},
        {FaceStyle::Vinyl, {0.5 + 0.1 / 1.1, 0.5}},
        {FaceStyle::Disc, {0.5, 0.8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(storedName(c.look)));
        Fixture f;
        NowPlayingFace face(&f.model, c.look);
        f.show(face, NowPlayingState::playing(song(true, pngOf(QColor(220, 30, 30)))));
        const QSize size(960, 540);
        const QImage image = render(size, face, environment(false));
        // The look is passed on so that the slot is the one the face has just drawn in. A
        // tolerance of 70 around (220, 30, 30) accepts red from 150 and green and blue up to 100.
        const auto l = NowPlayingFace::layout(QRectF(QPointF(), QSizeF(size)), 1.0, song(), c.look);
        const QPointF at(l.art.left() + c.probe.x() * l.art.width(),
                         l.art.top() + c.probe.y() * l.art.height());
        EXPECT_TRUE(near(image.pixelColor(at.toPoint()), QColor(220, 30, 30), 70))
            << qPrintable(image.pixelColor(at.toPoint()).name());
        // Title and transport are drawn in white by day.
        EXPECT_TRUE(containsColor(image.copy(l.column.toRect()), Qt::white, 10));
    }
}

TEST(NowPlayingFaceTest, MessagesForNothingAndNoneWhileLoading)
{
    Fixture f;
    NowPlayingFace face(&f.model, FaceStyle::Cover);
    const Environment env = environment();
    // Before the first report there is neither picture nor message, just the background; a report
    // that nothing plays has to put a message on it.
    EXPECT_TRUE(
        inkBounds(render(QSize(400, 300), face, env), env.theme.background.toColor()).isEmpty());
    f.source.report(NowPlayingState::nothing());
    EXPECT_FALSE(
        inkBounds(render(QSize(400, 300), face, env), env.theme.background.toColor()).isEmpty());
}

TEST(NowPlayingFaceTest, FollowsOnlyWhileCurrentAndRedrawsOnlyWhilePlaying)
{
    Fixture f;
    NowPlayingFace vinyl(&f.model, FaceStyle::Vinyl);
    f.show(vinyl, NowPlayingState::playing(song(true)));
    EXPECT_EQ(f.model.followers(), 1);
    EXPECT_EQ(vinyl.nextRedraw(environment()), Redraw::NextFrame);
    EXPECT_EQ(vinyl.frameHold({}, 1, environment()), std::chrono::milliseconds(1000 / 30));
    // The cover is asked only for its hold and not for its next redraw, so it does not start
    // following. The count of 0 at the end relies on that.
    NowPlayingFace cover(&f.model, FaceStyle::Cover);
    EXPECT_EQ(cover.frameHold({}, 1, environment()),
              std::chrono::milliseconds(1000 / ArtBackdrop::StillFramesPerSecond));

    f.source.report(NowPlayingState::playing(song(false)));
    // Pausing swings the arm and shrinks the record, then all holds still.
    EXPECT_EQ(vinyl.nextRedraw(environment()), Redraw::NextFrame);
    // The request above started the pause's motion. Two seconds on it has ended and a paused song
    // moves nothing else, so no further frame is asked for.
    Environment later = environment();
    later.now = Moment.addSecs(2);
    EXPECT_EQ(vinyl.nextRedraw(later), Redraw::Never);
    f.source.report(NowPlayingState::playing(song(true)));
    // Once the face is no longer current, this one call both answers that no redraw is due, though
    // the song plays, and stops following the model.
    EXPECT_EQ(vinyl.nextRedraw(environment(false)), Redraw::Never);
    EXPECT_EQ(f.model.followers(), 0) << "a face off screen still follows";
}

TEST(NowPlayingFaceTest, TransportButtonsSendOnlyWhileShown)
{
    Fixture f;
    NowPlayingFace face(&f.model, FaceStyle::Cover);
    f.show(face, NowPlayingState::playing(song(true)));
    const QRectF bounds(0, 0, 1920, 1080);
    const auto l = NowPlayingFace::layout(bounds, 1.0, song());
    EXPECT_FALSE(face.tap(l.buttons[1].center(), bounds, environment(true, false)));
    EXPECT_FALSE(face.tap(l.art.center(), bounds, environment()));
    EXPECT_TRUE(face.tap(l.buttons[0].center(), bounds, environment()));
    EXPECT_TRUE(face.tap(l.buttons[1].center(), bounds, environment()));
    EXPECT_TRUE(face.tap(l.buttons[2].center(), bounds, environment()));
    // The list holds exactly the three accepted taps in order, which also shows that the tap with
    // hidden controls and the one on the artwork sent nothing.
    EXPECT_EQ(f.source.sent,
              (std::vector{NowPlayingCommand::Previous,
                           NowPlayingCommand::TogglePlayPause,
                           NowPlayingCommand::Next}));
}

TEST(NowPlayingFaceTest, NamesAndStatus)
{
    struct Case
    {
        const char *id;
        const char *name;
    };
    // An id with dots gives its last part, and the first letter is made a capital:
    // org.gnome.Rhythmbox3 becomes Rhythmbox3 and vlc becomes Vlc. An empty id gives the general
    // name Music.
    const Case cases[] = {{"spotify", "Spotify"},
                          {"", "Music"},
                          {"org.gnome.Rhythmbox3", "Rhythmbox3"},
                          {"vlc", "Vlc"}};
    for (const Case &c : cases)
        EXPECT_EQ(NowPlayingFace::appName(c.id), QString::fromUtf8(c.name));
    EXPECT_EQ(NowPlayingFace::statusText(song(false)), "Paused · Rhythmbox3");
    NowPlayingInfo named = song(true);
    named.appName = "Rhythmbox";
    EXPECT_EQ(NowPlayingFace::statusText(named), "Now Playing · Rhythmbox");
}

TEST(NowPlayingFaceTest, PausingSpringsTheArtAndSwingsTheArm)
{
    struct Case
    {
        qint64 ms; // after the pause is first drawn
        qreal scale;
        qreal arm;
    };
    // Paused at the very start: the arm swings from 14° to its rest at -6°.
    NowPlayingInfo playing = song(true);
    // With position 0 stamped at Moment the played share is 0 there, so the arm starts at 14
    // degrees, and once paused it belongs at rest.
    playing.elapsed = 0;
    playing.elapsedAt = Moment.toSecsSinceEpoch();
    NowPlayingInfo paused = playing;
    paused.playing = false;
    // A scale of -1 asks for a range only: while the spring runs the scale has to lie between 0.85
    // and 1, and may dip below its end of 0.9. The arm covers 20 degrees and is halfway, at 4,
    // after 400 ms.
    const Case cases[] = {
        {0, 1.0, 14},
        {400, -1, 4},
        {800, -1, -6},
        {2000, 0.9, -6},
    };
    Fixture f;
    NowPlayingFace face(&f.model, FaceStyle::Vinyl);
    f.show(face, NowPlayingState::playing(playing));
    EXPECT_EQ(face.nextRedraw(environment()), Redraw::NextFrame);
    EXPECT_EQ(face.artScale(Moment), 1.0);
    EXPECT_NEAR(face.armAngle(playing, Moment), 14, 1e-9);
    f.source.report(NowPlayingState::playing(paused));
    // This call sees the pause and starts the motion at Moment. The times in the cases count from
    // here, not from the report.
    face.nextRedraw(environment());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ms);
        const QDateTime at = Moment.addMSecs(c.ms);
        if (c.scale > 0)
            EXPECT_NEAR(face.artScale(at), c.scale, 1e-3);
        else
            EXPECT_TRUE(face.artScale(at) < 1.0 && face.artScale(at) > 0.85);
        EXPECT_NEAR(face.armAngle(paused, at), c.arm, 0.05);
    }

    // With reduced motion the change is at once.
    NowPlayingFace still(&f.model, FaceStyle::Vinyl);
    still.setReduceMotion(true);
    // The face has to see the song playing first, or the pause would be its first state and not a
    // change.
    f.source.report(NowPlayingState::playing(playing));
    still.nextRedraw(environment());
    f.source.report(NowPlayingState::playing(paused));
    EXPECT_EQ(still.nextRedraw(environment()), Redraw::Never);
    EXPECT_EQ(still.artScale(Moment), 0.9);
    EXPECT_EQ(still.armAngle(paused, Moment), -6);
}

TEST(NowPlayingFaceTest, ReportsItsInkOverThePlayingPicture)
{
    Fixture f;
    NowPlayingFace face(&f.model, FaceStyle::Cover);
    f.show(face, NowPlayingState::nothing());
    Environment env = environment();
    EXPECT_FALSE(face.ink(env));
    f.source.report(NowPlayingState::playing(song()));
    EXPECT_EQ(face.ink(env), QColor(Qt::white));
    env.theme = Theme::night();
    EXPECT_EQ(face.ink(env), env.theme.primary.toColor());
}

TEST(NowPlayingFaceTest, NewArtworkBlendsIntoTheBackdrop)
{
    ArtBackdrop backdrop;
    QImage target(160, 90, QImage::Format_RGB32);
    // The argument before the theme stays at 0, so only the last one, the blend's clock, changes
    // between calls. Each painter ends with its call, before the picture is copied.
    const auto draw = [&](const QByteArray &art, double now) {
        QPainter painter(&target);
        backdrop.paint(painter, QRectF(0, 0, 160, 90), art, 0, Theme::dark(), now);
    };
    draw(pngOf(QColor(220, 30, 30)), 100);
    EXPECT_FALSE(backdrop.isBlending(100));
    const QImage red = target.copy();
    draw(pngOf(QColor(30, 30, 220)), 200);
    EXPECT_TRUE(backdrop.isBlending(200.5));
    EXPECT_EQ(target, red) << "the new colours start from the old picture";
    draw(pngOf(QColor(30, 30, 220)), 200.75);
    const QImage halfway = target.copy();
    draw(pngOf(QColor(30, 30, 220)), 202);
    EXPECT_FALSE(backdrop.isBlending(202));
    const QColor a = red.pixelColor(80, 45), b = halfway.pixelColor(80, 45),
                 c = target.pixelColor(80, 45);
    // The new artwork has more blue than the old, so partway through the blend the pixel has to
    // lie strictly between the first and the last picture.
    EXPECT_GT(b.blue(), a.blue());
    EXPECT_LT(b.blue(), c.blue());

    ArtBackdrop still;
    still.setReduceMotion(true);
    QPainter painter(&target);
    still.paint(painter, QRectF(0, 0, 160, 90), pngOf(Qt::red), 0, Theme::dark(), 1);
    still.paint(painter, QRectF(0, 0, 160, 90), pngOf(Qt::blue), 0, Theme::dark(), 2);
    EXPECT_FALSE(still.isBlending(2));
}

TEST(NowPlayingFaceTest, BackdropScaledIntoTheImageMatchesItsKeptFrame)
{
    // A window's image takes the backdrop scaled straight in, within the
    // clip; other devices get the kept scaled frame. Both show the same.
    const QSize size(320, 180);
    const QRectF bounds{QPointF(), QSizeF(size)};
    const QByteArray art = pngOf(QColor(40, 160, 220));
    const double t = 123.4;
    ArtBackdrop direct;
    QImage whole(size, QImage::Format_RGB32);
    {
        QPainter painter(&whole);
        direct.paint(painter, bounds, art, t, Theme::dark());
    }
    ArtBackdrop kept;
    QPixmap pixmap(size);
    {
        QPainter painter(&pixmap);
        kept.paint(painter, bounds, art, t, Theme::dark());
    }
    EXPECT_EQ(pixmap.toImage().convertToFormat(QImage::Format_RGB32), whole);

    // The clip spans x 50 to 150 and y 40 to 100, since the right and bottom edges of a QRect are
    // inclusive. The pixels tested afterwards, (49, 39) and (151, 101), are the nearest ones
    // diagonally outside.
    const QRect clip(50, 40, 101, 61);
    QImage part(size, QImage::Format_RGB32);
    part.fill(Qt::magenta);
    {
        QPainter painter(&part);
        painter.setClipRect(clip);
        direct.paint(painter, bounds, art, t, Theme::dark());
    }
    EXPECT_EQ(part.copy(clip), whole.copy(clip));
    EXPECT_EQ(part.pixelColor(clip.topLeft() - QPoint(1, 1)), QColor(Qt::magenta))
        << "nothing outside the clip is touched";
    EXPECT_EQ(part.pixelColor(clip.bottomRight() + QPoint(1, 1)), QColor(Qt::magenta));
}

TEST(NowPlayingFaceTest, FramesBetweenBackdropFramesRepaintOnlyTheTurningSquare)
{
    struct Case
    {
        const char *name;
        FaceStyle look;
        QSize size;
        double share; // at most this much of the bounds repaints
        bool night = false;
    };
    // Of a record only the label turns. At night the backdrop is laid
    // faintly over what is below instead of scaled straight in.
    const Case cases[] = {
        {"a record, wide", FaceStyle::Vinyl, {480, 270}, 0.05},
        {"a disc, wide", FaceStyle::Disc, {480, 270}, 0.3},
        {"a disc, tall", FaceStyle::Disc, {270, 480}, 0.3},
        {"a disc, full screen", FaceStyle::Disc, {1920, 1080}, 0.3},
        {"a record at night", FaceStyle::Vinyl, {480, 270}, 0.05, true},
        {"a disc at night", FaceStyle::Disc, {480, 270}, 0.3, true},
        {"a disc at night, full screen", FaceStyle::Disc, {1920, 1080}, 0.3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        NowPlayingFace face(&f.model, c.look);
        f.show(face, NowPlayingState::playing(song(true, stripedArt())));
        const QRectF bounds{QPointF(), QSizeF(c.size)};
        const auto at = [&c](qint64 ms) {
            Environment env = environment();
            env.now = Moment.addMSecs(ms);
            if (c.night)
                env.theme = Theme::night();
            return env;
        };
        // Past the artwork's blend, inside one backdrop frame of a turning
        // picture, then in the next.
        render(c.size, face, at(0));
        // The night backdrop steps at its own rate, so the length of one step is worked out per
        // case. The two moments 140 ms apart have to fall within one step, while the last lies a
        // full step after the first.
        const qint64 backdropFrame = 1000
                                     / (c.night ? ArtBackdrop::NightTurningFramesPerSecond
                                                : ArtBackdrop::TurningFramesPerSecond);
        const Environment first = at(3'005), next = at(3'145), later = at(3'005 + backdropFrame);
        EXPECT_EQ(face.frameDirtyRect(bounds, first), bounds) << "nothing whole drawn yet";
        const QImage shown = render(c.size, face, first);

        const QRectF dirty = face.frameDirtyRect(bounds, next);
        ASSERT_NE(dirty, bounds);
        // The share is one of area: at 480 by 270 the 0.05 of a record allows 6,480 of 129,600
        // pixels and the 0.3 of a disc 38,880.
        EXPECT_LT(dirty.width() * dirty.height(), c.share * bounds.width() * bounds.height());
        // Of a disc only the round part that turns: not the square's
        // corners, nor its middle.
        const QRegion region = face.frameDirtyRegion(bounds, next);
        EXPECT_TRUE((region - dirty.toAlignedRect()).isEmpty());
        // The rectangles of a region do not overlap, so their areas add up to its own. A full
        // circle covers about 0.785 of its square; the limit of 0.85 leaves room for the steps at
        // its edge.
        qint64 area = 0;
        for (const QRect &rect : region)
            area += qint64(rect.width()) * rect.height();
        if (c.look == FaceStyle::Disc) {
            EXPECT_LT(area, 0.85 * dirty.width() * dirty.height());
        }
        // The owl's corner is copied between frames, as the host does to lay
        // the owl's own frames over it: a paint of a picture of the corner
        // alone, which shows what the screen shows there.
        const QRect corner(QPoint(c.size.width() * 7 / 8, c.size.height() * 7 / 8), c.size / 8);
        QImage cornerCopy(corner.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&cornerCopy);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // The shift lets the face paint in full-size coordinates while the corner lands at (0,
            // 0). Nothing is kept for this picture, so unlike the partial paint below it needs the
            // real background filled in first.
            painter.translate(-corner.topLeft());
            EXPECT_TRUE(face.keptRegion(painter, bounds, next).isEmpty())
                << "the corner's picture holds nothing kept";
            painter.fillRect(bounds, next.theme.background.toColor());
            face.paint(painter, bounds, next);
        }
        // The partial paint starts from a copy of the earlier frame, so pixels outside the region
        // keep their old value and show up as a difference if the region was too small.
        QImage part = shown.copy();
        {
            QPainter painter(&part);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setClipRegion(region);
            EXPECT_TRUE((region - face.keptRegion(painter, bounds, next)).isEmpty())
                << "the host is told the frame lays back all it repaints";
            // The host fills what it repaints first. The turning picture lays
            // back what lay under it in the whole paint, the faint night
            // backdrop over the host's background included, so whatever the
            // host fills there is covered.
            painter.fillRect(bounds, QColor(Qt::magenta));
            face.paint(painter, bounds, next);
        }
        // The whole paint comes after the partial one, because it replaces what the face keeps
        // between frames. It also has to differ from the first picture, or the match with the part
        // would prove nothing.
        const QImage whole = render(c.size, face, next);
        EXPECT_EQ(changedPixels(cornerCopy, whole.copy(corner)), QRect())
            << "the corner's copy differs from the screen";
        EXPECT_FALSE(changedPixels(shown, whole).isEmpty()) << "the record turns";
        EXPECT_EQ(changedPixels(part, whole), QRect())
            << "a frame's part differs from the whole at " << rectText(changedPixels(part, whole));

        if (c.night) {
            const Environment third = at(3'005 + 1000 / ArtBackdrop::TurningFramesPerSecond);
            EXPECT_NE(face.frameDirtyRect(bounds, third), bounds)
                << "the faint night backdrop steps once a second";
        }
        EXPECT_EQ(face.frameDirtyRect(bounds, later), bounds) << "the backdrop's next frame";
        // A new theme or size makes what was kept useless, so the answer is the whole bounds, as
        // it is for the backdrop's next step. For the narrower size that means the new bounds, not
        // those drawn before.
        Environment other = next;
        other.theme = c.night ? Theme::dark() : Theme::night();
        EXPECT_EQ(face.frameDirtyRect(bounds, other), bounds) << "a new palette";
        EXPECT_EQ(face.frameDirtyRect(bounds.adjusted(0, 0, -10, 0), next),
                  bounds.adjusted(0, 0, -10, 0))
            << "a new size";
    }
}

TEST(NowPlayingFaceTest, APartFrameDrawsTheColumnOnlyWhenItReachesIt)
{
    Fixture f;
    NowPlayingFace face(&f.model, FaceStyle::Disc);
    f.show(face, NowPlayingState::playing(song(true, stripedArt())));
    const QSize size(1920, 1080);
    const QRectF bounds{QPointF(), QSizeF(size)};
    const auto at = [](qint64 ms) {
        Environment env = environment();
        env.now = Moment.addMSecs(ms);
        return env;
    };
    // Past the artwork's blend, two frames of the turning disc.
    render(size, face, at(0));
    const Environment first = at(3'005), next = at(3'145);
    const QRectF column = NowPlayingFace::layout(bounds, 1.0, song()).column;
    render(size, face, first);
    const QRegion rings = face.frameDirtyRegion(bounds, next);
    // The rings alone have to miss the column; otherwise a drawn column would say nothing about
    // the extra rectangle.
    ASSERT_FALSE(rings.intersects(column.toAlignedRect()));

    struct Case
    {
        const char *name;
        QRect beside;     // repainted with the rings
        bool drawsColumn; // anything lands inside the column
    };
    // The owl's corner lies below the column: together with the rings its
    // bounding rectangle spans the column.
    const Case cases[] = {
        {"the rings and a far corner", QRect(1650, 900, 260, 170), false},
        {"the rings and the progress bar", column.toAlignedRect().adjusted(0, 300, 0, 0), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.beside.intersects(column.toAlignedRect()), c.drawsColumn);
        const QRegion region = rings + c.beside;
        const QImage shown = render(size, face, first);

        SpyDevice spy(size);
        {
            QPainter painter(&spy);
            painter.setClipRegion(region);
            face.paint(painter, bounds, next);
        }
        // The spy collects the rectangles of what is painted. Only one that lies wholly within the
        // column, with 4 pixels of slack, counts as column content; a larger one, such as a full
        // backdrop, does not.
        const bool columnDrawn = std::any_of(spy.drawn.begin(),
                                             spy.drawn.end(),
                                             [&](const QRectF &r) {
                                                 return column.adjusted(-4, -4, 4, 4).contains(r);
                                             });
        EXPECT_EQ(columnDrawn, c.drawsColumn);

        // Painting into the spy was already a paint of the next moment. The face is taken back to
        // the first moment, so that the part is painted from the same start as the picture it is
        // laid over.
        render(size, face, first);
        QImage part = shown.copy();
        {
            QPainter painter(&part);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setClipRegion(region);
            painter.fillRect(bounds, Qt::magenta);
            face.paint(painter, bounds, next);
        }
        const QImage whole = render(size, face, next);
        EXPECT_EQ(changedPixels(part, whole), QRect())
            << "a part frame differs from the whole at " << rectText(changedPixels(part, whole));
    }
}

TEST(NowPlayingFaceTest, CoverAndPausedFramesRepaintWhole)
{
    Fixture f;
    NowPlayingFace cover(&f.model, FaceStyle::Cover);
    f.show(cover, NowPlayingState::playing(song(true, pngOf(Qt::red))));
    const QSize size(480, 270);
    const QRectF bounds{QPointF(), QSizeF(size)};
    Environment env = environment();
    render(size, cover, env);
    env.now = Moment.addMSecs(3'005);
    render(size, cover, env);
    // Even for the moment just drawn the rectangle is the whole bounds. The smaller parts of a
    // cover's frame come from frameDirtyRegion, which the next test uses.
    EXPECT_EQ(cover.frameDirtyRect(bounds, env), bounds);

    NowPlayingFace disc(&f.model, FaceStyle::Disc);
    f.source.report(NowPlayingState::playing(song(false, pngOf(Qt::red))));
    render(size, disc, env);
    EXPECT_EQ(disc.frameDirtyRect(bounds, env), bounds) << "paused, nothing turns";
}

TEST(NowPlayingFaceTest, CoverFramesRepaintOnlyWhatTheBackdropStepChanges)
{
    // Artwork with colour and detail everywhere, as album art has.
    QImage photo(96, 96, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        // Red grows with x, green with y, and blue follows the bits in which the two differ: at
        // most 127, doubled to 254, so the mask cuts nothing off.
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgb(x * 255 / 96, y * 255 / 96, (x ^ y) * 2 & 0xff));
    }
    QByteArray art;
    QBuffer buffer(&art);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");

    for (const bool night : {false, true}) {
        SCOPED_TRACE(night ? "at night" : "by day");
        Fixture f;
        NowPlayingFace face(&f.model, FaceStyle::Cover);
        f.show(face, NowPlayingState::playing(song(true, art)));
        const QSize size(960, 540);
        const QRectF bounds{QPointF(), QSizeF(size)};
        const auto at = [night](qint64 ms) {
            Environment env = environment();
            env.now = Moment.addMSecs(ms);
            if (night)
                env.theme = Theme::night();
            return env;
        };
        const qint64 step = 1000 / ArtBackdrop::StillFramesPerSecond;
        // By day a gap in the painting would show as magenta. At night the fill is part of the
        // result, so it has to be the true background or the parts could not match a whole paint.
        const QColor below = night ? at(0).theme.background.toColor() : QColor(Qt::magenta);
        const QRectF cover = NowPlayingFace::layout(bounds, 1.0, song()).art;
        // Clear of its rounded corners, where what lies behind shows.
        const qreal rim = 0.08 * cover.width();
        const QRect inside = cover.adjusted(rim, rim, -rim, -rim).toRect();
        // The owl's corner: the display paints what lies under it into a
        // copy of its own.
        const QRect corner(size.width() - 140, size.height() - 140, 140, 140);
        // Paints `region` of `shown` at a moment as the display does.
        const auto paintPart = [&](QImage shown, const QRegion &region, const Environment &env) {
            const auto paint = [&](QPainter &painter) {
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setRenderHint(QPainter::TextAntialiasing);
                // The faint night backdrop lies over the host's fill, the
                // day one covers it.
                painter.fillRect(bounds, below);
                face.paint(painter, bounds, env);
            };
            if (region.isEmpty())
                return shown;
            QPainter painter(&shown);
            // The corner is left out here and filled from its own copy. That copy's painter is
            // ended before the copy is drawn, and clipping is switched off because the clip still
            // excludes the corner.
            painter.setClipRegion(region - corner);
            paint(painter);
            if (region.intersects(corner)) {
                QImage under(corner.size(), QImage::Format_ARGB32_Premultiplied);
                QPainter copy(&under);
                copy.translate(-corner.topLeft());
                paint(copy);
                copy.end();
                painter.setClipping(false);
                painter.drawImage(corner.topLeft(), under);
            }
            return shown;
        };
        // Past the artwork's blend, then frame after frame over two seconds,
        // so the times turn too.
        render(size, face, at(0));
        QImage shown = render(size, face, at(3'005));
        // Two sums over the frames: the pixels sent, which have to stay under half of 15 × 960 ×
        // 540, that is 3,888,000, and the frames that change nothing, which may not be all of
        // them.
        qint64 area = 0;
        int still = 0;
        constexpr int Frames = 15;
        for (int frame = 1; frame <= Frames; ++frame) {
            SCOPED_TRACE(frame);
            const Environment next = at(3'005 + frame * step);
            const QRegion region = face.frameDirtyRegion(bounds, next);
            EXPECT_FALSE(region.intersects(inside)) << "the still cover is sent again";
            for (const QRect &rect : region)
                area += qint64(rect.width()) * rect.height();
            still += region.isEmpty();
            const QImage part = paintPart(shown, region, next);
            // What was left standing is what a whole paint shows.
            const QImage whole = render(size, face, next);
            EXPECT_EQ(changedPixels(part, whole), QRect())
                << "a cover frame differs from the whole at "
                << rectText(changedPixels(part, whole));
            // The whole paint becomes the screen for the next round, so a difference in one frame
            // is not carried into the following ones.
            shown = whole;
        }
        EXPECT_LT(area, 0.5 * Frames * size.width() * size.height())
            << "most of the screen is sent";
        EXPECT_LT(still, Frames) << "the backdrop never moves";

        // The owl's own frames a step later than the frame asked for keep
        // the step the rest of the screen shows, so no seam shows, whether
        // painted in place or into the copy under the owl; the next frame
        // then starts from there.
        face.frameDirtyRegion(bounds, at(3'005 + (Frames + 1) * step));
        // No region has been asked for this moment yet, and a paint of it has to keep the shown
        // step. Whether painted into the clip or into a copy, the corner must equal the picture
        // from the last round.
        const Environment later = at(3'005 + (Frames + 2) * step);
        QImage owl = shown.copy();
        {
            QPainter painter(&owl);
            painter.setClipRect(corner);
            painter.fillRect(bounds, below);
            face.paint(painter, bounds, later);
        }
        EXPECT_EQ(changedPixels(owl, shown), QRect()) << "the corner shows another step";
        QImage under(corner.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter copy(&under);
            copy.translate(-corner.topLeft());
            copy.fillRect(bounds, below);
            face.paint(copy, bounds, later);
        }
        EXPECT_EQ(changedPixels(under, shown.copy(corner)), QRect())
            << "the copy under the owl shows another step";
        // Asking for the region of this moment first lets the paint take the new step. The
        // argument is evaluated before the helper paints, so that order holds.
        const QImage part = paintPart(shown, face.frameDirtyRegion(bounds, later), later);
        EXPECT_EQ(changedPixels(part, render(size, face, later)), QRect());
    }
}

TEST(NowPlayingFaceTest, SaysItIsOpaqueOnlyWhereNothingBelowShowsThrough)
{
    struct Case
    {
        const char *name;
        NowPlayingState state;
        FaceStyle look;
        bool night;
        bool opaque;
    };
    const Case cases[] = {
        {"a cover by day",
         NowPlayingState::playing(song(true, pngOf(QColor(200, 80, 40)))),
         FaceStyle::Cover,
         false,
         true},
        {"a disc by day",
         NowPlayingState::playing(song(true, pngOf(QColor(40, 80, 200)))),
         FaceStyle::Disc,
         false,
         true},
        {"a record by day",
         NowPlayingState::playing(song(true, pngOf(QColor(40, 200, 80)))),
         FaceStyle::Vinyl,
         false,
         true},
        {"a record at night", NowPlayingState::playing(song()), FaceStyle::Vinyl, true, false},
        {"nothing playing", NowPlayingState::nothing(), FaceStyle::Cover, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        NowPlayingFace face(&f.model, c.look);
        f.show(face, c.state);
        Environment env = environment();
        if (c.night)
            env.theme = Theme::night();
        EXPECT_EQ(face.isOpaque(env), c.opaque);
        if (!c.opaque)
            continue;
        // Only a claim of opacity is put to this test. The same moment is painted over two
        // different fills, and a pixel that let some of the fill through would differ between
        // them.
        const auto over = [&](QColor below) {
            QImage image(QSize(480, 270), QImage::Format_ARGB32_Premultiplied);
            image.fill(below);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            face.paint(painter, QRectF(image.rect()), env);
            return image;
        };
        EXPECT_EQ(changedPixels(over(Qt::magenta), over(Qt::black)), QRect())
            << "what lies below shows through";
    }
}

TEST(NowPlayingFaceTest, TheTimesKeptBetweenFramesFollowEverySecond)
{
    // Within the second, the next second, a minute on.
    const QSize size(960, 540);
    // The song is 40 s in at Moment. After 400 ms the shown second is the same, after 1,000 ms it
    // is 41, and after 60,000 ms the position is 100 s, which also changes the minute.
    for (const qint64 laterMs : {400, 1'000, 60'000}) {
        SCOPED_TRACE(laterMs);
        Fixture f;
        NowPlayingFace kept(&f.model, FaceStyle::Cover);
        f.show(kept, NowPlayingState::playing(song(true, stripedArt())));
        Environment later = environment(false);
        later.now = Moment.addMSecs(laterMs);
        render(size, kept, environment(false));
        const QImage shown = render(size, kept, later);

        // The second face has no earlier frame, so it can only show times worked out for this
        // moment. Its artwork is its first and starts no blend, which would otherwise set the
        // pictures apart.
        Fixture g;
        NowPlayingFace fresh(&g.model, FaceStyle::Cover);
        g.show(fresh, NowPlayingState::playing(song(true, stripedArt())));
        EXPECT_EQ(shown, render(size, fresh, later)) << "the kept times show the moment drawn";
    }
}
