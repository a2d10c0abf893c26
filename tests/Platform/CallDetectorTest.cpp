#include "Platform/CallDetector.h"
#include "Platform/Linux/PulseCallDetector.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CallDetector, aRunningMicrophoneOfAnotherProcessIsACall)
{
    constexpr qint64 own = 4242;
    const SourceOutput recording{1234, false, false};
    struct Case
    {
        const char *name;
        QList<SourceOutput> outputs;
        bool expected;
    };
    const Case cases[] = {
        {"nothing records", {}, false},
        {"another process records from a microphone", {recording}, true},
        {"a corked stream is paused", {{1234, true, false}}, false},
        {"recording what the speakers play is no call", {{1234, false, true}}, false},
        {"our own recording is no call", {{own, false, false}}, false},
        {"a stream of an unknown process counts", {{std::nullopt, false, false}}, true},
        {"one live stream among idle ones is enough",
         {{1234, true, false}, {own, false, false}, {99, false, true}, recording},
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CallDetector::isCall(c.outputs, own), c.expected);
    }
}

TEST(PulseCallDetector, noSoundServerMeansNoCall)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    qputenv("PULSE_SERVER", "unix:" + dir.filePath("missing").toLocal8Bit());
    PulseCallDetector detector;
    EXPECT_EQ(detector.sourceOutputs(), std::nullopt);
    EXPECT_FALSE(detector.callInProgress());
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}
