#include "Faces/Photos/PhotosSlideshow.h"

#include "Core/Settings/Defaults.h"
#include "Core/Time/ContinuousSleep.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Photos/PhotosFace.h"
#include "Support/Render.h"

#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono;

namespace {

// The lambdas handed to the show capture this fixture, so the show must not outlive it.
class Slideshow : public ::testing::Test
{
protected:
    // Call it before follow(). A test may call it again once the show has been moved into a face.
    void make(QStringList items, QSet<QString> broken = {})
    {
        defaults.setString(PhotosSlideshow::SourceKey, u"folder"_qs);
        defaults.setString(PhotosSlideshow::FolderKey, u"/pictures/Trips"_qs);
        defaults.setInteger(PhotosSlideshow::IntervalKey, 30);
        // Holds its own copy of items, so it stays valid after make() has returned.
        auto lister = [items](const QString &, const QString &, const QString &) {
            if (items.isEmpty())
                return PhotosLibrary::Listing(PhotosProblem::FolderEmpty);
            return PhotosLibrary::Listing(items);
        };
        // Records the size asked for and writes the path into the image's text, which is how
        // shownPath() can tell one blank picture from another.
        auto decoder = [this, broken](const QString &path, int pixels) {
            decodedSizes.append(pixels);
            if (broken.contains(path))
                return QImage();
            QImage image(4, 3, QImage::Format_RGB32);
            image.setText(u"path"_qs, path);
            return image;
        };
        // The show's constructor needs the sleep first, so it is made without a parent and handed
        // to the show afterwards; from then on the show deletes it.
        sleep = new ContinuousSleep([this] { return boot; }, nullptr);
        show = std::make_unique<PhotosSlideshow>(defaults, lister, decoder, sleep);
        sleep->setParent(show.get());
    }
    // Waits for the background work of the run to land.
    bool settle(PhotosSlideshow::State state)
    {
        // Runs the event loop while waiting and gives false after five seconds, so callers assert
        // on it.
        return QTest::qWaitFor([&] { return show->state() == state; }, 5000);
    }
    QString shownPath() const { return show->picture().text(u"path"_qs); }
    void nextInterval()
    {
        // Needs a stored interval above zero, as boot would otherwise stay where it is. Changing
        // boot signals nothing by itself, hence the recheck().
        const int before = show->number();
        boot += seconds(defaults.integer(PhotosSlideshow::IntervalKey));
        sleep->recheck();
        ASSERT_TRUE(QTest::qWaitFor([&] { return show->number() > before; }, 5000));
    }

    // Declared before defaults, which takes its path on construction.
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    nanoseconds boot{0};
    ContinuousSleep *sleep = nullptr;
    std::unique_ptr<PhotosSlideshow> show;
    QList<int> decodedSizes;
};

TEST_F(Slideshow, NothingChosenOrAProblemShowsTheMessageState)
{
    make({});
    // With the folder cleared the state is expected straight after follow(), with no wait for
    // background work.
    defaults.setString(PhotosSlideshow::FolderKey, QString());
    show->follow(true, 1920);
    EXPECT_EQ(show->state(), PhotosSlideshow::State::NotChosen);

    // The same show picks up the new folder on the next follow(); the empty item list then makes
    // the lister report FolderEmpty.
    defaults.setString(PhotosSlideshow::FolderKey, u"/pictures/Trips"_qs);
    show->follow(true, 1920);
    ASSERT_TRUE(settle(PhotosSlideshow::State::Problem));
    EXPECT_EQ(show->problem(), PhotosProblem::FolderEmpty);
    EXPECT_EQ(show->folderName(), u"Trips"_qs);
}

TEST_F(Slideshow, EachRoundShowsEveryGoodPictureOnceSkippingBrokenOnes)
{
    make({u"a"_qs, u"b"_qs, u"bad"_qs}, {u"bad"_qs});
    show->follow(true, 1920);
    ASSERT_TRUE(settle(PhotosSlideshow::State::Picture));
    QStringList shown{shownPath()};
    // The first picture and five more make six, enough for three rounds of the two good ones.
    for (int i = 0; i < 5; ++i) {
        nextInterval();
        shown.append(shownPath());
    }
    EXPECT_TRUE(shown.contains(u"a"_qs));
    EXPECT_TRUE(shown.contains(u"b"_qs));
    EXPECT_FALSE(shown.contains(u"bad"_qs));
    EXPECT_EQ(decodedSizes.first(), 1920);
    // Only what is on screen and what fades out are held.
    EXPECT_FALSE(show->previous().isNull());
}

TEST_F(Slideshow, AllBrokenGivesUpAfterOneRound)
{
    make({u"x"_qs, u"y"_qs, u"z"_qs}, {u"x"_qs, u"y"_qs, u"z"_qs});
    show->follow(true, 800);
    ASSERT_TRUE(settle(PhotosSlideshow::State::Problem));
    EXPECT_EQ(show->problem(), PhotosProblem::Unreadable);
    // One decode for each of the three items; a second round would push the count past 3.
    EXPECT_EQ(decodedSizes.size(), 3);
}

TEST_F(Slideshow, StopsWhenHiddenAndRestartsOnChanges)
{
    make({u"a"_qs, u"b"_qs});
    show->follow(true, 1000);
    ASSERT_TRUE(settle(PhotosSlideshow::State::Picture));
    show->follow(false, 1000);
    EXPECT_FALSE(show->isRunning());
    EXPECT_FALSE(sleep->isActive());
    EXPECT_EQ(show->state(), PhotosSlideshow::State::Picture) << "the last picture stays";

    // Following again with another interval must bring up a new picture, seen by the number
    // rising.
    const int before = show->number();
    defaults.setInteger(PhotosSlideshow::IntervalKey, 10);
    show->follow(true, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return show->number() > before; }, 5000));
    // A stored interval of 0 sleeps one second, not none.
    defaults.setInteger(PhotosSlideshow::IntervalKey, 0);
    show->follow(true, 1000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sleep->isActive(); }, 5000));
    // Exact, because boot does not move in this test and so none of the second is used up.
    EXPECT_EQ(duration_cast<seconds>(sleep->remaining()), seconds(1));
}

// The deck and the last index are carried from round to round. Comparing each draw with last
// therefore also covers the first draw after a refill, while the set of four shows that a round
// leaves no index out.
TEST(PhotosSlideshowDeck, NoRepeatWithinARoundNorAcrossTheReshuffle)
{
    std::mt19937 random(7);
    QList<int> deck;
    std::optional<int> last;
    for (int round = 0; round < 200; ++round) {
        QSet<int> seen;
        for (int i = 0; i < 4; ++i) {
            const int next = PhotosSlideshow::nextIndex(deck, 4, last, random);
            EXPECT_NE(std::optional<int>(next), last);
            seen.insert(next);
            last = next;
        }
        EXPECT_EQ(seen.size(), 4);
    }
    // With one picture a repeat can't be avoided, so index 0 must come back although it was also
    // the last.
    QList<int> single;
    EXPECT_EQ(PhotosSlideshow::nextIndex(single, 1, 0, random), 0);
}

TEST(PhotosFaceTest, FillsNearShapesAndFitsFarOnes)
{
    struct Case
    {
        QSizeF picture;
        bool fills;
    };
    // The screen's ratio is 1.6 and each picture's ratio is divided by it: 960 by 1000 gives 0.96
    // / 1.6 = 0.6, which still fills, while 900 by 1000 gives 0.5625 and is fitted. A picture
    // without width is never filled.
    const QSizeF screen(1600, 1000);
    const Case cases[] = {
        {{1000, 1000}, true},  // 0.625
        {{3000, 1000}, false}, // 1.875
        {{1600, 1000}, true},
        {{960, 1000}, true}, // exactly 0.6
        {{900, 1000}, false},
        {{0, 1000}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(PhotosFace::fills(c.picture, screen), c.fills);
    }
}

} // namespace

TEST_F(Slideshow, CompactFormShowsTheCardThrough)
{
    const auto paint = [](const PhotosFace &face) {
        QImage image(100, 300, QImage::Format_ARGB32_Premultiplied);
        // Magenta marks each pixel the face leaves alone.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        face.paint(painter, QRectF(0, 0, 100, 300), Environment());
        return image;
    };
    make({u"/pictures/Trips/a.jpg"_qs});
    defaults.setString(PhotosSlideshow::FolderKey, QString());
    // The face takes the show, and the sleep with it, so show is null here until make() builds the
    // next one.
    PhotosFace compact(std::move(show), true);
    const QImage card = paint(compact);
    EXPECT_EQ(card.pixelColor(1, 1), QColor(Qt::magenta));
    EXPECT_FALSE(inkBounds(card, Qt::magenta).isEmpty()) << "its message shows";

    make({u"/pictures/Trips/a.jpg"_qs});
    defaults.setString(PhotosSlideshow::FolderKey, QString());
    PhotosFace full(std::move(show));
    EXPECT_EQ(paint(full).pixelColor(1, 1), Environment().theme.background.toColor());
}
