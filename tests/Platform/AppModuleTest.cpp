/*
 * Loads the shared modules from the staging directory and follows them from their raw bytes to the
 * objects they make. installedPath gives the path, resolve looks up a symbol in the file, and
 * entry returns the typed ports, which then make players, sinks, locators and a calendar service.
 * The failure tests use missing, garbage and shortened files, and sources that return nullptr, and
 * expect null or a named damage. The header tests edit ELF fields directly, so they need a
 * platform with elf.h and link.h.
 */
#include "Platform/AppModule.h"
#include "Core/Calendar/CalendarService.h"
#include "Faces/Backdrops/VideoPorts.h"
#include "Platform/FoleyMixer.h"
#include "Platform/LoadedFaceDetector.h"
#include "Platform/LoadedMedia.h"
#include "Platform/LoadedPlaceLocator.h"
#include "Platform/ModuleFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <elf.h>
#include <link.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Treats the stage's bin as the application's directory, so the path leads to lib/velmarch/modules
// beside it.
QString staged(const QString &fileName)
{
    return AppModule::installedPath(QStringLiteral(VELMARCH_STAGE_DIR "/bin"), fileName);
}

// A variable of the environment set for as long as this lives.
class SetVariable
{
public:
    // Only the pointer to the name is kept, so the name must outlive the object; string literals
    // do.
    SetVariable(const char *name, const QByteArray &value)
        : m_name(name)
        , m_previous(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~SetVariable()
    {
        // qgetenv gives a null array for a variable that was not set, and an empty one for a
        // variable set to nothing. Testing for null restores each as it was.
        if (m_previous.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, m_previous);
    }

private:
    const char *m_name;
    QByteArray m_previous;
};

TEST(AppModule, looksInLibVelmarchOfTheApplicationsPrefix)
{
    EXPECT_EQ(AppModule::installedPath(QStringLiteral("/usr/bin"), QStringLiteral("x.so")),
              QStringLiteral("/usr/lib/velmarch/modules/x.so"));
}

// Each module is staged where the application looks, loads with all its
// symbols and exports its entry point.
TEST(AppModule, theStagedModulesLoadAndExportTheirEntries)
{
    const struct
    {
        QString file;
        const char *entry;
    } modules[] = {
        {LoadedFaceDetector::FileName, LoadedFaceDetector::MakeSymbol},
        {MediaPorts::FileName, MediaPorts::EntrySymbol},
        {PositioningPorts::FileName, PositioningPorts::EntrySymbol},
        {VideoPorts::FileName, VideoPorts::EntrySymbol},
        {CalendarPorts::FileName, CalendarPorts::EntrySymbol},
    };
    for (const auto &m : modules) {
        SCOPED_TRACE(m.file.toStdString());
        const QString path = staged(m.file);
        // Stops here when the file is not there, so a missing module is not reported as a missing
        // symbol.
        ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_NE(AppModule::resolve(path, m.entry), nullptr);
        // An unknown name gives null even in a good module, so the check above shows a real
        // lookup.
        EXPECT_EQ(AppModule::resolve(path, "noSuchSymbol"), nullptr);
    }
    EXPECT_EQ(AppModule::resolve(QStringLiteral("/nonexistent/x.so"),
                                 LoadedFaceDetector::MakeSymbol),
              nullptr);
}

// The staged modules' objects work through the classes the application
// defines: a video is checked, a locator and an audio sink are made, the
// sound server is asked.
TEST(AppModule, theStagedModulesWorkThroughTheApplicationsClasses)
{
    VideoPorts *video = AppModule::entry<VideoPorts>(staged(VideoPorts::FileName),
                                                     VideoPorts::EntrySymbol);
    ASSERT_NE(video, nullptr);
    const QUrl clip = QUrl::fromLocalFile(
        QStringLiteral(VELMARCH_TEST_DATA "/backdrops/clip.webm"));
    // Empty until the callback has run, which keeps "no answer yet" apart from "not usable".
    std::optional<bool> usable;
    // The returned object is held while qWaitFor runs the event loop for up to ten seconds, and
    // the callback writes to a local of this test.
    std::unique_ptr<QObject> check = video->check(clip, [&](bool ok) { usable = ok; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return usable.has_value(); }, 10000));
    EXPECT_TRUE(*usable);
    check.reset();
    std::unique_ptr<VideoLoopPort> loop = video->loop(clip, [] {});
    ASSERT_NE(loop, nullptr);
    // Making the loop does not start it.
    EXPECT_FALSE(loop->isPlaying());

    PositioningPorts *positioning
        = AppModule::entry<PositioningPorts>(staged(PositioningPorts::FileName),
                                             PositioningPorts::EntrySymbol);
    ASSERT_NE(positioning, nullptr);
    EXPECT_NE(positioning->locator(), nullptr);

    MediaPorts *media = AppModule::entry<MediaPorts>(staged(MediaPorts::FileName),
                                                     MediaPorts::EntrySymbol);
    ASSERT_NE(media, nullptr);
    EXPECT_NE(media->audioSink(), nullptr);
    EXPECT_NE(media->camera(), nullptr);
    QTemporaryDir dir;
    {
        // Points at a socket that does not exist, so no sound server answers and the result is an
        // empty optional. The block ends the override before the calendar part.
        const SetVariable server("PULSE_SERVER", "unix:" + dir.filePath("missing").toLocal8Bit());
        EXPECT_EQ(media->recordings(std::chrono::milliseconds(500)), std::nullopt);
    }

    // Without the desktop's calendar service a read ends at once, told from
    // the service's own thread.
    CalendarPorts *calendars = AppModule::entry<CalendarPorts>(staged(CalendarPorts::FileName),
                                                               CalendarPorts::EntrySymbol);
    ASSERT_NE(calendars, nullptr);
    // Stays set to the end of the test, because the service works on its own thread after read
    // returns. Declared before the service, it is also restored after the service is gone.
    const SetVariable bus("DBUS_SESSION_BUS_ADDRESS",
                          "unix:path=" + dir.filePath("missing").toLocal8Bit());
    std::unique_ptr<CalendarService> service = calendars->service();
    ASSERT_NE(service, nullptr);
    // The answer comes on another thread. The two plain variables are written before this flag is
    // set and read only after it is seen true, which makes reading them here well defined.
    std::atomic<bool> answered = false;
    // Starts as true, so that false can only have come from the answer.
    bool reachable = true;
    std::thread::id answeredOn;
    const QDateTime now = QDateTime::currentDateTime();
    service->read(now, now.addDays(7), {}, [&](CalendarService::Reading reading) {
        reachable = reading.reachable;
        answeredOn = std::this_thread::get_id();
        answered = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered.load(); }, 10000));
    EXPECT_FALSE(reachable);
    EXPECT_NE(answeredOn, std::this_thread::get_id());
}

// A module that is missing or is no library leaves its facility absent, as
// on a machine without it: no sound, no camera, no call, no location.
TEST(AppModule, aMissingOrBrokenModuleActsAsTheFacilityAbsent)
{
    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral("media.so")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a library");
    broken.close();
    // A path with no file and a file that is plain text both give null.
    for (const QString &path : {dir.filePath(QStringLiteral("missing.so")), broken.fileName()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(AppModule::entry<MediaPorts>(path, MediaPorts::EntrySymbol), nullptr);
    }

    const MediaSource none = [] { return nullptr; };
    FoleyMixer mixer;
    LoadedAudioOutput audio(none);
    // Found missing on the sound thread; from then on it says so at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !audio.start(mixer); }, 5000));
    EXPECT_FALSE(audio.isRunning());
    audio.stop();
    audio.reset();

    LoadedCameraFeed camera(none);
    QSignalSpy running(&camera, &CameraFeed::running);
    camera.start([](const std::function<GreyFrame()> &) {});
    // No event loop has run since start, so the signal must have come during the call itself. It
    // carries false.
    ASSERT_EQ(running.count(), 1);
    EXPECT_FALSE(running.first().first().toBool());
    camera.stop();

    EXPECT_FALSE(LoadedCallDetector(none).callInProgress());

    LoadedPlaceLocator locator([] { return nullptr; });
    bool answered = false;
    locator.locate([&](PlaceLocator::Answer answer) {
        answered = true;
        EXPECT_FALSE(answer.fix);
        EXPECT_EQ(answer.failure, PlaceLocator::Failure::NoService);
    });
    // Checked without waiting: with no service the answer arrives before locate returns.
    EXPECT_TRUE(answered);
}

// A module cut short maps its segments past the end of the file, and the
// loader's first touch of them is SIGBUS: the check refuses it first.
TEST(AppModule, aModuleCutShortIsRefusedBeforeItIsMapped)
{
    QTemporaryDir dir;
    for (const QString &name : {MediaPorts::FileName, VideoPorts::FileName}) {
        SCOPED_TRACE(name.toStdString());
        QFile whole(staged(name));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        EXPECT_EQ(ModuleFile::damage(bytes, bytes.size()), QString());

        QFile cut(dir.filePath(name));
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The first half keeps the headers, so the damage found is segments running past the end,
        // not a bad header.
        cut.write(bytes.left(bytes.size() / 2));
        // Closed first so that the bytes are in the file when resolve and check read it.
        cut.close();
        EXPECT_EQ(AppModule::resolve(cut.fileName(), MediaPorts::EntrySymbol), nullptr);
        EXPECT_TRUE(ModuleFile::check(cut.fileName()).startsWith(u"cut short"));
    }
}

TEST(ModuleFile, namesTheDamageOfTheHeaders)
{
    QFile file(staged(MediaPorts::FileName));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray whole = file.readAll();
    QByteArray otherClass = whole;
    // Byte 4 of an ELF file holds its class. Writing to the copy detaches it, so the original
    // bytes stay whole for the other cases.
    otherClass[4] = 1; // 32-bit
    QByteArray noTable = whole;
    // Sets the offset of the program headers to all ones, the largest its type holds, so the table
    // seems to lie past the end of any file.
    std::memset(noTable.data() + offsetof(ElfW(Ehdr), e_phoff), 0xff, sizeof(ElfW(Off)));
    struct Case
    {
        const char *name;
        QByteArray start;
        qint64 size;
        QString damage;
    };
    // The start and the size are given apart, so the first case passes with only HeaderBytes of
    // the file and its true length. 20 bytes are too few for an ELF header. 100 hold the 64 bytes
    // of a 64-bit one but not a whole 56-byte program header after it. 4096 reach past the table,
    // but the segments go on beyond them.
    const Case cases[] = {
        {"whole", whole.left(ModuleFile::HeaderBytes), whole.size(), {}},
        {"text", "not a library", 13, u"not an ELF file"_qs},
        {"header only", whole.left(20), 20, u"not an ELF file"_qs},
        {"another class", otherClass, whole.size(), u"not a module of this machine"_qs},
        {"headers cut", whole.left(100), 100, u"program headers missing or past the end"_qs},
        {"table far out", noTable, whole.size(), u"program headers missing or past the end"_qs},
        {"only the first page", whole.left(4096), 4096, u"cut short"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString damage = ModuleFile::damage(c.start, c.size);
        // Every string starts with the empty one, so the undamaged case needs its own test for
        // emptiness. The others compare only the beginning, as a message may go on with details.
        EXPECT_TRUE(c.damage.isEmpty() ? damage.isEmpty() : damage.startsWith(c.damage))
            << damage.toStdString();
    }
}

} // namespace
