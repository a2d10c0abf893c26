/*
 * Exercises a settings store that keeps typed values in defaults.json inside the directory it is
 * given. A value goes in through a typed setter and comes back through a reader that falls back to
 * the registered default, or through a stored reader that gives nullopt when the stored type does
 * not match. Most tests open a second Defaults on the same directory, because the first one also
 * holds its values in memory and would hide a save that never reached the disk. The later tests
 * break the file, or the write itself, and check what stays on disk and what stays in memory.
 * Message handlers and the file size limit belong to the whole process, so the tests put them
 * back.
 */
#include "Core/Settings/Defaults.h"
#include "Support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <functional>

#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Returns void because ASSERT_TRUE leaves the function with a plain return. The file is flushed
// and closed when it goes out of scope, so a store opened afterwards sees all the bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Spins the event loop until the condition holds or a few seconds pass.
bool waitFor(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition that came true during the last round of
    // events still counts when the time is up.
    return condition();
}

} // namespace

TEST(Defaults, everyTypeSurvivesARestart)
{
    QTemporaryDir dir;
    {
        // The inner scope ends this store before the next one is built, so the values below can
        // come only from the disk.
        Defaults defaults(dir.path());
        defaults.setBool("b", true);
        defaults.setInteger("i", -42);
        defaults.setDouble("d", 0.55);
        defaults.setString("s", "board1");
        defaults.setStringList("l", {"note"});
        // The length is given because a conversion from a plain C string would stop at the
        // embedded zero. The 16 bytes are 13 of text, the zero, 0xff and the literal's own
        // terminator.
        defaults.setData("hotKey", QByteArray("{\"keyCode\":2}\0\xff", 16));
        // Text shaped like a JSON object must come back as text and not be taken for stored bytes.
        defaults.setString("looksLikeData", "{\"$data\":\"AA==\"}");
    }
    Defaults defaults(dir.path());
    EXPECT_EQ(defaults.boolValue("b"), true);
    EXPECT_EQ(defaults.integer("i"), -42);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("d"), 0.55);
    EXPECT_EQ(defaults.string("s"), "board1");
    EXPECT_EQ(defaults.stringList("l"), QStringList{"note"}) << "a one-element list stays a list";
    EXPECT_EQ(defaults.data("hotKey"), QByteArray("{\"keyCode\":2}\0\xff", 16));
    EXPECT_EQ(defaults.storedType("hotKey"), Defaults::Type::Data);
    EXPECT_EQ(defaults.storedType("looksLikeData"), Defaults::Type::String)
        << "data and text stay apart";
    // The stored readers do not convert: bytes asked for as a string give nullopt.
    EXPECT_EQ(defaults.storedString("hotKey"), std::nullopt);
}

TEST(Defaults, wrongTypeReadsAsTheRegisteredDefault)
{
    QTemporaryDir dir;
    // Four of these values have a type their key cannot use. The 3 under typeScale is the
    // exception, since a whole number is accepted where a double is wanted.
    writeFile(
        dir.filePath("defaults.json"),
        R"({"idleMinutes": "ten", "watch.terminal": 1, "typeScale": 3, "facesOn": ["a", 2], "theme": 7})");
    Defaults defaults(dir.path());
    defaults.registerDefault("idleMinutes", Defaults::Type::Integer, 5);
    defaults.registerDefault("watch.terminal", Defaults::Type::Bool, true);
    defaults.registerDefault("typeScale", Defaults::Type::Double, 1.0);
    defaults.registerDefault("facesOn", Defaults::Type::StringList, QStringList{"digitalClock"});
    defaults.registerDefault("theme", Defaults::Type::String, "dark");

    EXPECT_EQ(defaults.integer("idleMinutes"), 5);
    EXPECT_EQ(defaults.boolValue("watch.terminal"), true);
    EXPECT_DOUBLE_EQ(defaults.doubleValue("typeScale"), 3.0) << "a whole number is a double too";
    // One element that is not a string rejects the whole list; "a" is not kept on its own.
    EXPECT_EQ(defaults.stringList("facesOn"), QStringList{"digitalClock"});
    EXPECT_EQ(defaults.string("theme"), "dark");
    EXPECT_EQ(defaults.integer("unregistered"), 0);
    // The wrong value is still in the store. contains() asks only whether the key is there, while
    // storedInteger() also wants the type to match.
    EXPECT_EQ(defaults.storedInteger("idleMinutes"), std::nullopt);
    EXPECT_TRUE(defaults.contains("idleMinutes"));
}

// Lives outside the test because a Qt message handler is a plain function pointer and cannot
// capture a local list.
static QStringList s_warnings;

static void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        s_warnings.append(message);
}

TEST(Defaults, aWrongTypeIsWarnedOncePerValue)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("defaults.json"), R"({"idleMinutes": "ten"})");
    Defaults defaults(dir.path());
    // Cleared after the store is built, so anything logged while loading is not counted with the
    // reads.
    s_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);

    // Nothing is registered in this test: the 5 is the default a new store already has for this
    // key.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(defaults.integer("idleMinutes"), 5);
    const qsizetype afterReads = s_warnings.size();
    // Still the wrong type, but a different value, so the two reads that follow add one warning
    // between them and the total goes from 1 to 2.
    defaults.setString("idleMinutes", "eleven");
    defaults.integer("idleMinutes");
    defaults.integer("idleMinutes");
    const qsizetype afterNewValue = s_warnings.size();

    // Put back before the checks, since a failing ASSERT returns from the test and would leave the
    // handler installed for the tests after it.
    qInstallMessageHandler(previous);
    EXPECT_EQ(afterReads, 1) << "a face reading on every frame warns once";
    EXPECT_EQ(afterNewValue, 2) << "a new wrong value is worth one more";
    ASSERT_FALSE(s_warnings.isEmpty());
    EXPECT_TRUE(s_warnings.first().contains("idleMinutes"));
}

TEST(Defaults, changesNotifyPerKeyAndOnceCoalesced)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    QSignalSpy changed(&defaults, &Defaults::changed);
    QSignalSpy coalesced(&defaults, &Defaults::defaultsChanged);

    // Of these four calls, the first set of "a" and the set of "b" change something, which gives
    // two signals. They are emitted within the call, before any event is processed.
    defaults.setInteger("a", 1);
    defaults.setInteger("a", 1);
    defaults.setString("b", "x");
    defaults.remove("missing");
    EXPECT_EQ(changed.count(), 2) << "an equal value and a missing key change nothing";
    EXPECT_EQ(coalesced.count(), 0) << "the coalesced signal waits for the event loop";
    QCoreApplication::processEvents();
    EXPECT_EQ(coalesced.count(), 1);
}

TEST(Defaults, anotherWriterIsReadBack)
{
    QTemporaryDir dir;
    Defaults defaults(dir.path());
    defaults.setInteger("idleMinutes", 5);
    defaults.setString("theme", "dark");
    // Created after the store's own two writes, so what it records comes from the other writer.
    QSignalSpy changed(&defaults, &Defaults::changed);

    Defaults other(dir.path());
    other.setInteger("idleMinutes", 1);
    other.remove("theme");

    // The other writer's change may arrive late, so the event loop is run until both the new value
    // and the removal are visible.
    ASSERT_TRUE(waitFor(
        [&] { return defaults.integer("idleMinutes") == 1 && !defaults.contains("theme"); }));
    // The first argument of the signal is the key. Only the presence of both keys is checked, not
    // the order or number of signals.
    QStringList keys;
    for (const QList<QVariant> &args : changed)
        keys.append(args.at(0).toString());
    EXPECT_TRUE(keys.contains("idleMinutes"));
    EXPECT_TRUE(keys.contains("theme"));
}

TEST(Defaults, anUnreadableFileIsKeptAsideNotOverwritten)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("defaults.json"), "{ not json");
    Defaults defaults(dir.path());
    defaults.setBool("chime", false);

    // The broken file is renamed with a suffix that varies, so it is looked up by pattern.
    const QStringList aside = QDir(dir.path()).entryList({"defaults.json.bad-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(dir.filePath(aside.first()));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{ not json"));

    // A fresh store shows that the file written in place of the broken one can be read.
    Defaults reread(dir.path());
    EXPECT_EQ(reread.storedBool("chime"), false);
}

TEST(Defaults, onlyARegularFileOfASaneSizeIsRead)
{
    struct Case
    {
        const char *name;
        // Puts the unusual file at the path before the store is opened there.
        std::function<void(const QString &path)> make;
    };
    const Case cases[] = {
        {"a link to a device that reads forever",
         [](const QString &path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); }},
        {"a FIFO, which would block the open",
         [](const QString &path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         }},
        {"a file past the size limit",
         [](const QString &path) {
             QFile file(path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             // One byte past the limit is the smallest size that must be turned away. Growing the
             // file with resize avoids building that much content in memory.
             ASSERT_TRUE(file.resize(Defaults::MaxFileSize + 1));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        c.make(path);
        Defaults defaults(dir.path());
        EXPECT_FALSE(defaults.contains("chime"));
        // QDir::System is needed here because QDir::Files alone leaves out a FIFO and a link to a
        // device.
        EXPECT_EQ(QDir(dir.path())
                      .entryList({"defaults.json.bad-*"}, QDir::Files | QDir::System)
                      .size(),
                  1)
            << "kept aside unread";
        defaults.setBool("chime", false);
        EXPECT_EQ(Defaults(dir.path()).storedBool("chime"), false) << "saving still works";
    }
}

TEST(Defaults, unreadableFilesInOneSecondAreEachKeptAside)
{
    QTemporaryDir dir;
    // One store stays open for all three rounds, so it has to notice at each save that the file
    // under it has been replaced by a broken one.
    Defaults defaults(dir.path());
    for (int i = 0; i < 3; ++i) {
        writeFile(dir.filePath("defaults.json"), "{ broken " + QByteArray::number(i));
        defaults.setInteger("n", i);
        EXPECT_EQ(Defaults(dir.path()).storedInteger("n"), i) << "the save was not skipped";
    }
    // The three rounds can fall within the same second, so a name made from the time alone would
    // collide and lose one of the files.
    const QStringList aside = QDir(dir.path()).entryList({"defaults.json.bad-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 3);
    QStringList kept;
    for (const QString &name : aside) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        kept << QString::fromUtf8(file.readAll());
    }
    // The names need not sort in the order the files were made, so the contents are sorted before
    // they are compared.
    kept.sort();
    EXPECT_EQ(kept, (QStringList{"{ broken 0", "{ broken 1", "{ broken 2"}));
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Warnings logged while it lives.
struct LoggedWarnings
{
    // Static because the handler lambda must capture nothing to convert to a function pointer. The
    // list is therefore shared by all instances, and the constructor empties it. Messages of every
    // type are kept, since the type argument is ignored.
    static inline QStringList s_lines;
    QtMessageHandler previous;
    LoggedWarnings()
        : previous(
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &line) {
                s_lines.append(line);
            }))
    {
        s_lines.clear();
    }
    ~LoggedWarnings() { qInstallMessageHandler(previous); }
};

// Writes of files past the given size fail with EFBIG, as a full disk fails them: a real
// failure of the write that also holds for root.
struct FileSizeLimit
{
    rlimit before{};
    // SIGXFSZ has to be ignored first, because its default action ends the process; once ignored,
    // the write returns EFBIG instead. The signal stays ignored afterwards, as the destructor
    // restores only the limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &before);
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        rlimit limited = before;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &before); }
};

} // namespace

TEST(Defaults, aSaveThatWouldNotBeReadBackIsRefusedAndTheLastGoodFileStays)
{
    // A store just under the limit, written compactly by someone else: our indented save of
    // it with one more key would pass the limit.
    QTemporaryDir dir;
    const QString path = dir.filePath("defaults.json");
    // The JSON around the filler takes 24 bytes, so the file ends 40 bytes below the limit and the
    // 200 characters added later cannot fit.
    const QByteArray filler(Defaults::MaxFileSize - 64, 'x');
    writeFile(path, R"({"chime":true,"note":")" + filler + R"("})");
    const QByteArray good = fileBytes(path);
    ASSERT_LE(good.size(), Defaults::MaxFileSize);

    Defaults defaults(dir.path());
    // Confirms that the large file was really loaded; otherwise the refusal below would be tested
    // on an empty store.
    ASSERT_EQ(defaults.storedBool("chime"), true);
    QSignalSpy changed(&defaults, &Defaults::changed);
    LoggedWarnings warnings;
    defaults.setString("theme", QString(200, u'y'));

    EXPECT_FALSE(defaults.contains("theme")) << "the change is refused, not half kept";
    EXPECT_EQ(changed.count(), 0);
    // Compared byte for byte: the file is still the compact one, so it was not even rewritten with
    // the same values.
    EXPECT_EQ(fileBytes(path), good);
    ASSERT_EQ(warnings.s_lines.size(), 1);
    EXPECT_TRUE(warnings.s_lines.first().contains("not saved"))
        << warnings.s_lines.first().toStdString();

    Defaults reread(dir.path());
    EXPECT_EQ(reread.storedBool("chime"), true) << "the next launch reads the last good file";
    EXPECT_TRUE(QDir(dir.path()).entryList({"defaults.json.bad-*"}, QDir::Files).isEmpty());

    // A change that fits is still saved.
    defaults.setBool("chime", false);
    EXPECT_EQ(Defaults(dir.path()).storedBool("chime"), false);
}

// Unlike a save refused for its size, a save the system fails keeps the change in memory and
// leaves it due, so a later call writes it.
TEST(Defaults, aFailedSaveIsWrittenAtTheNextSaveOpportunity)
{
    struct Case
    {
        const char *name;
        std::function<void(Defaults &)> next; // the next save opportunity
    };
    // The first and last calls change no value and would otherwise have nothing to save. They must
    // still write what is pending.
    const Case cases[] = {
        {"the same value set again", [](Defaults &d) { d.setString("note", QString(4096, u'n')); }},
        {"another key changed", [](Defaults &d) { d.setBool("chime", false); }},
        {"an absent key removed", [](Defaults &d) { d.remove("nothingHere"); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath("defaults.json");
        Defaults defaults(dir.path());
        defaults.setInteger("n", 1);
        const QByteArray before = fileBytes(path);
        {
            LoggedWarnings warnings;
            // 1024 bytes hold the small file with "n" but not the 4096 letters. The limit ends
            // with this block, so the next save can succeed.
            FileSizeLimit limit(1024);
            defaults.setString("note", QString(4096, u'n'));
            ASSERT_EQ(warnings.s_lines.size(), 1);
            const QString &line = warnings.s_lines.first();
            EXPECT_FALSE(line.contains("Unknown error")) << line.toStdString();
            // The warning must carry the system's own reason for the failed write, not a generic
            // text.
            EXPECT_TRUE(line.contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
                << line.toStdString();
        }
        EXPECT_EQ(fileBytes(path), before) << "the last good file stays whole";
        EXPECT_EQ(defaults.storedString("note"), QString(4096, u'n')) << "kept in memory";
        EXPECT_TRUE(QDir(dir.path()).entryList({"defaults.json.*"}, QDir::Files).isEmpty())
            << "no temporary file left behind";

        c.next(defaults);
        // Read through a new store, since the old one would answer from memory.
        EXPECT_EQ(Defaults(dir.path()).storedString("note"), QString(4096, u'n'));
    }
}
