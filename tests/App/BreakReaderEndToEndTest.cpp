#include "Support/QtPrinters.h"
#include "Support/ReaderApp.h"
#include "Support/StopProcess.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application with its accessibility bus on the test's private
// session bus, read, driven and listened to from outside through AT-SPI as a
// screen reader does.
class BreakReader : public ReaderApp
{
protected:
    void stageWith(const QJsonObject &stored)
    {
        startReader(stored, {"dbus-daemon", "dbus-send", "xdotool"});
    }

    // Breaks on, ten minutes long, and no idle start in the way.
    void stageTenMinuteBreaks()
    {
        stageWith({{"idleMinutes", 60},
                   {"welcomeSeen", true},
                   {"nightMode", "off"},
                   {"breaksOn", true},
                   {"breakSeconds", 600}});
    }

    // An eye break started from the tray's panel, as a reader starts one.
    void eyeBreakFromTray()
    {
        ASSERT_NO_FATAL_FAILURE(openTrayPanel());
        const QJsonArray read = probe(
            {QJsonObject{{"do", "Press"}, {"on", "Eye Break Now"}, {"wait", 15}}});
        ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
        ASSERT_TRUE(appSays(QStringLiteral("break curtain shown on 1 screens")))
            << m_output.toStdString();
    }
};

QJsonObject prefixed(const QString &start, const QString &role = {})
{
    QJsonObject step{{"find", start}, {"prefix", true}, {"wait", 15}};
    if (!role.isEmpty())
        step[u"role"] = role;
    return step;
}

} // namespace

// A break started from the tray reads its time left, what to do, the running
// job and the skip button; pressing the button through the reader skips it.
TEST_F(BreakReader, readsTheBreakAndSkipsItFromTheReader)
{
    stageTenMinuteBreaks();
    if (!staged())
        return;
    ASSERT_TRUE(serveTray());
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    // Up and listening once its tray item is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_tray.items().isEmpty(); }, WaitMs));
    report(QStringLiteral("id,cmd:e2e,title,Build the docs"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();
    ASSERT_NO_FATAL_FAILURE(eyeBreakFromTray());

    const QString curtain = QStringLiteral("Velmarch break");
    QJsonArray read = probe(
        {QJsonObject{{"find", curtain}, {"wait", 15}},
         prefixed(QStringLiteral("Eye break, ")),
         prefixed(QStringLiteral("Rest your eyes, ")),
         prefixed(QStringLiteral("Build the docs, ")),
         QJsonObject{{"find", "Skip break"}, {"role", "push button"}, {"wait", 15}}});
    ASSERT_EQ(read.size(), 5) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_GE(read[0].toObject()[u"children"].toInt(), 5);
    const QRegularExpressionMatch left = QRegularExpression(
                                             QStringLiteral("^Eye break, (\\d+) seconds left$"))
                                             .match(read[1].toObject()[u"name"].toString());
    ASSERT_TRUE(left.hasMatch()) << read[1].toObject()[u"name"].toString().toStdString();
    EXPECT_GT(left.captured(1).toInt(), 0);
    EXPECT_LE(left.captured(1).toInt(), 600);
    EXPECT_EQ(read[2].toObject()[u"role"].toString(), QStringLiteral("label"));
    const QJsonObject skip = read[4].toObject();
    EXPECT_TRUE(skip[u"actions"].toArray().contains(QStringLiteral("Press")))
        << QJsonDocument(skip).toJson().toStdString();
    EXPECT_TRUE(skip[u"enabled"].toBool());

    read = probe({QJsonObject{{"do", "Press"}, {"on", "Skip break"}, {"under", curtain}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    EXPECT_TRUE(appSays(QStringLiteral("break curtain closed"))) << m_output.toStdString();
}

// A job that finishes on the Away face is heard at once: its row's name
// changes, and the reader is told.
TEST_F(BreakReader, aFinishedJobsRowIsAnnounced)
{
    stageWith({{"idleMinutes", 1},
               {"welcomeSeen", true},
               {"nightMode", "off"},
               {"currentFace", "away"},
               {"faceOrder", QJsonArray{"away"}},
               {"facesOn", QJsonArray{"away"}}});
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on away"))) << m_output.toStdString();
    report(QStringLiteral("id,cmd:e2e,title,Build the docs"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();
    const QJsonArray read = probe({prefixed(QStringLiteral("Build the docs, Running"))});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();

    ASSERT_TRUE(listen(60, {QStringLiteral("object:property-change:accessible-name")}))
        << m_heard.toStdString();
    // The application learns of the new listener through the registry; the
    // change is reported until the reader hears it.
    QJsonObject event;
    for (int attempt = 0; attempt < 5 && event.isEmpty(); ++attempt) {
        report(QStringLiteral("id,cmd:e2e,title,Build the docs,state,running"));
        report(QStringLiteral("id,cmd:e2e,title,Build the docs,state,done"));
        event = heard(QStringLiteral("object:property-change:accessible-name"),
                      QStringLiteral("Build the docs, Done"),
                      6000);
    }
    ASSERT_FALSE(event.isEmpty()) << m_heard.toStdString() << m_output.toStdString();
    EXPECT_EQ(event[u"role"].toString(), QStringLiteral("label"));
}

// As the curtain comes up, a reader hears what the break is and the time
// left: the focus moves onto the ring, read as its label.
TEST_F(BreakReader, theCurtainOpensOnItsRing)
{
    stageTenMinuteBreaks();
    if (!staged())
        return;
    ASSERT_TRUE(serveTray());
    ASSERT_TRUE(listen(600,
                       {QStringLiteral("window:activate"),
                        QStringLiteral("object:state-changed:focused"),
                        QStringLiteral("focus:")}))
        << m_heard.toStdString();
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_NO_FATAL_FAILURE(eyeBreakFromTray());

    // The curtain's window comes up, then the focus lands on the ring.
    int window = -1;
    int ring = -1;
    const bool heardRing = QTest::qWaitFor(
        [&] {
            const QList<QJsonObject> events = heardEvents();
            for (int i = 0; i < events.size(); ++i) {
                const QJsonObject &event = events.at(i);
                const QString type = event[u"type"].toString();
                const QString name = event[u"name"].toString();
                if (type == QLatin1String("window:activate") && name == u"Velmarch break")
                    window = i;
                if (window >= 0 && ring < 0 && type == QLatin1String("object:state-changed:focused")
                    && event[u"detail1"].toInt() == 1 && name.startsWith(u"Eye break, "))
                    ring = i;
            }
            return ring >= 0;
        },
        WaitMs);
    ASSERT_TRUE(heardRing) << m_heard.toStdString();
    EXPECT_EQ(heardEvents().at(ring)[u"role"].toString(), QStringLiteral("label"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Eye break, \\d+ seconds left$"))
                    .match(heardEvents().at(ring)[u"name"].toString())
                    .hasMatch())
        << m_heard.toStdString();

    // Asked afterwards, the ring is where the focus is.
    const QJsonArray read = probe(
        {QJsonObject{{"each", "label"}, {"under", "Velmarch break"}, {"wait", 15}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    QStringList focused;
    for (const QJsonValue &label : read[0].toArray())
        if (label[u"states"].toArray().contains(QStringLiteral("focused")))
            focused << label[u"name"].toString();
    ASSERT_EQ(focused.size(), 1) << QJsonDocument(read).toJson().toStdString();
    EXPECT_TRUE(focused.first().startsWith(QStringLiteral("Eye break, ")));
}

// A break setting stored as none of its drop-down's choices reads as stored,
// worded as the choices are, rather than as an empty drop-down.
TEST_F(BreakReader, aBreakSettingNoChoiceOffersReadsAsStored)
{
    stageWith({{"idleMinutes", 60},
               {"welcomeSeen", true},
               {"nightMode", "off"},
               {"breaksOn", false},
               {"breakEvery", 1},
               {"breakSeconds", 15},
               {"stretchEvery", 75},
               {"stretchMinutes", 4}});
    if (!staged())
        return;
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("no system tray"))) << m_output.toStdString();
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(openSettings(second));
    const QString settings = QStringLiteral("Velmarch Settings");
    const std::pair<const char *, const char *> cases[] = {{"Eye break every", "1 min"},
                                                           {"Look away for", "15 seconds"},
                                                           {"Stretch break every", "75 min"},
                                                           {"For", "4 min"}};
    QJsonArray steps{
        QJsonObject{{"do", "Toggle"}, {"on", "Breaks"}, {"under", settings}, {"wait", 15}}};
    for (const auto &[name, shown] : cases)
        steps.append(
            QJsonObject{{"find", name}, {"role", "combo box"}, {"under", settings}, {"wait", 15}});
    const QJsonArray read = probe(steps);
    stopProcess(second, WaitMs);
    ASSERT_EQ(read.size(), steps.size())
        << QJsonDocument(read).toJson().toStdString() << m_probeErrors.toStdString();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].first);
        const QJsonObject picker = read[i + 1].toObject();
        EXPECT_EQ(picker[u"text"].toString().toStdString(), cases[i].second);
        EXPECT_EQ(picker[u"selected"].toArray(), QJsonArray{QString::fromUtf8(cases[i].second)})
            << QJsonDocument(picker).toJson().toStdString();
    }
}
