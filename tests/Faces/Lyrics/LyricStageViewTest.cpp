#include "Faces/Lyrics/LyricStageView.h"

#include "Core/WorkPool.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Lyrics/LyricFrame.h"
#include "Faces/Lyrics/StageCache.h"
#include "Support/Render.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <memory>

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

TEST_F(LyricStageViewTest, theLastStageToCloseDropsTheKeptWordCopies)
{
    // GIVEN two stages that drew a standing word several frames running
    auto first = std::make_unique<LyricStageView>(FaceStyle::Captions);
    auto second = std::make_unique<LyricStageView>(FaceStyle::Spotlight);
    for (LyricStageView *stage : {first.get(), second.get()}) {
        stage->setInputs(playing(12.6));
        for (int frame = 0; frame < 4; ++frame)
            render(*stage, env(frame / 60.0));
    }
    ASSERT_GT(LyricDrawing::wordCopyCount(), 0);
    // WHEN one closes THEN the other still draws from the copies
    first.reset();
    EXPECT_GT(LyricDrawing::wordCopyCount(), 0);
    // WHEN the last closes THEN nothing is kept for them
    second.reset();
    EXPECT_EQ(LyricDrawing::wordCopyCount(), 0);
    EXPECT_EQ(LyricDrawing::wordCopyBytes(), 0);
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

// While playing, the backdrop, clock and glows are laid from a kept picture;
// a painter that cannot be written into draws them itself. Both show the
// same stage.
TEST_F(LyricStageViewTest, theKeptUnderlayShowsWhatThePainterDraws)
{
    const LyricDrawing::WordFills outlines(LyricDrawing::WordFills::Outlines);
    const QSize size(960, 540);
    for (const FaceStyle look : {FaceStyle::Captions, FaceStyle::Spotlight, FaceStyle::Stardust}) {
        SCOPED_TRACE(int(look));
        LyricStageView kept(look);
        LyricStageView drawn(look);
        kept.setInputs(playing(0));
        drawn.setInputs(playing(0));
        Environment at = env(11.2);
        at.isCurrentFace = true;
        QImage viaUnderlay(size, QImage::Format_RGB32);
        QImage viaPainter(size, QImage::Format_RGB888);
        // The backdrop is painted off the main thread first.
        for (int i = 0; i < 2; ++i) {
            {
                QPainter painter(&viaUnderlay);
                kept.paint(painter, QRectF(QPointF(), QSizeF(size)), at);
            }
            {
                QPainter painter(&viaPainter);
                drawn.paint(painter, QRectF(QPointF(), QSizeF(size)), at);
            }
            WorkPool::shared().waitForDone();
        }
        EXPECT_LE(largestDifference(viaUnderlay, viaPainter.convertToFormat(QImage::Format_RGB32)),
                  6);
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

TEST_F(LyricStageViewTest, wordsGetOnlyPictogramsThereAreToDraw)
{
    Lyrics lyrics;
    lyrics.lines.append({1, 4, {{"We ", 1, 1.5}, {"walk ", 1.6, 2.5}, {"lights", 2.6, 4}}, true});
    const std::shared_ptr<const LyricStage::Score> score = StageCache::score(
        {LyricsModel::Kind::Found, lyrics});
    ASSERT_TRUE(score);
    ASSERT_EQ(score->words.size(), 3);
    EXPECT_EQ(score->words.at(0).symbol, std::nullopt);
    EXPECT_EQ(score->words.at(1).symbol, std::optional<QString>("figure.walk"));
    EXPECT_EQ(score->words.at(2).symbol, std::optional<QString>("lightbulb.fill"));
    // Every word the table illustrates has its picture bundled.
    const QStringList names = LyricStage::Symbols::names();
    EXPECT_EQ(names.size(), 86);
    for (const QString &name : names)
        EXPECT_TRUE(::Symbols::contains(name)) << name.toStdString();
    // A symbol that cannot be drawn is left out.
    EXPECT_EQ(LyricStage::Symbols::symbol("lights", [](const QString &) { return false; }),
              std::nullopt);
}

TEST_F(LyricStageViewTest, framesRepaintedWhereTheyChangeMatchWholeFrames)
{
    // Words are drawn from their outlines, so both stages draw every word
    // alike whatever copies either has kept.
    const LyricDrawing::WordFills outlines(LyricDrawing::WordFills::Outlines);
    const QSize size(960, 540);
    // The stage on the screen, larger than it by a margin to drift in, and
    // off the pixel grid.
    const QList<QRectF> placements{QRectF(QPointF(), QSizeF(size)),
                                   QRectF(-8, -8, 976, 556),
                                   QRectF(-7.5, -7.25, 975, 555)};
    for (const FaceStyle look : {FaceStyle::Captions, FaceStyle::Spotlight, FaceStyle::Stardust}) {
        for (const QRectF &bounds : placements) {
            SCOPED_TRACE(int(look));
            SCOPED_TRACE(bounds.left());
            LyricStageView whole(look);
            LyricStageView parts(look);
            whole.setInputs(playing(0));
            parts.setInputs(playing(0));
            Environment at = env(9.7);
            at.isCurrentFace = true;
            QImage shown(size, QImage::Format_RGB32);
            // The backdrop is painted off the main thread first.
            for (int i = 0; i < 2; ++i) {
                QPainter painter(&shown);
                parts.paint(painter, bounds, at);
                painter.end();
                WorkPool::shared().waitForDone();
            }
            {
                QPainter painter(&shown);
                whole.paint(painter, bounds, at);
            }
            int partial = 0;
            int frames = 0;
            // Across words arriving, a line leaving and the next one coming.
            for (double t = 9.8; t < 14.7; t += 1.0 / 15, ++frames) {
                SCOPED_TRACE(t);
                at = env(t);
                at.isCurrentFace = true;
                const QRegion region = parts.frameDirtyRegion(bounds, at);
                if (region != QRegion(bounds.toAlignedRect()))
                    ++partial;
                {
                    QPainter painter(&shown);
                    painter.setClipRegion(region);
                    parts.paint(painter, bounds, at);
                }
                QImage expected(size, QImage::Format_RGB32);
                {
                    QPainter painter(&expected);
                    whole.paint(painter, bounds, at);
                }
                ASSERT_LE(largestDifference(shown, expected), 1);
            }
            // Most frames are not whole, or the test shows nothing.
            EXPECT_GT(partial, frames / 2);
        }
    }
}

// The screen is known exactly after a paint: the same moment again has
// nothing to repaint.
TEST_F(LyricStageViewTest, framesRepaintOnlyWhatDiffersFromTheScreen)
{
    const QSize size(960, 540);
    const QRectF bounds{QPointF(), QSizeF(size)};
    const QRegion whole(QRect(QPoint(), size));
    for (const FaceStyle look : {FaceStyle::Captions, FaceStyle::Spotlight, FaceStyle::Stardust}) {
        SCOPED_TRACE(int(look));
        LyricStageView stage(look);
        stage.setInputs(playing(0));
        Environment at = env(11.5);
        at.isCurrentFace = true;
        QImage shown(size, QImage::Format_RGB32);
        for (int i = 0; i < 2; ++i) {
            QPainter painter(&shown);
            stage.paint(painter, bounds, at);
            painter.end();
            WorkPool::shared().waitForDone();
        }
        EXPECT_TRUE(stage.frameDirtyRegion(bounds, at).isEmpty());

        // A 60th of a second on, something moves, but not everything.
        Environment next = env(11.5 + 1.0 / 60);
        next.isCurrentFace = true;
        const QRegion region = stage.frameDirtyRegion(bounds, next);
        EXPECT_FALSE(region.isEmpty());
        EXPECT_NE(region, whole);
    }
}

// The song's bar is drawn again alone while the rest of the credit stays:
// after it moves, the stage looks as one drawn afresh at that moment.
TEST_F(LyricStageViewTest, theSongBarMovesAsAFreshStageDrawsIt)
{
    const LyricDrawing::WordFills outlines(LyricDrawing::WordFills::Outlines);
    const QSize size(960, 540);
    const QRectF bounds{QPointF(), QSizeF(size)};
    const auto shown = [&](LyricStageView &stage, const QList<double> &moments) {
        QImage image(size, QImage::Format_RGB32);
        for (const double t : moments) {
            Environment at = env(t);
            at.isCurrentFace = true;
            QPainter painter(&image);
            stage.paint(painter, bounds, at);
            painter.end();
            WorkPool::shared().waitForDone();
        }
        return image;
    };
    LyricStageView moving(FaceStyle::Captions);
    moving.setInputs(playing(0));
    // A 1024th of the song is about a fifth of a second.
    const QImage later = shown(moving, {12.2, 12.2, 12.45, 12.7, 12.95});
    LyricStageView fresh(FaceStyle::Captions);
    fresh.setInputs(playing(0));
    EXPECT_LE(largestDifference(later, shown(fresh, {12.95, 12.95})), 1);
}

TEST_F(LyricStageViewTest, anyChangeButTheMomentRepaintsTheWhole)
{
    const QSize size(960, 540);
    const QRectF bounds{QPointF(), QSizeF(size)};
    LyricStageView stage(FaceStyle::Captions);
    stage.setInputs(playing(0));
    Environment at = env(11.5);
    at.isCurrentFace = true;
    QImage shown(size, QImage::Format_RGB32);
    const auto paint = [&](const Environment &e) {
        QPainter painter(&shown);
        stage.paint(painter, bounds, e);
    };
    paint(at);
    WorkPool::shared().waitForDone();
    paint(at);
    const QRegion whole(QRect(QPoint(), size));
    Environment next = env(11.55);
    next.isCurrentFace = true;
    EXPECT_NE(stage.frameDirtyRegion(bounds, next), whole) << "a frame of words alone";

    Environment night = next;
    night.theme.isNight = !night.theme.isNight;
    Environment controls = next;
    controls.controlsVisible = true;
    Environment elsewhere = next;
    elsewhere.isCurrentFace = false;
    for (const Environment &changed : {night, controls, elsewhere})
        EXPECT_EQ(stage.frameDirtyRegion(bounds, changed), whole);
    EXPECT_EQ(stage.frameDirtyRegion(bounds.adjusted(0, 0, -10, 0), next),
              QRegion(QRect(0, 0, 950, 540)));

    // Painted turned, the stage no longer knows the screen.
    {
        QPainter painter(&shown);
        painter.translate(480, 270);
        painter.rotate(1);
        painter.translate(-480, -270);
        stage.paint(painter, bounds, next);
    }
    EXPECT_EQ(stage.frameDirtyRegion(bounds, env(11.6)), whole);
    paint(next);
    EXPECT_NE(stage.frameDirtyRegion(bounds, next), whole);
    LyricStageView::Inputs other = playing(0);
    other.info.title = QStringLiteral("Another Song");
    stage.setInputs(other);
    EXPECT_EQ(stage.frameDirtyRegion(bounds, next), whole);
}

} // namespace
