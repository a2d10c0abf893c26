#include "Platform/Foley.h"
#include "Core/Settings/Defaults.h"
#include "Core/Sound/FoleySynthesis.h"
#include "Platform/Linux/QtMediaPorts.h"
#include "Platform/LoadedMedia.h"
#include "Support/Fakes/FakeAudioOutput.h"
#include "Support/Fakes/FakeCallDetector.h"

#include <QPointer>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A Foley over a fake output, a fake call detector and a clock the test moves.
struct Rig
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    FakeCallDetector calls;
    FakeAudioOutput *output = new FakeAudioOutput;
    Foley::Clock::time_point now = Foley::Clock::time_point{} + 1000h;
    Foley foley{defaults, std::unique_ptr<AudioOutput>(output), calls, [this] { return now; }};

    // Pulls whole seconds' worth of sound, as a running sink would.
    void drain(std::chrono::milliseconds span)
    {
        output->pull(qint64(span.count()) * FoleySynthesis::sampleRate / 1000);
    }
};

std::chrono::nanoseconds lengthOf(FoleySound sound)
{
    return std::chrono::nanoseconds(
        qint64(FoleySynthesis::samples(sound).size() * 1e9 / FoleySynthesis::sampleRate));
}

} // namespace

TEST(Foley, playsAtTheVolumeTimesTheSoundsGain)
{
    struct Case
    {
        const char *name;
        double volume;
        FoleySound sound;
        float expectedFactor;
    };
    const Case cases[] = {
        {"full volume gives failed 0.9", 1.0, FoleySound::failed, 0.9f},
        {"the default volume", 0.8, FoleySound::done, 0.8f * 0.7f},
        {"a stored volume above 1 plays at full volume", 3.0, FoleySound::clear, 0.4f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.defaults.setDouble("soundVolume", c.volume);
        rig.foley.preview(c.sound);
        const std::vector<float> samples = FoleySynthesis::samples(c.sound);
        const std::vector<float> heard = rig.output->pull(qint64(samples.size()) + 10);
        for (std::size_t i = 0; i < samples.size(); i += 97)
            ASSERT_NEAR(heard[i], samples[i] * c.expectedFactor, 1e-6) << i;
        EXPECT_EQ(heard.back(), 0.0f) << "silence after the sound";
    }
}

// At the session's end the output closes at once, a sound playing or not, and nothing plays
// after.
TEST(Foley, endClosesTheOutputForGood)
{
    Rig rig;
    rig.foley.preview(FoleySound::done);
    ASSERT_TRUE(rig.foley.isRunning());
    const QPointer<AudioOutput> output(rig.output);
    rig.foley.end();
    EXPECT_TRUE(output.isNull());
    EXPECT_FALSE(rig.foley.isRunning());
    rig.foley.preview(FoleySound::done);
    rig.now += std::chrono::minutes(1);
    rig.foley.stopWhenQuiet();
    EXPECT_FALSE(rig.foley.isRunning());
}

TEST(Foley, volumeZeroSilencesPreviewsWithoutStartingTheOutput)
{
    Rig rig;
    rig.defaults.setDouble("soundVolume", 0);
    rig.foley.preview(FoleySound::done);
    EXPECT_EQ(rig.output->starts, 0);
    EXPECT_FALSE(rig.foley.isRunning());
    EXPECT_EQ(rig.foley.stopDeadline(), std::nullopt);
}

TEST(Foley, aFifthSoundTakesOverTheVoiceUsedLongestAgo)
{
    Rig rig;
    rig.defaults.setDouble("soundVolume", 1.0);
    const FoleySound played[] = {FoleySound::eyeBreak,
                                 FoleySound::needsYou,
                                 FoleySound::failed,
                                 FoleySound::tick,
                                 FoleySound::clear};
    for (FoleySound sound : played)
        rig.foley.preview(sound);

    const qint64 frames = 30000;
    const std::vector<float> heard = rig.output->pull(frames);
    std::vector<float> expected(frames, 0.0f);
    for (FoleySound sound : {played[1], played[2], played[3], played[4]}) {
        const std::vector<float> samples = FoleySynthesis::samples(sound);
        for (std::size_t i = 0; i < std::min(samples.size(), expected.size()); ++i)
            expected[i] += samples[i] * float(gain(sound));
    }
    for (qint64 i = 0; i < frames; ++i)
        ASSERT_NEAR(heard[i], std::clamp(expected[i], -1.0f, 1.0f), 1e-5) << i;
}

TEST(Foley, outputStopsOnlyAfterTheQuietPeriodFollowingTheLastSound)
{
    Rig rig;
    const auto start = rig.now;
    rig.foley.preview(FoleySound::done);
    ASSERT_TRUE(rig.foley.isRunning());
    EXPECT_EQ(rig.foley.stopDeadline(), start + lengthOf(FoleySound::done) + 8s);

    // Each play pushes the stop further out.
    rig.now += 1s;
    rig.drain(1000ms);
    rig.foley.preview(FoleySound::clear);
    const auto deadline = start + 1s + lengthOf(FoleySound::clear) + 8s;
    EXPECT_EQ(rig.foley.stopDeadline(), deadline);

    rig.drain(2000ms);
    rig.now = deadline - 1ms;
    rig.foley.stopWhenQuiet();
    EXPECT_TRUE(rig.foley.isRunning()) << "still within the quiet period";
    EXPECT_EQ(rig.output->stops, 0);

    rig.now = deadline;
    rig.foley.stopWhenQuiet();
    EXPECT_FALSE(rig.foley.isRunning());
    EXPECT_EQ(rig.output->stops, 1);
    EXPECT_EQ(rig.foley.stopDeadline(), std::nullopt);

    // The next sound starts it again, with every voice fresh.
    rig.foley.preview(FoleySound::tick);
    EXPECT_TRUE(rig.foley.isRunning());
    EXPECT_EQ(rig.output->starts, 2);
}

TEST(Foley, aSoundNotYetDrainedKeepsTheOutputRunning)
{
    Rig rig;
    rig.foley.preview(FoleySound::eyeBreak);
    // The sink stalled: nothing was pulled by the deadline.
    rig.drain(1000ms);
    rig.now = *rig.foley.stopDeadline();
    rig.foley.stopWhenQuiet();
    EXPECT_TRUE(rig.foley.isRunning());
    EXPECT_EQ(rig.foley.stopDeadline(), rig.now + lengthOf(FoleySound::eyeBreak) - 1s + 8s);

    rig.drain(5000ms);
    rig.now = *rig.foley.stopDeadline();
    rig.foley.stopWhenQuiet();
    EXPECT_FALSE(rig.foley.isRunning());
}

TEST(Foley, anOutputThatFailsToStartIsRetriedOnceThenOnTheNextPlay)
{
    struct Case
    {
        const char *name;
        int failingStarts;
        bool playsFirst;
        int startsAfterSecondPlay;
    };
    const Case cases[] = {
        {"one failure recovers with a fresh output", 1, true, 2},
        {"two failures leave that play silent", 2, false, 3},
        {"no device at all stays silent, never an error", 100, false, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.output->failingStarts = c.failingStarts;
        rig.foley.preview(FoleySound::done);
        EXPECT_EQ(rig.foley.isRunning(), c.playsFirst);
        EXPECT_EQ(rig.foley.stopDeadline().has_value(), c.playsFirst);
        rig.foley.preview(FoleySound::done);
        EXPECT_EQ(rig.output->starts, c.startsAfterSecondPlay);
    }
}

TEST(Foley, anOutputChangeReopensTheOutputOnTheNextPlay)
{
    Rig rig;
    rig.foley.preview(FoleySound::done);
    const int resets = rig.output->resets;
    rig.output->changeOutputs();
    EXPECT_TRUE(rig.foley.isRunning()) << "nothing is cut until the next play";
    rig.foley.preview(FoleySound::done);
    EXPECT_EQ(rig.output->resets, resets + 1);
    EXPECT_EQ(rig.output->starts, 2);
    EXPECT_TRUE(rig.foley.isRunning());
}

TEST(Foley, playAsksTheRulesAndTheCallTest)
{
    struct Case
    {
        const char *name;
        bool muteDuringCalls;
        bool inCall;
        bool night;
        bool plays;
        int asked;
    };
    const Case cases[] = {
        {"no call plays", true, false, false, true, 1},
        {"a call mutes", true, true, false, false, 1},
        {"night mutes without asking", true, true, true, false, 0},
        {"calls ignored when not muting", false, true, false, true, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        rig.defaults.setBool("muteDuringCalls", c.muteDuringCalls);
        rig.calls.inCall = c.inCall;
        rig.foley.play(FoleySound::done, c.night);
        EXPECT_EQ(rig.foley.isRunning(), c.plays);
        EXPECT_EQ(rig.calls.asked, c.asked);
    }
}

TEST(Foley, noSoundServerIsSilenceNotAnError)
{
    // Set before the first audio call: the sound server is looked up once.
    QTemporaryDir dir;
    qputenv("PULSE_SERVER", "unix:" + dir.filePath("missing").toLocal8Bit());
    Defaults defaults(dir.path());
    FakeCallDetector calls;
    QtMediaPorts media;
    Foley foley(defaults, std::make_unique<LoadedAudioOutput>([&media] { return &media; }), calls);
    foley.preview(FoleySound::tick);
    foley.play(FoleySound::done, false);
    // The sink is set up on the sound thread, which finds no server.
    EXPECT_FALSE(QTest::qWaitFor([&] { return foley.isRunning(); }, 2000));
}

namespace {

class SlowMedia;

// A sound server that takes its time: opening the sink waits for the gate
// (five seconds at most).
class SlowSink final : public AudioSinkPort
{
public:
    explicit SlowSink(SlowMedia &media)
        : m_media(media)
    {}
    ~SlowSink() override;

    void watchOutputs(std::function<void()>) override {}
    std::optional<Samples> open(int, double) override;
    bool isOpen() const override { return m_open; }
    void start(QIODevice *) override { m_running = true; }
    void stop() override { m_running = false; }
    void close() override { m_open = m_running = false; }
    bool isRunning() const override { return m_running; }

private:
    SlowMedia &m_media;
    bool m_open = false;
    bool m_running = false;
};

class SlowMedia final : public MediaPorts
{
public:
    std::unique_ptr<AudioSinkPort> audioSink() override
    {
        return std::make_unique<SlowSink>(*this);
    }
    std::unique_ptr<CameraPort> camera() override { return nullptr; }
    std::optional<QList<SourceOutput>> recordings(std::chrono::milliseconds) override
    {
        return std::nullopt;
    }

    QSemaphore gate;
    std::atomic<bool> opening = false;
    std::atomic<bool> opened = false;
    // The thread the sink was destroyed on.
    std::atomic<QThread *> endedOn = nullptr;
};

SlowSink::~SlowSink()
{
    m_media.endedOn = QThread::currentThread();
}

std::optional<AudioSinkPort::Samples> SlowSink::open(int, double)
{
    m_media.opening = true;
    m_media.gate.tryAcquire(1, 5000);
    m_open = m_media.opened = true;
    return Samples::Float;
}

// A Foley over the slow sound server, through the sound thread.
struct SlowRig
{
    QTemporaryDir dir;
    Defaults defaults{dir.path()};
    FakeCallDetector calls;
    SlowMedia media;
    Foley foley{defaults, std::make_unique<LoadedAudioOutput>([this] { return &media; }), calls};
};

} // namespace

TEST(Foley, aSlowSoundServerNeverHoldsTheMainThread)
{
    SlowRig rig;
    SlowMedia &media = rig.media;
    Foley &foley = rig.foley;
    foley.preview(FoleySound::tick);
    EXPECT_FALSE(media.opened) << "the sound waited for the sound server";
    EXPECT_FALSE(foley.isRunning());
    media.gate.release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return foley.isRunning(); }, 5000));
    // Running now: the next sound goes straight to the mixer.
    foley.preview(FoleySound::done);
    EXPECT_TRUE(foley.isRunning());
}

// The sink ends on its own thread even when the output ends while that thread is still busy
// with it, as with a sound server that fails at logout: ended on the main thread, the sound
// library stops timers that are not that thread's and runs the main thread's events there.
TEST(Foley, theSinkEndsOnItsOwnThreadWhenTheOutputEndsWhileItIsBusy)
{
    SlowRig rig;
    SlowMedia &media = rig.media;
    Foley &foley = rig.foley;
    foley.preview(FoleySound::tick);
    ASSERT_TRUE(QTest::qWaitFor([&] { return media.opening.load(); }, 5000));
    // Let go once the end has asked for the sink to go; this does not time anything.
    std::thread release([&media] {
        std::this_thread::sleep_for(300ms);
        media.gate.release();
    });
    foley.end();
    release.join();
    EXPECT_TRUE(media.opened);
    ASSERT_NE(media.endedOn.load(), nullptr) << "the sink was never destroyed";
    EXPECT_NE(media.endedOn.load(), QThread::currentThread()) << "destroyed on the main thread";
}
