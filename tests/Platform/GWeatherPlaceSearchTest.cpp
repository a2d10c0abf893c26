/*
 * Checks the city search at two levels. The search object is given a loader, runs it away from the
 * main thread and hands its answers back through the main thread's event loop, so the tests spin
 * that loop while they wait. Below it, the world database is read by a helper program, which the
 * tests swap for small shell scripts or point at damaged files to see how a failure comes back. A
 * load has three outcomes: an error, a success without cities, and a success with a table.
 */
#include "Platform/Linux/GWeatherPlaceSearch.h"
#include "Platform/Linux/GWeatherCities.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

#include <unistd.h>

using namespace std::chrono_literals;

TEST(GWeatherPlaceSearch, readsAndSearchesOffTheMainThreadAndAnswersOnIt)
{
    // Both are written on the loader's thread and declared before the search, so they outlive it.
    std::atomic<QThread *> readOn = nullptr;
    std::atomic<int> reads = 0;
    const auto loader = [&] {
        readOn = QThread::currentThread();
        ++reads;
        return std::make_shared<const CityTable>(
            CityTable({{u"Oslo"_qs, 59.9, 10.75, {}, CityTable::areas(u"NO"_qs, {}), true}}));
    };
    GWeatherPlaceSearch search(loader);
    std::optional<CityTable::City> found, near;
    QThread *answeredOn = nullptr;
    bool answered = false;
    search.find(u"Oslo, Norway"_qs, [&](const PlaceSearch::Answer &city) {
        found = city.value();
        answeredOn = QThread::currentThread();
        answered = true;
    });
    // The callback must not run inside find: a caller may still be setting up its own state when
    // find returns. It needs the event loop, which first turns in the wait below.
    EXPECT_FALSE(answered) << "the answer comes later";
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(found->name, u"Oslo"_qs);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_NE(readOn.load(), QCoreApplication::instance()->thread());

    answered = false;
    search.nearest(59.91, 10.76, [&](const PlaceSearch::Answer &city) {
        near = city.value();
        answered = true;
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_EQ(near->name, u"Oslo"_qs);

    // An answer for a search object that is gone is dropped.
    bool late = false;
    {
        // The object dies right after the request, while its answer may still be on the way. The
        // 200 ms wait below runs the event loop, so an answer delivered late would set the flag.
        GWeatherPlaceSearch gone([] { return std::make_shared<const CityTable>(); });
        gone.find(u"Oslo"_qs, [&](const PlaceSearch::Answer &) { late = true; });
    }
    QTest::qWait(200);
    EXPECT_FALSE(late);
}

namespace {

const QString StagedHelper = GWeatherCities::helperPath(QStringLiteral(VELMARCH_STAGE_DIR "/bin"));
const QString Database = QStringLiteral("/usr/lib/x86_64-linux-gnu/libgweather-4/Locations.bin");

// The library reads its database from this variable's path; set for the
// helper processes started while it lives.
class DatabaseAt final
{
public:
    // The variable belongs to the whole process and is inherited by children at their start. The
    // destructor removes it without bringing back an earlier value, so two of these must not
    // overlap.
    explicit DatabaseAt(const QString &path) { qputenv(Variable, QFile::encodeName(path)); }
    ~DatabaseAt() { qunsetenv(Variable); }

private:
    static constexpr const char *Variable = "LIBGWEATHER_LOCATIONS_PATH";
};

} // namespace

TEST(GWeatherCities, readsTheDesktopsWorldDatabase)
{
    const Result<std::optional<CityTable>> read = GWeatherCities::load(StagedHelper, 10s);
    // The outer check is for a failed read, the one on cities below for a read that found no
    // database.
    ASSERT_TRUE(read) << read.error().toStdString();
    const std::optional<CityTable> &cities = *read;
    ASSERT_TRUE(cities) << "./setup installs libgweather-4-0";
    EXPECT_GT(cities->size(), 4000);
    // Countries and states come from the database's own tree.
    const auto austin = cities->find(u"Austin, Texas, United States"_qs);
    ASSERT_TRUE(austin);
    EXPECT_NEAR(austin->latitude, 30.27, 0.05);
    EXPECT_TRUE(austin->areas.contains(u"TX"_qs));
    EXPECT_FALSE(austin->principal) << "Chicago is its zone's city";
}

// The library asserts on a damaged database: in the helper, that costs the
// search and never this process.
TEST(GWeatherCities, aDamagedOrStuckDatabaseFailsTheReadOnly)
{
    QFile file(Database);
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no libgweather database";
    const QByteArray whole = file.readAll();
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cut to half", whole.left(whole.size() / 2)},
        {"cut inside the header", whole.left(16)},
        {"empty", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile copy(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write(c.bytes);
        // Closing flushes the buffered bytes, so the helper sees the whole damaged copy.
        copy.close();
        const DatabaseAt damaged(copy.fileName());
        const Result<std::optional<CityTable>> read = GWeatherCities::load(StagedHelper, 5s);
        // Damage the library notices says there is no database, which
        // falls back to tzdata's cities: also a search that finishes.
        EXPECT_TRUE(!read || !read->has_value()) << "cities from a damaged database";
    }

    // A reader that never answers (the library blocked on its file) is
    // given up on; one that is not there fails at once.
    QFile stuck(dir.filePath(u"stuck"_qs));
    ASSERT_TRUE(stuck.open(QIODevice::WriteOnly));
    // With exec the sleep takes the shell's place in the same process, so ending the helper ends
    // the sleep too and leaves no child behind. Sixty seconds is far beyond the two the load
    // allows.
    stuck.write("#!/bin/sh\nexec sleep 60\n");
    // Linux refuses to execute a file that is open for writing, so the script is closed before it
    // is run. It needs the read permission as well, because the shell opens it by its path.
    stuck.close();
    stuck.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    EXPECT_FALSE(GWeatherCities::load(stuck.fileName(), 2s));
    EXPECT_FALSE(GWeatherCities::load(u"/nonexistent/velmarch-cities"_qs, 2s));
}

namespace {

// What the cities' log category says while it lives.
class CitiesLog final
{
public:
    CitiesLog()
    {
        s_said.clear();
        // Qt takes a plain function pointer here, so the lambda can capture nothing and the text
        // has to be static. That allows one such object at a time. Messages of other categories
        // are dropped while it lives.
        m_before = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &context, const QString &message) {
                if (QByteArrayView(context.category) == "velmarch.cities")
                    s_said += message;
            });
    }
    ~CitiesLog() { qInstallMessageHandler(m_before); }
    const QString &said() const { return s_said; }

private:
    static inline QString s_said;
    QtMessageHandler m_before = nullptr;
};

} // namespace

// The helper's complaints reach the log through ours, but a helper that
// complains without end fills it with no more than their beginning.
TEST(GWeatherCities, theHelpersComplaintReachesTheLogCapped)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        const char *script;
        bool complete;
    };
    const Case cases[] = {
        {"a short complaint", "echo 'no database here' >&2; exit 3", true},
        {"fifty megabytes of it", "head -c 50000000 /dev/zero | tr '\\0' x >&2; exit 3", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile helper(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(helper.open(QIODevice::WriteOnly));
        helper.write(QByteArray("#!/bin/sh\n") + c.script + "\n");
        helper.close();
        helper.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        // Nothing reaches our standard error but through the log.
        QFile errors(dir.filePath(u"stderr"_qs));
        // Both cases use the same file name; truncating makes the size check start from zero.
        ASSERT_TRUE(errors.open(QIODevice::ReadWrite | QIODevice::Truncate));
        // Descriptor 2 is swapped for the file and put back before the first assertion, so an
        // early return cannot leave it redirected. A helper that simply inherited it would write
        // into the file and fail the size check.
        const int kept = ::dup(2);
        ::dup2(errors.handle(), 2);
        const CitiesLog log;
        const Result<std::optional<CityTable>> read = GWeatherCities::load(helper.fileName(), 30s);
        ::dup2(kept, 2);
        ::close(kept);
        ASSERT_TRUE(read) << read.error().toStdString();
        EXPECT_FALSE(read->has_value());
        EXPECT_EQ(errors.size(), 0);
        EXPECT_TRUE(log.said().contains(c.complete ? u"no database here"_qs : u"xxxx"_qs))
            << log.said().left(200).toStdString();
        // The extra 200 characters leave room for the words put around the helper's text.
        EXPECT_LE(log.said().size(), GWeatherCities::MaxComplaint + 200);
        // 50000000 - 49983616 = 16384, the number of bytes kept from the long complaint.
        EXPECT_EQ(log.said().contains(u"49983616 more bytes left out"_qs), !c.complete)
            << log.said().right(100).toStdString();
    }
}

TEST(GWeatherCities, theHelpersOutputReadsBackWholeOrNotAtAll)
{
    // The two cities differ in what could get lost: one has another name and is principal, the
    // other has none, a negative longitude and is not.
    const QList<CityTable::City> cities
        = {{u"Oslo"_qs, 59.9, 10.75, {u"Christiania"_qs}, {u"NO"_qs, u"Norway"_qs}, true},
           {u"Austin"_qs, 30.27, -97.74, {}, {u"US"_qs, u"TX"_qs}, false}};
    const QByteArray bytes = GWeatherCities::encode(cities);
    EXPECT_EQ(GWeatherCities::decode(bytes), cities);
    // This copy keeps its right length, so a check of the length alone would not catch it. The
    // copies beside it are one byte short and one byte long: bytes left over at the end count as
    // damage too.
    QByteArray lyingCount = bytes;
    lyingCount[7] = char(0x7f);
    const QByteArray broken[] = {bytes.left(bytes.size() - 1),
                                 bytes + "x",
                                 QByteArray(),
                                 lyingCount,
                                 QByteArray("not cities at all")};
    for (const QByteArray &damaged : broken)
        EXPECT_EQ(GWeatherCities::decode(damaged), std::nullopt);
}
