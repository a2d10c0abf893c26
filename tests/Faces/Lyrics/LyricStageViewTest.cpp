#include "Faces/Lyrics/LyricStageView.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

const QDateTime Start = QDateTime::fromSecsSinceEpoch(1'800'000'000);

Lyrics song()
{
    Lyrics lyrics;
    lyrics.lines.append({10,
                         13,
                         {{"Hold ", 10, 10.6},
                          {"on ", 10.7, 11},
                          {"to ", 11.1, 11.3},
                          {"the ", 11.4, 11.6},
                          {"night ", 11.7, 13}},
                         true});
    lyrics.lines.append(
        {14, 16, {{"Under ", 14, 14.5}, {"the ", 14.6, 14.8}, {"stars ", 14.9, 16}}, true});
    return lyrics;
}

LyricStageView::Inputs playing(double elapsed, bool found = true)
{
    LyricStageView::Inputs inputs;
    inputs.info.title = QStringLiteral("Night Song");
    inputs.info.artist = QStringLiteral("The Singers");
    inputs.info.playing = true;
    inputs.info.duration = 200;
    inputs.info.elapsed = elapsed;
    inputs.info.elapsedAt = double(Start.toSecsSinceEpoch());
    if (found)
        inputs.lyrics = {LyricsModel::Kind::Found, song()};
    else
        inputs.lyrics = {LyricsModel::Kind::Missing, {}};
    return inputs;
}

QImage render(const LyricStageView &stage, const Environment &env, QSize size = {1440, 900})
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    stage.paint(painter, QRectF(QPointF(), QSizeF(size)), env);
    painter.end();
    if (qEnvironmentVariableIsSet("VELMARCH_SAVE_RENDERS"))
        image.save(QStringLiteral("/tmp/lyric-stage-%1-%2.png")
                       .arg(int(stage.look()))
                       .arg(stage.inputs().info.playing));
    return image;
}

// The brightest pixel's lightness in a band of rows.
int brightest(const QImage &image, int top, int bottom)
{
    int best = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = 0; x < image.width(); x += 2)
            best = std::max(best, QColor(image.pixel(x, y)).lightness());
    }
    return best;
}

class LyricStageViewTest : public ::testing::Test
{
protected:
    void SetUp() override { Fonts::registerAll(); }
    Environment env(double seconds = 0) const
    {
        Environment e;
        e.now = Start.addMSecs(qint64(seconds * 1000));
        return e;
    }
};

TEST_F(LyricStageViewTest, showsTheSungLineAndSleepsBetweenSpans)
{
    LyricStageView stage(FaceStyle::Captions);
    stage.setInputs(playing(11.5));
    const QImage frame = render(stage, env());
    // White words across the middle of the screen.
    EXPECT_GT(brightest(frame, 380, 560), 200);
    EXPECT_EQ(stage.accessibleText(env()), QString("Hold on to the night"));

    // Inside a span it draws every frame; far from any, it waits for the next.
    EXPECT_EQ(stage.nextRedraw(env()), Redraw::NextFrame);
    EXPECT_EQ(stage.frameHold({}, 1, env()), std::chrono::milliseconds(0));
    LyricStageView early(FaceStyle::Captions);
    early.setInputs(playing(0));
    EXPECT_EQ(early.nextRedraw(env()), Redraw::NextFrame);
    EXPECT_GT(early.frameHold({}, 1, env()), std::chrono::milliseconds(4000));
}

TEST_F(LyricStageViewTest, everyLookDrawsTheLineInTheMiddle)
{
    for (const FaceStyle look : {FaceStyle::Captions, FaceStyle::Spotlight, FaceStyle::Stardust}) {
        for (const bool still : {false, true}) {
            SCOPED_TRACE(int(look) * 10 + int(still));
            LyricStageView stage(look);
            stage.setReduceMotion(still);
            LyricStageView::Inputs inputs = playing(12.5);
            // Still and moving renders saved apart when asked.
            inputs.info.playing = !still;
            stage.setInputs(inputs);
            const QImage frame = render(stage, env());
            EXPECT_GT(brightest(frame, 300, 640), still ? 140 : 200);
        }
    }
}

TEST_F(LyricStageViewTest, withoutLyricsTheCoverCardCarriesTheNote)
{
    LyricStageView stage(FaceStyle::Spotlight);
    stage.setInputs(playing(11.5, false));
    const QImage frame = render(stage, env());
    EXPECT_GT(brightest(frame, 250, 560), 60);
    EXPECT_EQ(stage.accessibleText(env()), QString("Night Song, The Singers"));
    // Paused, nothing moves.
    LyricStageView::Inputs paused = playing(11.5);
    paused.info.playing = false;
    stage.setInputs(paused);
    render(stage, env());
    EXPECT_NE(stage.nextRedraw(env()), Redraw::NextFrame);
}

TEST_F(LyricStageViewTest, overrunningFramesSlowTheStageToThirty)
{
    using std::chrono::milliseconds;
    for (const FaceStyle look : {FaceStyle::Captions, FaceStyle::Spotlight, FaceStyle::Stardust}) {
        SCOPED_TRACE(int(look));
        LyricStageView stage(look);
        stage.setInputs(playing(11.5));
        const milliseconds own = stage.frameHold({}, 1, env());
        EXPECT_LT(own, milliseconds(33));
        for (int i = 0; i < 3; ++i)
            stage.framePainted(milliseconds(20));
        EXPECT_EQ(stage.frameHold({}, 1, env()), milliseconds(33));
        // Between spans it still sleeps until the next one.
        LyricStageView::Inputs early = playing(0);
        stage.setInputs(early);
        EXPECT_GT(stage.frameHold({}, 1, env()), milliseconds(4000));
        stage.setInputs(playing(11.5));
        for (int i = 0; i < 8; ++i)
            stage.framePainted(milliseconds(8));
        EXPECT_EQ(stage.frameHold({}, 1, env()), own);
    }
    // Another look starts from its own rate.
    LyricStageView stage(FaceStyle::Captions);
    stage.setInputs(playing(11.5));
    for (int i = 0; i < 3; ++i)
        stage.framePainted(milliseconds(20));
    stage.setLook(FaceStyle::Spotlight);
    EXPECT_EQ(stage.frameHold({}, 1, env()), milliseconds(0));
}

TEST_F(LyricStageViewTest, aCoverWithEqualBytesIsNotANewReading)
{
    LyricStageView stage(FaceStyle::Captions);
    LyricStageView::Inputs inputs = playing(11.5);
    const QByteArray cover(4 * 1024 * 1024, 'c');
    inputs.info.artwork = cover;
    EXPECT_TRUE(stage.setInputs(inputs));

    // The next reading brings the same picture in a buffer of its own: no
    // change, and the stage keeps the newer buffer, so later comparisons of
    // that reading are a pointer's.
    LyricStageView::Inputs again = inputs;
    again.info.artwork = QByteArray(cover.constData(), cover.size());
    EXPECT_FALSE(stage.setInputs(again));
    EXPECT_EQ(stage.inputs().info.artwork->constData(), again.info.artwork->constData());

    LyricStageView::Inputs changed = again;
    QByteArray other = cover;
    other[100] = 'd';
    changed.info.artwork = other;
    EXPECT_TRUE(stage.setInputs(changed));
    changed.info.artwork.reset();
    EXPECT_TRUE(stage.setInputs(changed));
}

} // namespace
