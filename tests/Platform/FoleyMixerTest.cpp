/*
 * Plays short sample arrays through the mixer's voices and compares what comes out, sample by
 * sample, with sums worked out by hand. Each test opens the mixer for reading, starts voices with
 * play and then reads blocks of frames from it, as a sound sink would. Around the reads,
 * framesLeft tells how much of the longest voice is still to come.
 */
#include "Platform/FoleyMixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<float> pull(FoleyMixer &mixer, qint64 frames)
{
    // The fill of -7 lies outside the range from -1 to 1, so a frame the mixer leaves unwritten
    // fails the comparison instead of passing for silence.
    std::vector<float> out(std::size_t(frames), -7.0f);
    EXPECT_EQ(mixer.read(reinterpret_cast<char *>(out.data()), frames * qint64(sizeof(float))),
              frames * qint64(sizeof(float)))
        << "the mixer never runs dry";
    return out;
}

} // namespace

TEST(FoleyMixer, mixesVoicesAndFillsSilenceAfter)
{
    const std::vector<float> a{0.5f, 0.5f, 0.5f};
    const std::vector<float> b{0.25f, -0.25f};
    FoleyMixer mixer;
    mixer.open(QIODevice::ReadOnly);
    mixer.play(0, a.data(), qint64(a.size()), 0.5f);
    mixer.play(1, b.data(), qint64(b.size()), 1.0f);
    EXPECT_EQ(mixer.framesLeft(), 3);

    // Voice 0 is halved: 0.5 * 0.5 + 0.25 = 0.5, then 0.25 - 0.25 = 0. The next read gets voice
    // 0's last 0.25 and two frames of padding.
    EXPECT_EQ(pull(mixer, 2), (std::vector<float>{0.5f, 0.0f}));
    EXPECT_EQ(mixer.framesLeft(), 1);
    EXPECT_EQ(pull(mixer, 3), (std::vector<float>{0.25f, 0.0f, 0.0f}));
    EXPECT_EQ(mixer.framesLeft(), 0);
}

TEST(FoleyMixer, aVoiceStartedAgainCutsItsSound)
{
    const std::vector<float> first(100, 0.5f);
    const std::vector<float> second{0.1f};
    FoleyMixer mixer;
    mixer.open(QIODevice::ReadOnly);
    mixer.play(2, first.data(), qint64(first.size()), 1.0f);
    pull(mixer, 10);
    // Ninety frames of the first sound remain here. If they were kept or mixed in, 0.5 would show
    // in the next read.
    mixer.play(2, second.data(), 1, 1.0f);
    EXPECT_EQ(pull(mixer, 3), (std::vector<float>{0.1f, 0.0f, 0.0f}));
    EXPECT_EQ(mixer.framesLeft(), 0);
}

TEST(FoleyMixer, stopAllSilencesEveryVoice)
{
    const std::vector<float> sound(100, 0.5f);
    FoleyMixer mixer;
    mixer.open(QIODevice::ReadOnly);
    for (int voice = 0; voice < FoleyMixer::voiceCount; ++voice)
        mixer.play(voice, sound.data(), qint64(sound.size()), 0.25f);
    mixer.stopAll();
    EXPECT_EQ(mixer.framesLeft(), 0) << "a stop still queued already counts";
    EXPECT_EQ(pull(mixer, 2), (std::vector<float>{0.0f, 0.0f}));
}

TEST(FoleyMixer, clipsToFullScaleInEitherFormat)
{
    const std::vector<float> loud{0.9f, -0.9f, 0.5f};
    struct Case
    {
        const char *name;
        FoleyMixer::SampleFormat format;
    };
    const Case cases[] = {{"float", FoleyMixer::SampleFormat::Float},
                          {"16-bit", FoleyMixer::SampleFormat::Int16}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FoleyMixer mixer;
        mixer.setSampleFormat(c.format);
        mixer.open(QIODevice::ReadOnly);
        for (int voice = 0; voice < 2; ++voice)
            mixer.play(voice, loud.data(), qint64(loud.size()), 1.0f);
        const QByteArray bytes = mixer.read(3 * mixer.bytesPerFrame());
        ASSERT_EQ(bytes.size(), 3 * mixer.bytesPerFrame());
        std::vector<double> values;
        for (int i = 0; i < 3; ++i) {
            if (c.format == FoleyMixer::SampleFormat::Float)
                values.push_back(reinterpret_cast<const float *>(bytes.constData())[i]);
            else
                values.push_back(reinterpret_cast<const qint16 *>(bytes.constData())[i] / 32767.0);
        }
        EXPECT_NEAR(values[0], 1.0, 1e-6);
        // Twice -0.9 is clipped at -1. In 16 bits that must be -32767, as -32768 / 32767 is about
        // -1.00003 and misses the tolerance.
        EXPECT_NEAR(values[1], -1.0, 1e-6);
        EXPECT_NEAR(values[2], 1.0, 1e-6);
    }
}

TEST(FoleyMixer, ignoresVoicesOutOfRange)
{
    const std::vector<float> sound{0.5f};
    FoleyMixer mixer;
    mixer.open(QIODevice::ReadOnly);
    // The first index past the end, a negative index and a null sample pointer each leave the
    // mixer silent.
    mixer.play(FoleyMixer::voiceCount, sound.data(), 1, 1.0f);
    mixer.play(-1, sound.data(), 1, 1.0f);
    mixer.play(0, nullptr, 1, 1.0f);
    EXPECT_EQ(mixer.framesLeft(), 0);
    EXPECT_EQ(pull(mixer, 1), (std::vector<float>{0.0f}));
}
