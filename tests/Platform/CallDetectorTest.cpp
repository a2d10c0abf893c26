/*
 * Checks when recording streams count as a call, first as a pure decision over lists of streams,
 * then through the loaded detector with no sound server or no module behind it.
 */
#include "Platform/CallDetector.h"
#include "Platform/Linux/QtMediaPorts.h"
#include "Platform/LoadedMedia.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CallDetector, aRunningMicrophoneOfAnotherProcessIsACall)
{
    constexpr qint64 own = 4242;
    // The fields are the recording process, whether the stream is corked, and whether it records
    // what the speakers play. Only a stream with both flags false and a process other than our own
    // makes a call.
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

TEST(LoadedCallDetector, noSoundServerOrNoModuleMeansNoCall)
{
    QTemporaryDir dir;
    const QByteArray previous = qgetenv("PULSE_SERVER");
    // The socket path lies in a fresh temporary directory where nothing listens, so a sound server
    // running on the machine cannot answer instead.
    qputenv("PULSE_SERVER", "unix:" + dir.filePath("missing").toLocal8Bit());
    QtMediaPorts media;
    EXPECT_EQ(media.recordings(std::chrono::milliseconds(500)), std::nullopt);
    EXPECT_FALSE(LoadedCallDetector([&media] { return &media; }).callInProgress());
    EXPECT_FALSE(LoadedCallDetector([] { return nullptr; }).callInProgress());
    // A null value means the variable was not set; it is then removed again, since setting it
    // empty would leave a different environment for later tests.
    if (previous.isNull())
        qunsetenv("PULSE_SERVER");
    else
        qputenv("PULSE_SERVER", previous);
}
