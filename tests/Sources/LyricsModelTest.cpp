/*
 * Drives the lyrics lookup from a playing song to a final state, with the network and the clock
 * replaced by objects the test controls. A typical test queues answers in a ScriptedFetch, loads a
 * song and calls settle, so that an answer read on the worker pool gets back through the event
 * loop before the state is checked. Waits between retries land in a FakeSleep and end only when
 * the test wakes them. Finished results are shared between models in the process, so what one
 * model found can answer another.
 */
#include "Sources/LyricsModel.h"

#include "Core/WorkPool.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <limits>

using Kind = LyricsModel::Kind;
using Song = LyricsModel::Song;

namespace {

// Answers at once from a script; an empty script means the service is down.
class ScriptedFetch final : public LyricsFetch
{
public:
    // Taken from the front, one for each get. Assigning a new list between loads replaces whatever
    // is left.
    QList<LyricsFetchResult> answers;
    int gets = 0;

    // Calls done before returning, so a failure that needs no reading is already handled when load
    // returns. The URL is ignored, which is why the tests can pass any address.
    void get(const QUrl &, Done done) override
    {
        // Counted before done runs, because done may react at once and a test reads the count
        // afterwards.
        ++gets;
        done(answers.isEmpty() ? LyricsFetchResult{} : answers.takeFirst());
    }
    // Nothing can be under way here: done has already run by the time get returns.
    void cancel() override {}
};

// Answers are read on a worker thread: lets the ones under way come back.
void settle()
{
    // One round lets the pool finish and then delivers what it posted to this thread. Handling
    // that may start further work, so the round is repeated; each waits at most 5000 ms for the
    // pool.
    for (int i = 0; i < 3; ++i) {
        WorkPool::shared().waitForDone(5000);
        QCoreApplication::processEvents();
    }
}

// Holds the waits so that a test decides when they end.
struct FakeSleep
{
    // Every wait asked for, in seconds and in order. Entries stay after the wake has run, so this
    // is the full history, while wakes holds only the waits still open.
    QList<double> waits;
    QList<std::function<void()>> wakes;

    // The returned function keeps a pointer to this object, so the FakeSleep must outlive the
    // models using it. The tests declare it before the model for that reason.
    LyricsModel::Sleep sleep()
    {
        return [this](double seconds, std::function<void()> wake) {
            waits.append(seconds);
            wakes.append(std::move(wake));
        };
    }
    void wakeOldest()
    {
        // The callback leaves the list before it runs, so it can append a new wait for the next
        // retry. A wait must be open: takeFirst must not be called on an empty list.
        wakes.takeFirst()();
        settle();
    }
};

// A result list with one entry, by Alpha and 180 seconds long, to match the songs the tests load.
// The title goes into the JSON unescaped, so it must not hold quotes or backslashes.
QByteArray answerFor(const QString &title, bool instrumental = false)
{
    // The quotes are part of the value, because the template inserts it bare: JSON null for an
    // instrumental, a string otherwise.
    const QByteArray lyrics = instrumental ? "null" : R"("[00:01] Hello")";
    return QStringLiteral(
               R"([{"trackName":"%1","artistName":"Alpha","duration":180,"instrumental":%2,"syncedLyrics":%3}])")
        .arg(title, instrumental ? "true" : "false", QString::fromUtf8(lyrics))
        .toUtf8();
}

LyricsFetchResult ok(const QByteArray &body)
{
    return {200, std::nullopt, body};
}

// Titles unique to this run, since results are shared across the process.
QString unique(const char *title)
{
    // One counter serves all titles: asking for "Song" and then "Down" gives "Song 1" and "Down
    // 2".
    static int s_counter = 0;
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(title)).arg(++s_counter);
}

// The factor the model applies to its waits. With 1.0 a wait equals the computed backoff; the
// retry test passes 1.3 to see it applied.
const auto s_one = [] { return 1.0; };

} // namespace

// Each refused row differs from the accepted first row in one condition, so a failure points at
// that condition.
TEST(LyricsModel, looksUpOnlyLyricLooksOfSongsFromMusicPlayers)
{
    const LyricsPlaying song{true, true, true, "Song", "Alpha", 180.0};
    struct Case
    {
        const char *name;
        LyricsPlaying playing;
        bool lyricLook;
        bool showing;
        bool expected;
    };
    // Changes a copy, so one row's change does not leak into the next.
    auto with = [&](auto change) {
        LyricsPlaying p = song;
        change(p);
        return p;
    };
    const Case cases[] = {
        {"playing song", song, true, true, true},
        {"picture look", song, false, true, false},
        {"face not showing", song, true, false, false},
        {"not playing", with([](LyricsPlaying &p) { p.isPlayingState = false; }), true, true, false},
        {"not a song", with([](LyricsPlaying &p) { p.isSong = false; }), true, true, false},
        {"unknown kind", with([](LyricsPlaying &p) { p.isSong.reset(); }), true, true, false},
        {"browser", with([](LyricsPlaying &p) { p.fromMusicPlayer = false; }), true, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Song::forLookup(c.playing, c.lyricLook, c.showing).has_value(), c.expected);
    }

    struct Duration
    {
        double reported;
        std::optional<double> expected;
    };
    // An unusable duration drops only the duration, not the lookup. NaN has its own row because it
    // compares false with everything, so a plain test for zero or less would let it through.
    const Duration durations[] = {
        {180.5, 180.5},
        {0, std::nullopt},
        {-3, std::nullopt},
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const Duration &d : durations) {
        SCOPED_TRACE(d.reported);
        const auto found = Song::forLookup(with([&](LyricsPlaying &p) { p.duration = d.reported; }),
                                           true,
                                           true);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->duration, d.expected);
    }
}

TEST(LyricsModel, backsOffAsTheServiceAsks)
{
    struct Case
    {
        std::optional<double> retryAfter;
        QList<double> waits; // n = 0, 1, 2, ...
    };
    // Without a request the wait is 20 s, doubled per attempt and capped at 120. A requested wait
    // doubles the same way but is raised to at least 5: 2.0 gives 2, 4, 8, so 5, 5, 8. A request
    // above the cap, like 300, is kept as it is, and a negative one counts as none. The last row
    // shows that doubling stops after eight steps: 0.1 * 256 = 25.6, and the ninth step gives 25.6
    // again.
    const Case cases[] = {
        {std::nullopt, {20, 40, 80, 120, 120, 120, 120, 120, 120}},
        {2.0, {5, 5, 8, 16, 32, 64, 120, 120}},
        {300.0, {300, 300, 300, 300, 300, 300, 300, 300}},
        {0.0, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
        {-1.0, {20, 40, 80, 120}},
        {0.1, {5, 5, 5, 5, 5, 5, 6.4, 12.8, 25.6, 25.6}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.retryAfter.value_or(-99));
        for (int n = 0; n < c.waits.size(); ++n)
            EXPECT_DOUBLE_EQ(LyricsModel::backoff(c.retryAfter, n), c.waits.at(n)) << "n = " << n;
    }
}

TEST(LyricsModel, findsCachesAndShowsOnlyForItsSong)
{
    const QString title = unique("Song");
    ScriptedFetch fetch;
    fetch.answers = {ok(answerFor(title))};
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    EXPECT_EQ(model.state().kind, Kind::Idle);

    model.load(std::nullopt);
    EXPECT_EQ(model.state().kind, Kind::Idle);
    EXPECT_EQ(fetch.gets, 0);

    model.load(Song{title, "Alpha", 180.0});
    settle();
    EXPECT_EQ(model.state().kind, Kind::Found);
    ASSERT_TRUE(model.state().lyrics);
    EXPECT_EQ(model.state().lyrics->lines.first().text(), u"Hello");
    EXPECT_EQ(fetch.gets, 1);

    // The state is handed out only if title, artist and duration all match the loaded song.
    // Anything else reads as Loading, so a face that is ahead of the model never shows another
    // song's lyrics.
    EXPECT_EQ(model.stateFor(title, "Alpha", 180.0).kind, Kind::Found);
    EXPECT_EQ(model.stateFor(title, "Beta", 180.0).kind, Kind::Loading);
    EXPECT_EQ(model.stateFor(title + "!", "Alpha", 180.0).kind, Kind::Loading);
    EXPECT_EQ(model.stateFor(title, "Alpha", 181.0).kind, Kind::Loading);
    EXPECT_EQ(model.stateFor(title, "Alpha", std::nullopt).kind, Kind::Loading);

    // Another face playing it again sees it at once, without asking.
    ScriptedFetch other;
    LyricsModel second(other, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    second.load(Song{title, "Alpha", 180.0});
    settle();
    EXPECT_EQ(second.state(), model.state());
    EXPECT_EQ(other.gets, 0);

    // A song without a duration is its own entry, and 0 s counts as none.
    second.load(Song{title, "Alpha", std::nullopt});
    settle();
    EXPECT_EQ(other.gets, 1);
    EXPECT_EQ(second.stateFor(title, "Alpha", 0.0), second.state());
}

TEST(LyricsModel, retriesWhileUnreachableAndReportsAfterTheSecondFailure)
{
    const QString title = unique("Down");
    ScriptedFetch fetch;
    // Failures come as an empty result and as a 503; both must lead to another attempt. The fourth
    // answer ends the series.
    fetch.answers = {{}, {503, std::nullopt, "busy"}, {}, ok(answerFor(title, true))};
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), [] { return 1.3; });

    model.load(Song{title, "Alpha", 180.0});
    settle();
    // The first failure is not reported yet. The second is, and retries go on behind the
    // Unreachable state.
    EXPECT_EQ(model.state().kind, Kind::Loading);
    sleep.wakeOldest();
    EXPECT_EQ(model.state().kind, Kind::Unreachable);
    sleep.wakeOldest();
    EXPECT_EQ(model.state().kind, Kind::Unreachable);
    sleep.wakeOldest();
    EXPECT_EQ(model.state().kind, Kind::Instrumental);
    EXPECT_EQ(fetch.gets, 4);
    // Four requests but three waits, since the success asks for none. The waits are 20, 40 and 80
    // times 1.3. The size is asserted first because indexing past the end is not allowed.
    ASSERT_EQ(sleep.waits.size(), 3);
    EXPECT_DOUBLE_EQ(sleep.waits[0], 26);
    EXPECT_DOUBLE_EQ(sleep.waits[1], 52);
    EXPECT_DOUBLE_EQ(sleep.waits[2], 104);
}

TEST(LyricsModel, honoursLongRetryAfterAndGivesUpBeyondTheLongestWait)
{
    ScriptedFetch fetch;
    fetch.answers = {{429, 600.0, "later"}};
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    model.load(Song{unique("Busy"), "Alpha", 180.0});
    settle();
    EXPECT_EQ(sleep.waits, QList<double>{600});
    EXPECT_EQ(model.state().kind, Kind::Loading);

    ScriptedFetch tooLong;
    // About 158 years. The model asks for no wait at all and reports Unreachable on this first
    // failure, unlike the 600 s case above, which stays Loading.
    tooLong.answers = {{429, 5e9, "never"}};
    FakeSleep none;
    LyricsModel patient(tooLong, QUrl("http://127.0.0.1:1"), none.sleep(), s_one);
    const Song song{unique("Never"), "Alpha", 180.0};
    patient.load(song);
    // Needs no settle, because the scripted failure is handled inside load.
    EXPECT_EQ(patient.state().kind, Kind::Unreachable);
    EXPECT_TRUE(none.waits.isEmpty());

    // The face loads on every frame: a lookup that gave up stays given up for this song,
    // also when the face goes and comes back.
    for (int frame = 0; frame < 100; ++frame)
        patient.load(song);
    patient.stop();
    patient.load(song);
    EXPECT_EQ(tooLong.gets, 1);
    EXPECT_EQ(patient.state().kind, Kind::Unreachable);

    // Unreachable is never kept: once the song changed, it is asked again.
    patient.load(Song{unique("Other"), "Alpha", 180.0});
    settle();
    // The script is empty by now, so the other song fails too. Only growth of the count matters
    // from here.
    const int asked = tooLong.gets;
    EXPECT_GT(asked, 1);
    patient.load(song);
    settle();
    EXPECT_GT(tooLong.gets, asked);
}

TEST(LyricsModel, aNewSongEndsTheOldWait)
{
    const QString next = unique("Next");
    ScriptedFetch fetch;
    fetch.answers = {{}, ok(answerFor(next))};
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    model.load(Song{unique("Old"), "Alpha", 180.0});
    settle();
    model.load(Song{next, "Alpha", 180.0});
    settle();
    EXPECT_EQ(model.state().kind, Kind::Found);

    sleep.wakeOldest(); // the old song's wait ends late
    // The script is used up, so a stray request for the old song would both raise this count and
    // bring a failure.
    EXPECT_EQ(fetch.gets, 2);
    EXPECT_EQ(model.song()->title, next);
    EXPECT_EQ(model.state().kind, Kind::Found);
}

TEST(LyricsModel, emptiesTheSharedResultsAtTheirBound)
{
    ScriptedFetch fetch;
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    bool emptied = false;
    // One more than the limit, so the bound is reached even when the shared results start out
    // empty.
    for (int i = 0; i < LyricsModel::knownLimit + 1; ++i) {
        // An empty list is a valid answer, "no such lyrics", and is kept like a found one.
        fetch.answers = {ok("[]")};
        const qsizetype before = LyricsModel::knownCount();
        model.load(Song{unique("Gone"), "", std::nullopt});
        settle();
        EXPECT_EQ(model.state().kind, Kind::Missing);
        EXPECT_LE(LyricsModel::knownCount(), LyricsModel::knownLimit);
        // A full store is emptied before the new result goes in, which leaves just that one.
        if (before >= LyricsModel::knownLimit) {
            EXPECT_EQ(LyricsModel::knownCount(), 1);
            emptied = true;
        }
    }
    EXPECT_TRUE(emptied);
}

TEST(LyricsModel, theSharedResultsAreBoundedBySizeToo)
{
    // Synced lyrics of the given number of ten-word lines.
    const auto answer = [](const QString &title, int lines) {
        QString lrc;
        for (int i = 0; i < lines; ++i)
            lrc += QStringLiteral("[%1:%2.00] one two three four five six seven eight nine ten\\n")
                       .arg(i / 60)
                       .arg(i % 60, 2, 10, QChar(u'0'));
        return QStringLiteral(R"([{"trackName":"%1","artistName":"Alpha","duration":180,)"
                              R"("instrumental":false,"syncedLyrics":"%2"}])")
            .arg(title, lrc)
            .toUtf8();
    };
    ScriptedFetch fetch;
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);

    // One document too large to keep is shown but not kept for later.
    const Song huge{unique("Huge"), "Alpha", 180.0};
    fetch.answers = {ok(answer(huge.title, 20000))};
    model.load(huge);
    settle();
    ASSERT_EQ(model.state().kind, Kind::Found);
    EXPECT_GT(model.state().lyrics->approximateBytes(), LyricsModel::knownDocumentBytes);
    EXPECT_EQ(LyricsModel::knownCount(), 0);

    // Ordinary large ones are kept until together they would pass the bound.
    bool emptied = false;
    for (int i = 0; i < 30; ++i) {
        const Song song{unique("Long"), "Alpha", 180.0};
        fetch.answers = {ok(answer(song.title, 1500))};
        const qsizetype before = LyricsModel::knownCount();
        model.load(song);
        settle();
        ASSERT_EQ(model.state().kind, Kind::Found);
        // Each document must fit the single-document bound, or it would not be kept and the total
        // would never grow.
        ASSERT_LE(model.state().lyrics->approximateBytes(), LyricsModel::knownDocumentBytes);
        EXPECT_LE(LyricsModel::knownTotalBytes(), LyricsModel::knownBytes);
        // Keeping a result raises the count by one unless the store was emptied first. Equality
        // counts too: going from one entry to none and back to one leaves the number unchanged.
        emptied = emptied || LyricsModel::knownCount() <= before;
    }
    EXPECT_TRUE(emptied);
}

TEST(LyricsModel, theOldSongsLateAnswerChangesNothing)
{
    const QString first = unique("First");
    const QString second = unique("Second");
    ScriptedFetch fetch;
    fetch.answers = {ok(answerFor(first)), ok("[]")};
    FakeSleep sleep;
    LyricsModel model(fetch, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    QList<Kind> seen;
    // Records the kind at the moment of each signal, so states passed through on the way are seen
    // as well.
    QObject::connect(&model, &LyricsModel::stateChanged, [&] { seen.append(model.state().kind); });
    // The first answer is still being read on its worker when the song changes.
    model.load(Song{first, "Alpha", 180.0});
    // No settle comes before this, so the event loop has not run and the first answer cannot have
    // been delivered.
    model.load(Song{second, "Alpha", 180.0});
    settle();
    EXPECT_EQ(model.song()->title, second);
    EXPECT_EQ(model.state().kind, Kind::Missing);
    // Loading appears once: the second load finds the model already in that state, and the dropped
    // answer adds no Found.
    EXPECT_EQ(seen, (QList<Kind>{Kind::Loading, Kind::Missing}));

    // Nor was it kept for later: the first song is asked about again.
    ScriptedFetch again;
    again.answers = {ok(answerFor(first))};
    LyricsModel other(again, QUrl("http://127.0.0.1:1"), sleep.sleep(), s_one);
    other.load(Song{first, "Alpha", 180.0});
    settle();
    // Had the late answer been stored, this model would be Found with no request at all.
    EXPECT_EQ(again.gets, 1);
    EXPECT_EQ(other.state().kind, Kind::Found);
}
