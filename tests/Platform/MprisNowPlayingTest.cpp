/*
 * Runs the MPRIS reader against fake players on a private bus and looks at what the model shows. A
 * fake player changes its properties, MprisNowPlaying reads them over its own connection, and
 * NowPlayingModel turns them into a state. The tests keep the object returned by follow() while
 * they watch, and use waitFor() because D-Bus messages arrive only while the event loop runs. Time
 * comes from a manual clock, so elapsed positions can be compared exactly. The check without a bus
 * and the one of desktop entries do not use the fixture.
 */
#include "Platform/Linux/MprisNowPlaying.h"

#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/HangGuard.h"
#include "Support/ManualClock.h"
#include "Support/PrivateBus.h"

#include <QBuffer>
#include <QDBusMetaType>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives each test its own bus, reader and model. The bus is declared first and so destroyed last,
// after the objects that talk over it.
class MprisNowPlayingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown() still runs and has to cope with an
        // empty source and model.
        if (m_bus.address().isEmpty())
            GTEST_SKIP() << "no dbus-daemon";
        m_connection = QDBusConnection::connectToBus(m_bus.address(), QStringLiteral("reader"));
        ASSERT_TRUE(m_connection.isConnected());
        source = std::make_unique<MprisNowPlaying>(m_connection, clock);
        model = std::make_unique<NowPlayingModel>(*source);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp(), since the model was built on the source. The
        // named connection is closed as well, or the next connectToBus() with the name "reader"
        // would return the old one instead of joining the new bus.
        model.reset();
        source.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("reader"));
    }

    std::unique_ptr<FakeMprisPlayer> player(const QString &suffix, const QString &entry = {})
    {
        return std::make_unique<FakeMprisPlayer>(m_bus.address(), suffix, entry);
    }
    // Runs the event loop until the condition holds, for at most five seconds. It returns false on
    // a timeout, so callers assert the result.
    bool waitFor(const std::function<bool()> &condition)
    {
        return QTest::qWaitFor(condition, 5000);
    }
    // A small picture of one colour in the folder; empty when it could not be written.
    static QString cover(const QTemporaryDir &dir, Qt::GlobalColor colour)
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = dir.filePath(QStringLiteral("cover.png"));
        return image.save(path) ? path : QString();
    }
    QString shownTitle() const
    {
        // isPlaying() is also true for a paused track, so the title of a paused player is returned
        // too; info.playing tells the two apart.
        return model->state().isPlaying() ? model->state().info.title : QString();
    }

    PrivateBus m_bus;
    // QDBusConnection has no default constructor, so this placeholder stands here until SetUp()
    // assigns the real connection.
    QDBusConnection m_connection{QString()};
    ManualClock clock{QDateTime::fromSecsSinceEpoch(1'700'000'000)};
    std::unique_ptr<MprisNowPlaying> source;
    std::unique_ptr<NowPlayingModel> model;
};

} // namespace

TEST_F(MprisNowPlayingTest, ReadsWhatPlaysAndFollowsPauseAndLeaving)
{
    auto fake = player("fakeone");
    // MPRIS counts in microseconds, so this is 30 s. It is set before play() so that the first
    // reading already finds it.
    fake->setPosition(30'000'000);
    fake->play("First Song", "Singer");
    auto follow = model->follow();
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "First Song"; }));
    const NowPlayingInfo info = model->state().info;
    EXPECT_EQ(info.artist, "Singer");
    EXPECT_EQ(info.app, "fakeone");
    EXPECT_TRUE(info.playing);
    EXPECT_EQ(info.duration, 200.0);
    EXPECT_EQ(info.elapsed, 30.0);
    // The clock time at which the elapsed value was true. Since the clock stands still, it is
    // exactly the fixture's start time.
    EXPECT_EQ(info.elapsedAt, 1'700'000'000.0);
    // The player's own name, not its bus id, is what the faces show.
    ASSERT_TRUE(waitFor([&] { return model->state().info.appName == "Fake"; }));

    fake->setStatus("Paused");
    // Pausing keeps the track on show and only clears the playing flag, so both halves are
    // checked.
    ASSERT_TRUE(waitFor([&] { return model->state().isPlaying() && !model->state().info.playing; }));

    fake->leave();
    ASSERT_TRUE(waitFor([&] { return model->state().kind == NowPlayingState::Kind::Nothing; }));
    // The returning player has to be picked up by the same follow object, without a new request.
    ASSERT_TRUE(fake->appear());
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "First Song"; }));
}

TEST_F(MprisNowPlayingTest, ThePlayingPlayerWinsOverAPausedOne)
{
    auto paused = player("pausedone");
    paused.get()->play("Paused Song", "A", "Paused");
    auto follow = model->follow();
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Paused Song"; }));
    auto playing = player("playingone");
    playing->play("Playing Song", "B");
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Playing Song"; }));
    // A later change of the paused player does not take the screen.
    paused->play("Paused Again", "A", "Paused");
    // Nothing should happen here, so there is no condition to wait for, and a fixed time gives a
    // wrong switch the chance to show.
    QTest::qWait(300);
    EXPECT_EQ(shownTitle(), "Playing Song");
    playing->setStatus("Stopped");
    // The title is the one set while the other player was on show, so the change was not lost.
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Paused Again"; }));
}

TEST_F(MprisNowPlayingTest, HoldsTheElapsedAnchorAcrossPollsAndTakesSeeks)
{
    auto fake = player("steady");
    fake->setPosition(10'000'000);
    fake->play("Steady", "A");
    auto follow = model->follow();
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Steady"; }));
    const NowPlayingInfo first = model->state().info;

    // Two polls later the player has moved on exactly as the wall clock did.
    clock.advance(4000);
    // From the first reading, 10 s plus the 4 s the clock moved makes 14 s, and the player reports
    // 14.05 s. The difference of 0.05 s must not count as a jump, or polling would keep changing
    // the state.
    fake->setPosition(14'050'000);
    QSignalSpy changed(model.get(), &NowPlayingModel::stateChanged);
    // This waits in real time, because the polls do not run on the manual clock, which stays where
    // it was advanced to.
    QTest::qWait(4500);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->state().info.elapsedAt, first.elapsedAt);

    fake->setPosition(90'000'000, true);
    ASSERT_TRUE(waitFor([&] { return model->state().info.elapsed == 90.0; }));
    // 90 s is far from the expected 14 s, so a new anchor is taken at the clock's present time, 4
    // s after the start.
    EXPECT_EQ(model->state().info.elapsedAt, 1'700'000'004.0);
}

TEST_F(MprisNowPlayingTest, TransportReachesTheShownPlayerOnly)
{
    auto other = player("other");
    other->play("Other", "B", "Paused");
    auto fake = player("target");
    fake->play("Target", "A");
    auto follow = model->follow();
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Target"; }));
    model->send(NowPlayingCommand::TogglePlayPause);
    model->send(NowPlayingCommand::Next);
    model->send(NowPlayingCommand::Previous);
    // The commands cross the bus one after another, so all three are awaited before their order is
    // compared.
    ASSERT_TRUE(waitFor([&] { return fake->calls().size() == 3; }));
    EXPECT_EQ(fake->calls(), (QStringList{"PlayPause", "Next", "Previous"}));
    EXPECT_TRUE(other->calls().isEmpty());
}

TEST_F(MprisNowPlayingTest, ArtworkFromLocalFilesIsReadAndBadUrlsAreIgnored)
{
    QTemporaryDir dir;
    const QString path = cover(dir, Qt::red);
    ASSERT_FALSE(path.isEmpty());
    struct Case
    {
        QString url;
        bool art;
    };
    // Each refused row has a different reason: a folder, a scheme that is not a local file, a
    // missing file, a FIFO and a device whose data never ends.
    const Case cases[] = {
        {QUrl::fromLocalFile(path).toString(), true},
        {QUrl::fromLocalFile(dir.path()).toString(), false},
        {QStringLiteral("ftp://example.invalid/cover.png"), false},
        {QUrl::fromLocalFile(dir.filePath("missing.png")).toString(), false},
        // Opening a FIFO would wait for a writer for good.
        {QUrl::fromLocalFile(dir.filePath("fifo.png")).toString(), false},
        {QStringLiteral("file:///dev/zero"), false},
    };
    // The table above holds only the path, so the FIFO has to be made before the loop reaches it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.png")).constData(), 0600), 0);
    auto fake = player("arty");
    auto follow = model->follow();
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const QString title = QStringLiteral("Art %1").arg(++n);
        // A new title and track id in each round let the wait below tell this round's state from
        // the last one's.
        fake->play(title, "A", "Playing", 200'000'000, "/t/" + QString::number(n), c.url);
        ASSERT_TRUE(waitFor([&] { return shownTitle() == title; }));
        // Checked as soon as the title shows, without another wait, so the artwork has to arrive
        // in the same state as its title.
        EXPECT_EQ(model->state().info.artwork.has_value(), c.art);
    }
}

TEST_F(MprisNowPlayingTest, ArtworkSentInALaterChangeOfTheSameTrackIsShown)
{
    QTemporaryDir dir;
    const QString path = cover(dir, Qt::blue);
    ASSERT_FALSE(path.isEmpty());
    auto fake = player("latecomer");
    auto follow = model->follow();
    fake->play("Late Art", "A");
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Late Art"; }));
    EXPECT_FALSE(model->state().info.artwork);

    fake->play("Late Art",
               "A",
               "Playing",
               200'000'000,
               "/org/fake/track/1",
               QUrl::fromLocalFile(path).toString());
    // The title is the same as before and waiting for it would succeed at once, so the wait is for
    // the artwork itself.
    ASSERT_TRUE(waitFor([&] { return model->state().info.artwork.has_value(); }));
    // PNG keeps colours exactly, so the decoded pixel can be compared without a tolerance.
    EXPECT_EQ(QImage::fromData(*model->state().info.artwork).pixelColor(0, 0), QColor(Qt::blue));
}

TEST(MprisNowPlayingNoBusTest, WithoutASessionBusNothingPlays)
{
    ManualClock clock;
    // No connection was opened under this name, so the object is a disconnected one. Building the
    // reader and following it have to work all the same.
    MprisNowPlaying source(QDBusConnection(QStringLiteral("not-connected")), clock);
    NowPlayingModel model(source);
    auto follow = model.follow();
    EXPECT_EQ(model.state().kind, NowPlayingState::Kind::Nothing);
}

TEST(MprisNowPlaying, aMusicPlayerIsKnownByItsEntryReadWithoutWaitingOnAFifo)
{
    QTemporaryDir dir;
    // ASSERT_TRUE returns from the function it stands in, so a failure here leaves only the
    // lambda. The file is flushed and closed when it goes out of scope, before the lookups read
    // it.
    const auto entry = [&](const char *name, const QByteArray &text) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    entry("org.example.Tunes.desktop", "[Desktop Entry]\nName=Tunes\nCategories=Audio;Player;\n");
    entry("org.example.Clips.desktop", "[Desktop Entry]\nName=Clips\nCategories=Video;Player;\n");
    // An entry past any real size, with the categories at its end.
    entry("org.example.Huge.desktop",
          "[Desktop Entry]\n" + QByteArray(4 * 1024 * 1024, '#') + "\nCategories=Audio;Music;\n");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("org.example.Fifo.desktop")).constData(),
                       0600),
              0);
    // In place before the lookups, since opening a FIFO that has no writer blocks.
    const HangGuard guard;
    EXPECT_TRUE(MprisNowPlaying::isMusicPlayer("org.example.Tunes", {dir.path()}));
    // Both entries list Player, so that category alone does not make a music player; Audio makes
    // the difference.
    EXPECT_FALSE(MprisNowPlaying::isMusicPlayer("org.example.Clips", {dir.path()}));
    // The categories at its end would give a yes if they were read, so the no shows that the 4 MiB
    // before them are not read through.
    EXPECT_FALSE(MprisNowPlaying::isMusicPlayer("org.example.Huge", {dir.path()}));
    EXPECT_FALSE(MprisNowPlaying::isMusicPlayer("org.example.Fifo", {dir.path()}));
    EXPECT_FALSE(MprisNowPlaying::isMusicPlayer("org.example.Missing", {dir.path()}));
}

// A player's values in another type than MPRIS gives them are ignored, never
// read as if they had the right one.
TEST_F(MprisNowPlayingTest, ValuesOfAnotherTypeAreIgnored)
{
    // Qt can send these maps over D-Bus only once their types are registered; without this the
    // first two cases could not be sent as meant.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    qDBusRegisterMetaType<QMap<QString, int>>();
    auto fake = player("oddone");
    auto follow = model->follow();

    struct Case
    {
        const char *name;
        QVariantMap changed;
    };
    const Case cases[] = {
        {"metadata as a{ss}",
         {{"Metadata", QVariant::fromValue(QMap<QString, QString>{{"xesam:title", "Wrong"}})}}},
        {"metadata as a{si}",
         {{"Metadata", QVariant::fromValue(QMap<QString, int>{{"xesam:title", 7}})}}},
        {"metadata as ai", {{"Metadata", QVariant::fromValue(QList<int>{1, 2})}}},
        {"a status that is a number", {{"PlaybackStatus", 7}}},
        {"a title that is a list",
         {{"Metadata", QVariantMap{{"xesam:title", QStringList{"Wrong"}}}}}},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake->announce(c.changed);
        // Sent after it on the same connection: shown once the odd one was read.
        const QString next = QStringLiteral("Song %1").arg(++round);
        fake->play(next, "Singer");
        ASSERT_TRUE(waitFor([&] { return shownTitle() == next; }));
        // The good track comes through whole, so the odd values before it left nothing behind.
        EXPECT_EQ(model->state().info.artist, "Singer");
    }

    // The rest of the metadata is still read.
    fake->announce({{"Metadata",
                     QVariantMap{{"xesam:title", "Numbers"},
                                 {"xesam:artist", QVariant::fromValue(QList<int>{1, 2})}}}});
    ASSERT_TRUE(waitFor([&] { return shownTitle() == "Numbers"; }));
    // The list of numbers gives an empty artist, not the "Singer" of the track before.
    EXPECT_EQ(model->state().info.artist, "");
}
