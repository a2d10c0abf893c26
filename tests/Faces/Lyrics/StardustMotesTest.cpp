/*
 * Checks a lyric line's dust in three stages: a word's text becomes sample points and an amount of
 * ink, the words of a line share a fixed number of motes by that ink, and the motes are drawn as
 * dots for one moment. The helpers build a score, a small frame and a picture of one line, so
 * tests can compare motes, dots or pixels. Equality is exact where a result has to be repeatable.
 */
#include "Faces/Lyrics/StardustMotes.h"

#include "Faces/Kit/Fonts.h"
#include "Faces/Lyrics/StageCache.h"

#include <QImage>
#include <QMap>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using namespace LyricStage;

// Lines of timed words; each line is sung from its first time.
Score score(const QList<std::pair<double, QStringList>> &lines)
{
    Lyrics lyrics;
    for (const auto &[start, words] : lines) {
        // A line lasts as many seconds as it has words, and each word sounds for 0.8 s. For a
        // start of 10 and three words the line runs from 10 to 13 and its second word from 11 to
        // 11.8.
        Lyrics::Line line{start, start + words.size(), {}, true};
        for (int i = 0; i < words.size(); ++i)
            line.pieces.append({words.at(i) + u' ', start + i, start + i + 0.8});
        lyrics.lines.append(line);
    }
    return Score(lyrics);
}

class StardustMotesTest : public ::testing::Test
{
protected:
    void SetUp() override { Fonts::registerAll(); }
};

QMap<int, int> motesByWord(const QList<StageCache::Mote> &motes)
{
    // Looking up a missing key adds it with a count of 0, so the size of the result is the number
    // of words that have at least one mote.
    QMap<int, int> counts;
    for (const StageCache::Mote &mote : motes)
        ++counts[mote.word];
    return counts;
}

TEST_F(StardustMotesTest, aLineHasExactlyAThousandMotesSharedByInk)
{
    const Score s = score(
        {{10, {QStringLiteral("I"), QStringLiteral("wonder"), QStringLiteral("why")}}});
    const auto [layout, motes] = StageCache::stardust(s, 0, ClockFont::Rounded, 16.0 / 9);
    ASSERT_EQ(motes.size(), StageCache::MotesPerLine);
    const QMap<int, int> counts = motesByWord(motes);
    ASSERT_EQ(counts.size(), 3);
    double total = 0;
    QList<double> ink;
    for (const Word &word : s.words) {
        ink.append(StageCache::wordSamples(word.text, ClockFont::Rounded).ink);
        total += ink.last();
    }
    // A word with a quarter of the line's ink is due 250 motes. Motes are whole, so reaching a
    // total of exactly 1,000 may move a count by up to one.
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(w);
        EXPECT_NEAR(counts.value(w), ink.at(w) / total * 1000, 1.0);
    }
    // The same line again is the same set.
    EXPECT_EQ(StageCache::stardust(s, 0, ClockFont::Rounded, 16.0 / 9).second, motes);
}

TEST_F(StardustMotesTest, aWordWithoutLitPixelsGetsNoMotes)
{
    const StageCache::WordSamples blank = StageCache::wordSamples(QStringLiteral("\u200B"),
                                                                  ClockFont::Rounded);
    EXPECT_TRUE(blank.points.isEmpty());
    EXPECT_EQ(blank.ink, 0);

    // A short word has a point for every lit grid pixel; a long one at most 1,000.
    const StageCache::WordSamples dot = StageCache::wordSamples(QStringLiteral("."),
                                                                ClockFont::Rounded);
    EXPECT_GT(dot.points.size(), 0);
    EXPECT_LT(dot.points.size(), 1000);
    const StageCache::WordSamples wide = StageCache::wordSamples(QStringLiteral(
                                                                     "Wonderfully-extraordinary"),
                                                                 ClockFont::Rounded);
    EXPECT_EQ(wide.points.size(), 1000);
    // Ink is not capped along with the points, so a long word still weighs in full when motes are
    // shared.
    EXPECT_GT(wide.ink, 1000);

    // The score drops blank words itself, so blank one out afterwards.
    Score s = score({{5, {QStringLiteral("blank"), QStringLiteral("stars")}}});
    // Only the text changes; the word keeps its index and times. Its share falls to 0 and the
    // other word takes the full thousand.
    s.words[0].text = QStringLiteral("\u200B");
    const auto [layout, motes] = StageCache::stardust(s, 0, ClockFont::Rounded, 16.0 / 9);
    ASSERT_EQ(motes.size(), StageCache::MotesPerLine);
    for (const StageCache::Mote &mote : motes)
        EXPECT_EQ(s.words.at(mote.word).text, QStringLiteral("stars"));
}

TEST_F(StardustMotesTest, aWordFarWiderThanTheRasterIsSampledInStrips)
{
    const QString word = QString(60, u'M');
    const StageCache::WordSamples samples = StageCache::wordSamples(word, ClockFont::Rounded);
    ASSERT_EQ(samples.points.size(), 1000);
    // Both ends start at 0, so the span takes in the origin even if all points lie to one side of
    // it. The bound below works out at 40.96 in the units of the points.
    double left = 0;
    double right = 0;
    for (const QPointF &p : samples.points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
    }
    // The points span the whole word, not just its first 2,048 pixels.
    EXPECT_GT(right - left, 0.8 * 2048 / 60.0 * 1.5);
}

// A 480 × 270 stage at `t`.
LyricFrame frameAt(const Score &s, double t)
{
    // The values are matched to the frame's members by position. Red and yellow hold no blue,
    // which lets a test tell them from the white ones.
    return LyricFrame{s,
                      t,
                      QSizeF(480, 270),
                      270,
                      false,
                      false,
                      ClockFont::Rounded,
                      Theme{},
                      Qt::white,
                      Qt::white,
                      Qt::red,
                      Qt::yellow};
}

QImage render(const Score &s, int line, double t)
{
    QImage image(480, 270, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ::StardustMotes::draw(painter, frameAt(s, t), line);
    painter.end();
    return image;
}

int litPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 8 ? 1 : 0;
    }
    return lit;
}

TEST_F(StardustMotesTest, restingDustAfterALeaveWithoutHandOffIsStill)
{
    // The next line comes long after this one leaves.
    const Score s = score(
        {{2, {QStringLiteral("fly"), QStringLiteral("away")}}, {40, {QStringLiteral("later")}}});
    // The two pictures that must agree in each pixel lie 2.09 s and 4.59 s after the leave; those
    // at 0.4 s and 0.6 s must differ.
    const double leave = s.exits.at(0);
    const QImage rested = render(s, 0, leave + 1.59 + 0.5);
    EXPECT_GT(litPixels(rested), 0);
    EXPECT_EQ(render(s, 0, leave + 1.59 + 3), rested);
    // While the dust still flies, frames differ.
    EXPECT_NE(render(s, 0, leave + 0.4), render(s, 0, leave + 0.6));
    // While the word is sung its motes sparkle in the glow colour.
    const QImage singing = render(s, 0, 2.3);
    // White dust has as much blue as red. Yellow at a quarter strength over black gives red near
    // 64 and blue 0, which meets both conditions; one such pixel ends the search.
    bool glow = false;
    for (int y = 0; y < singing.height() && !glow; ++y) {
        for (int x = 0; x < singing.width() && !glow; ++x) {
            const QColor c = singing.pixelColor(x, y);
            glow = c.red() > 40 && c.blue() < c.red() / 2;
        }
    }
    EXPECT_TRUE(glow);
}

bool same(const std::vector<StardustMotes::Dot> &a, const std::vector<StardustMotes::Dot> &b)
{
    // Given both ends of each list, the comparison fails for unequal lengths instead of reading
    // past the shorter one. Order and ids count too.
    return std::equal(a.begin(),
                      a.end(),
                      b.begin(),
                      b.end(),
                      [](const StardustMotes::Dot &p, const StardustMotes::Dot &q) {
                          return p.x == q.x && p.y == q.y && p.size == q.size && p.level == q.level
                                 && p.id == q.id;
                      });
}

TEST_F(StardustMotesTest, aLinesDotsDependOnlyOnItsFrame)
{
    // Two lines handing their dust over, and a lone line with as many motes.
    const Score s = score({{2, {QStringLiteral("fly"), QStringLiteral("away")}},
                           {4.5, {QStringLiteral("then"), QStringLiteral("return")}},
                           {30, {QStringLiteral("alone")}}});
    const auto dotsAt = [&](int line, double t) { return StardustMotes::dots(frameAt(s, t), line); };
    const std::vector<StardustMotes::Dot> first = dotsAt(0, 2.6);
    const std::vector<StardustMotes::Dot> second = dotsAt(1, 5.1);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    // Asked again after other lines and times, each comes out the same.
    EXPECT_TRUE(same(dotsAt(2, 31), dotsAt(2, 31)));
    EXPECT_TRUE(same(dotsAt(0, 2.6), first));
    EXPECT_TRUE(same(dotsAt(1, 5.1), second));
    // The motes move between frames.
    EXPECT_FALSE(same(dotsAt(0, 2.62), first));
}

TEST_F(StardustMotesTest, aLineWithoutInkDrawsNothing)
{
    // The line keeps its word and times but has no ink to share out, so its set is empty rather
    // than filled up to a thousand.
    Score s = score({{3, {QStringLiteral("blank")}}});
    s.words[0].text = QStringLiteral("\u200B");
    EXPECT_TRUE(StageCache::stardust(s, 0, ClockFont::Rounded, 16.0 / 9).second.isEmpty());
    EXPECT_EQ(litPixels(render(s, 0, 3.5)), 0);
}

} // namespace
