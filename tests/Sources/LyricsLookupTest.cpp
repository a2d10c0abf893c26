/*
 * Checks the lyrics lookup from the query plan down to real HTTP. Scripted fetches decide the
 * answers in most tests; a small local server stands in for the service in the HTTP test. Answers
 * are read on a worker thread and reported back through the finished signal, so a test has to let
 * the event loop run before it can see an outcome. Several tests cancel or replace a lookup in
 * that gap and check that each song is reported once. The last one tests the HTTP fetch alone,
 * against a server that never stops sending.
 */
#include "Sources/LyricsLookup.h"

#include "Core/WorkPool.h"
#include "Platform/Linux/HttpLyricsFetch.h"
#include "Support/EndlessServer.h"
#include "Support/QtPrinters.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <thread>

using LyricsSource::Outcome;
using LyricsSource::OutcomeKind;

namespace {

// Answers from a script, one per request, and remembers what was asked.
class ScriptedFetch final : public LyricsFetch
{
public:
    QList<LyricsFetchResult> answers;
    QList<QUrl> asked;
    int cancels = 0;

    // Calls done before returning, so a lookup gets its answer while still inside its own call to
    // get. The answer is taken off the list first, so a further get made from done would meet the
    // next one. With the script used up, a default result is given, the same as for no connection.
    void get(const QUrl &url, Done done) override
    {
        asked.append(url);
        const LyricsFetchResult result = answers.isEmpty() ? LyricsFetchResult{}
                                                           : answers.takeFirst();
        done(result);
    }
    void cancel() override { ++cancels; }
};

// Never answers, so the caller can cancel in between.
class SilentFetch final : public LyricsFetch
{
public:
    // Counting the calls is enough here, as the callback is dropped and no answer will come.
    int gets = 0;
    void get(const QUrl &, Done) override { ++gets; }
    void cancel() override {}
};

// A successful answer without a retry time.
LyricsFetchResult ok(const QByteArray &body)
{
    return {200, std::nullopt, body};
}

// Starts a lookup and runs the event loop until it finishes or waitMs has passed; an empty result
// means it never reported.
std::optional<Outcome> run(LyricsLookup &lookup,
                           const QString &title,
                           const QString &artist,
                           std::optional<double> duration,
                           int waitMs = 3000)
{
    std::optional<Outcome> outcome;
    // Connected before start, so that an outcome reported from within start is not missed.
    const auto connection = QObject::connect(&lookup,
                                             &LyricsLookup::finished,
                                             [&](const Outcome &o) { outcome = o; });
    lookup.start(title, artist, duration);
    QElapsedTimer clock;
    clock.start();
    while (!outcome && clock.elapsed() < waitMs)
        QTest::qWait(10);
    // The lambda writes to a local variable, so it must be cut off before this function returns,
    // as the lookup lives on in the caller.
    QObject::disconnect(connection);
    return outcome;
}

const QByteArray s_synced
    = R"([{"id":1,"trackName":"Song","artistName":"Alpha","albumName":"One","duration":180.0,"instrumental":false,"plainLyrics":"Hello","syncedLyrics":"[00:01.00] Hello\n[00:03.00] Again"}])";
const QByteArray s_plainOnly
    = R"([{"id":2,"trackName":"Song","artistName":"Alpha","duration":180.0,"instrumental":false,"plainLyrics":"Hello","syncedLyrics":null}])";
const QByteArray s_instrumental
    = R"([{"id":3,"trackName":"Song","artistName":"Alpha","duration":180.0,"instrumental":true,"plainLyrics":null,"syncedLyrics":null}])";
// One record has another title and the other has the right title but no artist, so neither can be
// chosen, and the second counts as incomplete.
const QByteArray s_nameless
    = R"([{"id":4,"trackName":"Other","artistName":"Alpha","duration":180.0},{"id":5,"trackName":"Song","duration":180.0}])";

} // namespace

TEST(LyricsLookup, followsTheQueryPlan)
{
    struct Case
    {
        const char *name;
        QString title;
        QString artist;
        QList<LyricsFetchResult> answers;
        OutcomeKind expected;
        std::optional<double> retryAfter;
        QStringList queried;
    };
    // A title with an addition in brackets is asked as it stands and then without it, but only if
    // the first answer was a valid empty list. An answer with an incomplete record ends the search
    // as unreachable and drops its retry time of 7, whereas one that is not JSON keeps its 5. In
    // the last case two JSON arrays are joined by cutting the closing bracket of one and the
    // opening bracket of the other.
    const Case cases[] = {
        {"blank title asks nothing", "   ", "Alpha", {}, OutcomeKind::Missing, {}, {}},
        {"found at once", "Song", "Alpha", {ok(s_synced)}, OutcomeKind::Found, {}, {"Song"}},
        {"plain text only is missing",
         "Song",
         "Alpha",
         {ok(s_plainOnly)},
         OutcomeKind::Missing,
         {},
         {"Song"}},
        {"instrumental",
         "Song",
         "Alpha",
         {ok(s_instrumental)},
         OutcomeKind::Instrumental,
         {},
         {"Song"}},
        {"decorated title asks twice",
         "Song (Live)",
         "Alpha",
         {ok("[]"), ok(s_synced)},
         OutcomeKind::Found,
         {},
         {"Song (Live)", "Song"}},
        {"both empty",
         "Song (Live)",
         "Alpha",
         {ok("[]"), ok("[]")},
         OutcomeKind::Missing,
         {},
         {"Song (Live)", "Song"}},
        {"rate limited",
         "Song",
         "Alpha",
         {{429, 30.0, "slow down"}},
         OutcomeKind::Unreachable,
         30.0,
         {"Song"}},
        {"server error", "Song", "Alpha", {{500, {}, "oops"}}, OutcomeKind::Unreachable, {}, {"Song"}},
        {"no connection", "Song", "Alpha", {{}}, OutcomeKind::Unreachable, {}, {"Song"}},
        {"not json keeps retry-after",
         "Song",
         "Alpha",
         {{200, 5.0, "<html>"}},
         OutcomeKind::Unreachable,
         5.0,
         {"Song"}},
        {"nameless record stops the search",
         "Song (Live)",
         "Alpha",
         {{200, 7.0, s_nameless}},
         OutcomeKind::Unreachable,
         {},
         {"Song (Live)"}},
        {"a chosen record ignores nameless ones",
         "Song",
         "Alpha",
         {ok(s_nameless.chopped(1) + "," + s_synced.mid(1))},
         OutcomeKind::Found,
         {},
         {"Song"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedFetch fetch;
        fetch.answers = c.answers;
        // The address is never contacted, because the scripted fetch answers in its place; it only
        // forms the start of the URLs recorded.
        LyricsLookup lookup(fetch, QUrl("http://127.0.0.1:1"));
        const auto outcome = run(lookup, c.title, c.artist, 180.0);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, c.expected);
        EXPECT_EQ(outcome->retryAfter, c.retryAfter);
        // Lyrics are present exactly when the outcome is Found; an instrumental has none.
        EXPECT_EQ(outcome->lyrics.has_value(), c.expected == OutcomeKind::Found);
        QStringList queried;
        // The titles are decoded again from the URLs, so the comparison shows which queries were
        // sent and in what order.
        for (const QUrl &url : fetch.asked)
            queried.append(QUrlQuery(url).queryItemValue("track_name", QUrl::FullyDecoded));
        EXPECT_EQ(queried, c.queried);
    }
}

TEST(LyricsLookup, cancelDuringThePauseSendsNoSecondQuery)
{
    ScriptedFetch fetch;
    // The first answer is an empty list, which would normally lead to a second query for the plain
    // title; the second answer is there to be found if that happens.
    fetch.answers = {ok("[]"), ok(s_synced)};
    LyricsLookup lookup(fetch, QUrl("http://127.0.0.1:1"));
    QList<OutcomeKind> outcomes;
    QObject::connect(&lookup, &LyricsLookup::finished, [&](const Outcome &o) {
        outcomes.append(o.kind);
    });
    lookup.start("Song (Live)", "Alpha", 180.0);
    EXPECT_TRUE(lookup.isRunning());
    // No event loop turn lies between start and this, so the lookup can't have gone on to its
    // second query yet.
    lookup.cancel();
    // Gives a second query or a second report time to show up before both are ruled out.
    QTest::qWait(500);
    EXPECT_EQ(outcomes, QList<OutcomeKind>{OutcomeKind::Cancelled});
    EXPECT_EQ(fetch.asked.size(), 1);

    // A new song replaces one still being asked about.
    SilentFetch silent;
    LyricsLookup waiting(silent, QUrl("http://127.0.0.1:1"));
    QList<OutcomeKind> replaced;
    QObject::connect(&waiting, &LyricsLookup::finished, [&](const Outcome &o) {
        replaced.append(o.kind);
    });
    waiting.start("Song", "Alpha", 180.0);
    waiting.start("Other", "Alpha", 180.0);
    // Checked without running the event loop: the second start itself reports the first song as
    // cancelled, before it returns.
    EXPECT_EQ(replaced, QList<OutcomeKind>{OutcomeKind::Cancelled});
    EXPECT_EQ(silent.gets, 2);
}

TEST(LyricsLookup, readsAnswersOffTheMainThreadAsTheDirectPathWould)
{
    // A long word-timed answer in Devanagari, so the worker parses, romanises
    // and ranks something substantial.
    QString lines;
    // Writes one line per second, so i = 399 is stamped 06:39. The doubled backslash leaves a
    // backslash and an n in the text, which the JSON around it needs for a line break.
    for (int i = 0; i < 400; ++i)
        lines += QStringLiteral("[%1:%2.00] \u0926\u093f\u0932 \u0915\u092e\u0932 %3\\n")
                     .arg(i / 60, 2, 10, QChar('0'))
                     .arg(i % 60, 2, 10, QChar('0'))
                     .arg(i);
    const QByteArray long400
        = QStringLiteral(
              R"([{"trackName":"Song","artistName":"Alpha","duration":181.0,"syncedLyrics":"%1"}])")
              .arg(lines)
              .toUtf8();
    const QByteArray bodies[] = {s_synced,
                                 s_plainOnly,
                                 s_instrumental,
                                 s_nameless,
                                 "[]",
                                 "<html>",
                                 long400,
                                 s_nameless.chopped(1) + "," + s_synced.mid(1)};
    for (const QByteArray &body : bodies) {
        SCOPED_TRACE(body.left(60).toStdString());
        // Works out the expected outcome on this thread with the same building blocks. The order
        // matters: a match is looked for before incomplete records are considered, because the
        // last body holds both and must give its match.
        const auto records = LyricsSource::decodeRecords(body);
        std::optional<Outcome> direct;
        if (!records)
            direct = Outcome{OutcomeKind::Unreachable, {}, {}};
        else if (auto chosen = LyricsSource::match(*records, "Song", "Alpha", 180.0))
            direct = chosen->outcome;
        else if (LyricsSource::hasIncompleteRecord(*records))
            direct = Outcome{OutcomeKind::Unreachable, {}, {}};
        else
            direct = Outcome{OutcomeKind::Missing, {}, {}};

        ScriptedFetch fetch;
        fetch.answers = {ok(body)};
        LyricsLookup lookup(fetch, QUrl("http://127.0.0.1:1"));
        const QThread *main = QThread::currentThread();
        const QThread *reported = nullptr;
        // Connected without a receiver object, so the lambda runs in whichever thread emits the
        // signal. That makes the recorded thread the one that reported the outcome.
        QObject::connect(&lookup, &LyricsLookup::finished, [&](const Outcome &) {
            reported = QThread::currentThread();
        });
        const auto outcome = run(lookup, "Song", "Alpha", 180.0);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(*outcome, *direct);
        EXPECT_EQ(reported, main);
    }
}

TEST(LyricsLookup, dropsTheAnswerOfASongNoLongerWanted)
{
    // Every answer is read on a worker, so the first song's is still being
    // read when the second song replaces it.
    ScriptedFetch fetch;
    // The answers are handed out in the order of the two starts. The first would give Found and
    // the second gives Missing, so a leaked answer for the first song could not pass unnoticed.
    fetch.answers = {ok(s_synced), ok("[]")};
    LyricsLookup lookup(fetch, QUrl("http://127.0.0.1:1"));
    QList<OutcomeKind> outcomes;
    QObject::connect(&lookup, &LyricsLookup::finished, [&](const Outcome &o) {
        outcomes.append(o.kind);
    });
    lookup.start("Song", "Alpha", 180.0);
    lookup.start("Other", "Alpha", 180.0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcomes.size() == 2; }, 3000));
    // Leaves room for a late third report after the two expected ones.
    QTest::qWait(50);
    EXPECT_EQ(outcomes, (QList<OutcomeKind>{OutcomeKind::Cancelled, OutcomeKind::Missing}));

    // Cancelled outright, nothing is reported after the cancel.
    fetch.answers = {ok(s_synced)};
    outcomes.clear();
    lookup.start("Song", "Alpha", 180.0);
    lookup.cancel();
    // Lets the worker finish reading, and the wait after it lets the event loop deliver whatever
    // was queued. Without both, a late report could simply come after the check.
    WorkPool::shared().waitForDone(3000);
    QTest::qWait(50);
    EXPECT_EQ(outcomes, QList<OutcomeKind>{OutcomeKind::Cancelled});
    EXPECT_FALSE(lookup.isRunning());
}

namespace {

// The raw bytes go out as they are, so they have to include the status line and headers.
struct Reply
{
    QByteArray raw; // empty: close without answering
    int delayMs = 0;
};

// A one-file HTTP server answering every request with the reply for its path
// and query; unknown targets get a 404.
class LocalServer
{
public:
    QHash<QByteArray, Reply> replies;
    QList<QByteArray> requests;

    LocalServer()
    {
        // No port is given, so the system picks a free one; base() reads it back.
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    buffers[socket] += socket->readAll();
                    // A request may arrive in pieces, so the bytes are gathered per socket until
                    // the blank line that ends the headers.
                    if (!buffers[socket].contains("\r\n\r\n"))
                        return;
                    const QByteArray request = buffers.take(socket);
                    requests.append(request);
                    // The target is the second word of the request line, so GET /a?b HTTP/1.1
                    // gives /a?b.
                    const QByteArray target = request.split(' ').value(1);
                    const Reply reply
                        = replies.value(target,
                                        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"});
                    // A client that gives up closes its connection before a slow reply is due, so
                    // the socket is checked again when the timer fires. An empty reply writes
                    // nothing and just closes.
                    QPointer<QTcpSocket> guard(socket);
                    QTimer::singleShot(reply.delayMs, socket, [guard, reply] {
                        if (!guard)
                            return;
                        guard->write(reply.raw);
                        guard->flush();
                        guard->disconnectFromHost();
                    });
                });
            }
        });
    }

    QUrl base() const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    }

    // Each line passed as extra must end in its own line break, since it is placed directly
    // between two other headers.
    static Reply json(const QByteArray &body,
                      const QByteArray &status = "200 OK",
                      const QByteArray &extra = {})
    {
        return {"HTTP/1.1 " + status + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\n" + extra + "Connection: close\r\n\r\n"
                + body};
    }

    QTcpServer server;
    QHash<QTcpSocket *, QByteArray> buffers;
};

// Adds a filler member after every opening brace, so it suits bodies holding a single object. The
// answer stays valid JSON with the same song in it; only its size grows.
QByteArray padded(const QByteArray &answer, qsizetype bytes)
{
    const QByteArray pad = "{\"pad\":\"" + QByteArray(bytes, 'x') + "\",";
    return QByteArray(answer).replace("{", pad);
}

// Builds the server's key with the function that makes the search URLs and then drops scheme and
// host, which a request line does not carry.
QByteArray target(const QString &title, const QString &artist)
{
    return LyricsSource::searchUrl(title, artist, QUrl("http://x"))
        .toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority);
}

} // namespace

TEST(LyricsLookup, talksToTheServiceOverHttp)
{
    LocalServer server;
    ASSERT_TRUE(server.server.isListening());
    // Each of these signs has a meaning of its own in a URL, so the title reaches the server whole
    // only if they are escaped.
    const QString awkward = QStringLiteral("Rock + Roll & Soul = #1");
    server.replies[target("Song", "Alpha")] = LocalServer::json(s_synced);
    server.replies[target(awkward, "Alpha")] = LocalServer::json(
        QByteArray(s_synced).replace("\"Song\"", "\"Rock + Roll & Soul = #1\""));
    server.replies[target("Plain", "Alpha")] = LocalServer::json(
        QByteArray(s_plainOnly).replace("Song", "Plain"));
    server.replies[target("Quiet", "Alpha")] = LocalServer::json(
        QByteArray(s_instrumental).replace("Song", "Quiet"));
    server.replies[target("None", "Alpha")] = LocalServer::json("[]");
    server.replies[target("Busy", "Alpha")] = LocalServer::json("{}",
                                                                "429 Too Many Requests",
                                                                "Retry-After: 30\r\n");
    // A retry time given as a date is not turned into seconds, so the outcome has none.
    server.replies[target("Dated", "Alpha")]
        = LocalServer::json("",
                            "503 Service Unavailable",
                            "Retry-After: Wed, 21 Oct 2026 07:28:00 GMT\r\n");
    server.replies[target("Broken", "Alpha")] = LocalServer::json("", "500 Internal Server Error");
    // Answers correctly but after 2000 ms, well past the 300 ms the fetch is given below.
    server.replies[target("Slow", "Alpha")] = {LocalServer::json(s_synced).raw, 2000};
    server.replies[target("Hangup", "Alpha")] = {QByteArray()};
    // The filler alone is 65536 bytes against a limit of 16384, so the song is refused although
    // the JSON is sound.
    server.replies[target("Huge", "Alpha")] = LocalServer::json(
        padded(QByteArray(s_synced).replace("Song", "Huge"), 64 * 1024));
    // The same answer, small enough, is accepted.
    server.replies[target("Roomy", "Alpha")] = LocalServer::json(
        padded(QByteArray(s_synced).replace("Song", "Roomy"), 1024));

    struct Case
    {
        QString title;
        OutcomeKind expected;
        std::optional<double> retryAfter;
    };
    const Case cases[] = {
        {"Song", OutcomeKind::Found, {}},
        {awkward, OutcomeKind::Found, {}},
        {"Plain", OutcomeKind::Missing, {}},
        {"Quiet", OutcomeKind::Instrumental, {}},
        {"None", OutcomeKind::Missing, {}},
        {"Busy", OutcomeKind::Unreachable, 30.0},
        {"Dated", OutcomeKind::Unreachable, {}},
        {"Broken", OutcomeKind::Unreachable, {}},
        {"Slow", OutcomeKind::Unreachable, {}},
        {"Hangup", OutcomeKind::Unreachable, {}},
        {"Huge", OutcomeKind::Unreachable, {}},
        {"Roomy", OutcomeKind::Found, {}},
        {"Unknown", OutcomeKind::Unreachable, {}},
    };
    // Fetch and lookup are new for every case, so a timeout or a cut answer can't affect the next
    // one. Unknown has no reply prepared and gets the server's 404.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        HttpLyricsFetch fetch("Velmarch/0 test", 300, 16 * 1024);
        LyricsLookup lookup(fetch, server.base());
        const auto outcome = run(lookup, c.title, "Alpha", 180.0);
        ASSERT_TRUE(outcome);
        EXPECT_EQ(outcome->kind, c.expected);
        EXPECT_EQ(outcome->retryAfter, c.retryAfter);
    }
    ASSERT_FALSE(server.requests.isEmpty());
    // The line break is part of the text looked for, so nothing may follow the given name in the
    // header.
    EXPECT_TRUE(server.requests.first().contains("User-Agent: Velmarch/0 test\r\n"));
    EXPECT_FALSE(server.requests.first().contains("Cookie"));
}

TEST(LyricsLookup, anEndlessAnswerIsCutAtTheCapWhileTheMainThreadIsBusy)
{
    constexpr qsizetype cap = 1024 * 1024;
    EndlessServer server;
    HttpLyricsFetch fetch("Velmarch/0 test", 10000, cap);
    std::optional<LyricsFetchResult> result;
    fetch.get(server.url(), [&](const LyricsFetchResult &answer) { result = answer; });
    // Waits until data is flowing, so that the memory measured next includes the cost of the open
    // connection.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.sent() > 0; }, 5000));

    // The main thread is busy: Qt's network thread must not pile up what nobody reads.
    const qint64 before = EndlessServer::residentBytes();
    // A plain sleep and not qWait, because the event loop has to stand still while the server
    // keeps sending.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const qint64 grown = EndlessServer::residentBytes() - before;
    // With the event loop running again, the callback can deliver the result.
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.has_value(); }, 5000));

    EXPECT_EQ(result->status, 200);
    // The status survives the cut, so the caller sees 200 without a body and not a failed
    // connection.
    EXPECT_FALSE(result->body) << "an oversized answer loses its body";
    // Allows 2 * 1 MiB + 8 MiB = 10 MiB, leaving room for buffers and unrelated growth of the
    // process. The amount sent is printed to help judge a failure.
    EXPECT_LT(grown, 2 * cap + 8 * 1024 * 1024) << "sent " << server.sent();
}
