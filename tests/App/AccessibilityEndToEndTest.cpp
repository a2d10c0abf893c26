#include "Core/Boards/BoardDocument.h"
#include "Support/Fakes/FakeMprisPlayer.h"
#include "Support/QtPrinters.h"
#include "Support/ReaderApp.h"
#include "Support/StopProcess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

constexpr int WaitMs = 30000;

// The staged application on the test X server, its accessibility bus
// started on the test's private session bus, read and driven from outside
// through AT-SPI as a screen reader does. The display opens on Now Playing;
// Away and a board with the Jobs and Up Next cards follow it.
class ScreenReader : public ReaderApp
{
protected:
    void SetUp() override
    {
        ReaderApp::SetUp();
        if (IsSkipped())
            return;
        BoardDocument document = BoardDocument::standard();
        WidgetBoard board = document.board(Face::Board1);
        board.widgets
            = {WidgetInstance{QUuid::createUuid(), WidgetKind::Jobs, {0, 0, 4, 2}, {}, {}, {}},
               WidgetInstance{QUuid::createUuid(), WidgetKind::UpNext, {0, 2, 4, 2}, {}, {}, {}}};
        document.set(board);
        QJsonObject stored{{"idleMinutes", 1},
                           {"welcomeSeen", true},
                           {"nightMode", "off"},
                           {"currentFace", "nowPlaying"},
                           {"faceOrder", QJsonArray{"nowPlaying", "away", "deck1"}},
                           {"facesOn", QJsonArray{"nowPlaying", "away", "deck1"}},
                           {"widgetBoards", *document.json()}};
        startReader(stored, {"dbus-daemon", "dbus-send", "xdotool", "xwininfo"});
    }

    void TearDown() override
    {
        stopProcess(m_second, WaitMs);
        ReaderApp::TearDown();
    }

    // The stored settings, as the application last wrote them.
    QJsonObject stored() const
    {
        QFile file(m_configPath + QStringLiteral("/defaults.json"));
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    }

    // Where the tree dumps go: a folder named by the environment, else the
    // home. With the folder named, the screen is kept beside each dump too.
    QString dumpPath(const QString &name)
    {
        const QString folder = qEnvironmentVariable("VELMARCH_ACCESSIBLE_DUMPS");
        if (folder.isEmpty())
            return m_home.filePath(name);
        run(QStringLiteral("xwd"),
            {QStringLiteral("-root"),
             QStringLiteral("-silent"),
             QStringLiteral("-out"),
             folder + u'/' + name + QStringLiteral(".xwd")});
        return folder + u'/' + name;
    }

    QProcess m_second;
};

// A step searched for under the settings window, given time to show.
QJsonObject inSettings(QJsonObject step)
{
    step.insert(QStringLiteral("under"), QStringLiteral("Velmarch Settings"));
    step.insert(QStringLiteral("wait"), 15);
    return step;
}

QJsonObject find(const QString &name, int wait = 15)
{
    return {{"find", name}, {"wait", wait}};
}

} // namespace

TEST_F(ScreenReader, readsTheDisplayTheTrayPanelAndSettingsAndDrivesThem)
{
    FakeMprisPlayer player(m_bus->address(), QStringLiteral("e2eplayer"));
    player.setPosition(20'000'000);
    player.play(QStringLiteral("Song of Tests"),
                QStringLiteral("The Fakes"),
                QStringLiteral("Paused"));
    ASSERT_TRUE(serveTray());

    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("display opened on nowPlaying"))) << m_output.toStdString();

    // The Now Playing face reads its song and how far it has played.
    QJsonArray read = probe({find(QStringLiteral("Song of Tests")),
                             find(QStringLiteral("The Fakes")),
                             find(QStringLiteral("0:20 of 3:20")),
                             QJsonObject{{"dump", dumpPath(QStringLiteral("display.txt"))}}});
    ASSERT_EQ(read.size(), 4) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();

    // The Away face reads its job's row.
    report(QStringLiteral("id,cmd:e2e,title,Build the docs"));
    ASSERT_TRUE(appSays(QStringLiteral("update \"cmd:e2e\" running"))) << m_output.toStdString();
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
    ASSERT_TRUE(appSays(QStringLiteral("display face away"))) << m_output.toStdString();
    read = probe({QJsonObject{{"find", "Build the docs, Running"}, {"prefix", true}, {"wait", 15}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    probe({QJsonObject{{"dump", dumpPath(QStringLiteral("away.txt"))}}});

    // The board's cards read what they show beside their titles.
    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Right")});
    ASSERT_TRUE(appSays(QStringLiteral("display face deck1"))) << m_output.toStdString();
    read = probe({QJsonObject{{"texts", "Jobs"}, {"wait", 15}},
                  find(QStringLiteral("Up Next")),
                  QJsonObject{{"dump", dumpPath(QStringLiteral("board.txt"))}}});
    ASSERT_EQ(read.size(), 3) << m_probeErrors.toStdString();
    // Each of the jobs' tiles reads as one element: its number, then its label.
    const QVariantList jobs = read[0].toArray().toVariantList();
    const std::string shown = QJsonDocument(read[0].toArray()).toJson().toStdString();
    EXPECT_TRUE(jobs.contains(QStringLiteral("1, Running"))) << shown;
    EXPECT_TRUE(jobs.contains(QStringLiteral("0, Need you"))) << shown;
    EXPECT_FALSE(read[1].toObject()[QStringLiteral("description")].toString().isEmpty());

    // The tray's panel, opened by the tray host, holds its buttons.
    ASSERT_NO_FATAL_FAILURE(openTrayPanel());
    read = probe({find(QStringLiteral("Show Now")),
                  QJsonObject{{"find", "Start after"}, {"role", "combo box"}},
                  QJsonObject{{"find", "Launch at Login"}, {"role", "check box"}},
                  QJsonObject{{"find", "Start when I step away"}, {"role", "check box"}},
                  QJsonObject{{"find", "Velmarch"}},
                  QJsonObject{{"dump", dumpPath(QStringLiteral("tray.txt"))}}});
    if (read.size() != 6)
        probe({QJsonObject{{"dump", dumpPath(QStringLiteral("tray.txt"))}}});
    ASSERT_EQ(read.size(), 6) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_EQ(read[0].toObject()[QStringLiteral("role")].toString(), QStringLiteral("push button"));
    EXPECT_EQ(read[1].toObject()[QStringLiteral("role")].toString(), QStringLiteral("combo box"));
    EXPECT_EQ(read[1].toObject()[QStringLiteral("text")].toString(), QStringLiteral("1 min idle"));
    // The login row is one switch: checkable, with no second control inside.
    EXPECT_TRUE(read[2].toObject()[QStringLiteral("checkable")].toBool());
    EXPECT_EQ(read[2].toObject()[QStringLiteral("children")].toInt(), 0);
    EXPECT_TRUE(read[3].toObject()[QStringLiteral("checkable")].toBool());
    EXPECT_TRUE(read[3].toObject()[QStringLiteral("checked")].toBool());
    // The panel itself is named, ahead of its header's text.
    EXPECT_NE(read[4].toObject()[QStringLiteral("role")].toString(), QStringLiteral("label"));

    // Settings, opened by a second launch: a page switched from the sidebar,
    // a switch toggled and a face turned on, each stored as a click stores it.
    ASSERT_NO_FATAL_FAILURE(openSettings(m_second));
    const QString settings = QStringLiteral("Velmarch Settings");
    read = probe({QJsonObject{{"do", "Toggle"}, {"on", "Breaks"}, {"under", settings}, {"wait", 15}},
                  QJsonObject{{"do", "Toggle"},
                              {"on", "Remind me to rest my eyes"},
                              {"role", "check box"},
                              {"under", settings},
                              {"wait", 15}},
                  QJsonObject{{"dump", dumpPath(QStringLiteral("settings.txt"))}}});
    ASSERT_EQ(read.size(), 3) << m_probeErrors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored()["breaksOn"].toBool(); }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();

    read = probe({QJsonObject{{"do", "Toggle"}, {"on", "Faces"}, {"under", settings}, {"wait", 15}},
                  QJsonObject{{"do", "Toggle"},
                              {"on", "Calendar"},
                              {"role", "list item"},
                              {"under", settings},
                              {"wait", 15}}});
    ASSERT_EQ(read.size(), 2) << m_probeErrors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return stored()["facesOn"].toArray().contains(QStringLiteral("calendar")); }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();
}

TEST_F(ScreenReader, choosesFromDropDownsSetsTimesAndReadsSwitchesAndTitles)
{
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("no system tray"))) << m_output.toStdString();
    ASSERT_NO_FATAL_FAILURE(openSettings(m_second));
    const auto in = &inSettings;
    const auto field = [](const QJsonArray &read, int at, const char *key) -> QJsonValue {
        return read.at(at).toObject().value(QLatin1String(key));
    };

    // General: section titles are headings, and buttons read what they do and show.
    QJsonArray read = probe({in({{"find", "Locking"}, {"role", "heading"}}),
                             in({{"find", "About"}, {"role", "heading"}}),
                             in({{"find", "Welcome…"}, {"role", "push button"}}),
                             in({{"find", "Show or hide the display, "}, {"prefix", true}}),
                             QJsonObject{{"dump", dumpPath(QStringLiteral("general.txt"))}}});
    ASSERT_EQ(read.size(), 5) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_GT(field(read, 3, "name").toString().size(),
              QStringLiteral("Show or hide the display, ").size())
        << "the shortcut the button shows is read after the row's label";

    // Appearance: the night mode drop-down reads its choice, and a choice
    // made through its Selection is stored as a click stores it.
    read = probe(
        {in({{"do", "Toggle"}, {"on", "Appearance"}}),
         in({{"find", "Night mode"}, {"role", "combo box"}}),
         in({{"select", "The hours I choose"}, {"on", "Night mode"}, {"role", "combo box"}}),
         QJsonObject{{"dump", dumpPath(QStringLiteral("appearance.txt"))}}});
    ASSERT_EQ(read.size(), 4) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_EQ(field(read, 1, "text").toString(), QStringLiteral("Off"));
    EXPECT_EQ(field(read, 1, "selected").toArray(), QJsonArray{"Off"});
    EXPECT_TRUE(read[2].toBool()) << "the reader's choice is taken";
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored()["nightMode"].toString() == "hours"; }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();

    // The hours it shows now read and take minutes after midnight.
    read = probe({in({{"find", "Night mode"}, {"role", "combo box"}}),
                  in({{"find", "From"}, {"role", "spin button"}}),
                  in({{"setValue", 1410}, {"on", "From"}, {"role", "spin button"}}),
                  in({{"find", "The hours I choose"}, {"role", "list item"}}),
                  in({{"find", "Off"}, {"role", "list item"}})});
    ASSERT_EQ(read.size(), 5) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_TRUE(field(read, 3, "selectedState").toBool()) << "the choice's item reads as selected";
    EXPECT_FALSE(field(read, 4, "selectedState").toBool());
    EXPECT_EQ(field(read, 0, "text").toString(), QStringLiteral("The hours I choose"));
    EXPECT_EQ(field(read, 0, "selected").toArray(), QJsonArray{"The hours I choose"});
    EXPECT_EQ(field(read, 1, "value").toArray(), (QJsonArray{1260, 0, 1439, 1}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return stored()["nightStart"].toInt() == 1410; }, WaitMs))
        << QJsonDocument(stored()).toJson().toStdString();

    // Breaks: a switch is a check box that can be checked, and is once toggled.
    read = probe({in({{"do", "Toggle"}, {"on", "Breaks"}}),
                  in({{"find", "Remind me to rest my eyes"}, {"role", "check box"}}),
                  in({{"do", "Toggle"}, {"on", "Remind me to rest my eyes"}, {"role", "check box"}}),
                  in({{"find", "Eye break every"}, {"role", "combo box"}}),
                  in({{"find", "Stretch break every"}, {"role", "combo box"}})});
    ASSERT_EQ(read.size(), 5) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_TRUE(field(read, 1, "checkable").toBool());
    EXPECT_FALSE(field(read, 1, "checked").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored()["breaksOn"].toBool(); }, WaitMs));
    read = probe({in({{"find", "Remind me to rest my eyes"}, {"role", "check box"}})});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    EXPECT_TRUE(field(read, 0, "checkable").toBool());
    EXPECT_TRUE(field(read, 0, "checked").toBool());

    // Faces: each face's look is named by its face.
    QJsonArray looks{in({{"do", "Toggle"}, {"on", "Faces"}})};
    for (const char *look : {"Clock look",
                             "Analog Clock look",
                             "World Clocks look",
                             "Calendar look",
                             "Now Playing look"})
        looks.append(in({{"find", look}, {"role", "combo box"}}));
    read = probe(looks);
    EXPECT_EQ(read.size(), looks.size())
        << QJsonDocument(read).toJson().toStdString() << m_probeErrors.toStdString();

    // Integrations: a status is read as itself, an agent's button by what it does and to whom.
    read = probe({in({{"do", "Toggle"}, {"on", "Integrations"}}),
                  in({{"find", "Not installed"}}),
                  in({{"find", "Add Claude Code"}, {"role", "push button"}}),
                  QJsonObject{{"dump", dumpPath(QStringLiteral("integrations.txt"))}}});
    ASSERT_EQ(read.size(), 4) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_EQ(field(read, 2, "description").toString(), QStringLiteral("Not added"));
}

namespace {

// What a reader heard that would take it to a drop-down's choice: the focus
// moving onto an item, or a drop-down's choice changing. One line each.
QStringList choicesHeard(const QList<QJsonObject> &events)
{
    QStringList heard;
    for (const QJsonObject &event : events) {
        const QString type = event[u"type"].toString();
        const QString role = event[u"role"].toString();
        const bool focus = type.startsWith(QLatin1String("focus"))
                           || (type == QLatin1String("object:state-changed:focused")
                               && event[u"detail1"].toInt() == 1);
        if ((focus && role == QLatin1String("list item"))
            || (type == QLatin1String("object:selection-changed")
                && role == QLatin1String("combo box")))
            heard << type + u' ' + event[u"name"].toString();
    }
    return heard;
}

// The items of closed drop-downs that claim the focus or the screen.
QStringList claiming(const QJsonArray &items)
{
    QStringList found;
    for (const QJsonValue &item : items) {
        const QJsonArray states = item[u"states"].toArray();
        if (states.contains(QStringLiteral("focused")) || states.contains(QStringLiteral("showing"))
            || states.contains(QStringLiteral("visible")))
            found << item[u"name"].toString() + u' '
                         + QString::fromUtf8(QJsonDocument(states).toJson(QJsonDocument::Compact));
    }
    return found;
}

// The checked event of a control a reader toggled; the reader heard
// everything the application sent before it.
bool checkedHeard(const QList<QJsonObject> &events, const QString &name, int count)
{
    int seen = 0;
    for (const QJsonObject &event : events)
        if (event[u"type"].toString() == QLatin1String("object:state-changed:checked")
            && event[u"name"].toString() == name)
            ++seen;
    return seen >= count;
}

} // namespace

// A reader opening the tray's panel or Settings hears nothing of the
// drop-downs nobody is at: a closed list neither shows nor holds the focus,
// and a choice set while the page is built is not told. An open list shows
// its items, the choice focused, and a drop-down the keyboard is on tells of
// its new choice.
TEST_F(ScreenReader, closedDropDownsHoldNoFocusAndShowNoItems)
{
    ASSERT_TRUE(serveTray());
    ASSERT_TRUE(listen(600,
                       {QStringLiteral("object:state-changed:focused"),
                        QStringLiteral("focus:"),
                        QStringLiteral("object:selection-changed"),
                        // As a reader does: only then is a choice told.
                        QStringLiteral("object:property-change:accessible-value"),
                        QStringLiteral("object:state-changed:checked")}))
        << m_heard.toStdString();
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_NO_FATAL_FAILURE(openTrayPanel());
    const QJsonObject items{{"each", "list item"}, {"inside", "combo box"}};
    QJsonArray read = probe(
        {QJsonObject{{"find", "Start after"}, {"role", "combo box"}, {"wait", 15}},
         items,
         QJsonObject{{"do", "Toggle"}, {"on", "Start when I step away"}, {"role", "check box"}}});
    ASSERT_EQ(read.size(), 3) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_EQ(read[1].toArray().size(), 6) << "the panel's drop-down lists its choices";
    EXPECT_EQ(claiming(read[1].toArray()).join(u'\n').toStdString(), "");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return checkedHeard(heardEvents(), QStringLiteral("Start when I step away"), 1); },
        WaitMs))
        << m_heard.toStdString();
    EXPECT_EQ(choicesHeard(heardEvents()).join(u'\n').toStdString(), "");

    // Settings, read page by page as a reader walks it.
    ASSERT_NO_FATAL_FAILURE(openSettings(m_second));
    const QString settings = QStringLiteral("Velmarch Settings");
    const QJsonObject itemsInSettings = inSettings(items);
    read = probe({itemsInSettings,
                  QJsonObject{{"do", "Toggle"}, {"on", "Faces"}, {"under", settings}, {"wait", 15}},
                  itemsInSettings,
                  QJsonObject{{"do", "Toggle"}, {"on", "General"}, {"under", settings}}});
    ASSERT_EQ(read.size(), 4) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_GE(read[0].toArray().size(), 5);
    EXPECT_EQ(claiming(read[0].toArray()).join(u'\n').toStdString(), "") << "General";
    EXPECT_GE(read[2].toArray().size(), 20);
    EXPECT_EQ(claiming(read[2].toArray()).join(u'\n').toStdString(), "") << "Faces";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return checkedHeard(heardEvents(), QStringLiteral("General"), 1); },
                        WaitMs))
        << m_heard.toStdString();
    EXPECT_EQ(choicesHeard(heardEvents()).join(u'\n').toStdString(), "");

    // Opened, the list shows its items and the choice holds the focus; chosen
    // from, it closes and hides them again.
    const auto in = &inSettings;
    read = probe({in({{"do", "Press"}, {"on", "Lock the computer after"}, {"role", "combo box"}}),
                  in({{"find", "Off"}, {"role", "list item"}})});
    ASSERT_EQ(read.size(), 2) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    read = probe({QJsonObject{{"each", "list item"}, {"inside", "list"}}});
    ASSERT_EQ(read.size(), 1) << m_probeErrors.toStdString();
    QStringList shown;
    QStringList focused;
    for (const QJsonValue &item : read[0].toArray()) {
        const QJsonArray states = item[u"states"].toArray();
        if (states.contains(QStringLiteral("showing")))
            shown << item[u"name"].toString();
        if (states.contains(QStringLiteral("focused")))
            focused << item[u"name"].toString();
    }
    // The open list is read under its drop-down and as the popup it is.
    shown.removeDuplicates();
    focused.removeDuplicates();
    EXPECT_EQ(shown.size(), 5) << shown.join(u',').toStdString();
    EXPECT_EQ(focused.join(u'|').toStdString(), "Off");
    read = probe({in({{"select", "Off"}, {"on", "Lock the computer after"}, {"role", "combo box"}}),
                  itemsInSettings});
    ASSERT_EQ(read.size(), 2) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_EQ(claiming(read[1].toArray()).join(u'\n').toStdString(), "") << "closed again";

    // The keyboard on it once the window has its focus back from the list.
    const auto focusedOn = [&](const QString &name) {
        read = probe({in({{"do", "SetFocus"}, {"on", name}, {"role", "combo box"}}),
                      in({{"each", "combo box"}})});
        for (const QJsonValue &combo : read.last().toArray())
            if (combo[u"name"].toString() == name
                && combo[u"states"].toArray().contains(QStringLiteral("focused")))
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return focusedOn(QStringLiteral("Lock the computer after")); },
                                WaitMs))
        << QJsonDocument(read).toJson().toStdString() << m_probeErrors.toStdString();
    read = probe({in(
        {{"select", "5 min on screen"}, {"on", "Lock the computer after"}, {"role", "combo box"}})});
    ASSERT_EQ(read.size(), 1) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return choicesHeard(heardEvents())
                .contains(QStringLiteral("object:selection-changed Lock the computer after"));
        },
        WaitMs))
        << m_heard.toStdString() << QJsonDocument(read).toJson().toStdString()
        << QJsonDocument(stored()).toJson().toStdString();
}

// The Widgets page names its controls apart: the board's glass and tint
// from the widget's, and the first board from the sidebar's page.
TEST_F(ScreenReader, namesTheWidgetsPageControlsApart)
{
    ASSERT_NO_FATAL_FAILURE(launch(environment(), WaitMs));
    ASSERT_TRUE(appSays(QStringLiteral("no system tray"))) << m_output.toStdString();
    ASSERT_NO_FATAL_FAILURE(openSettings(m_second));
    const QString settings = QStringLiteral("Velmarch Settings");
    const QJsonArray read = probe(
        {QJsonObject{{"do", "Toggle"}, {"on", "Widgets"}, {"under", settings}, {"wait", 15}},
         QJsonObject{{"find", "Board glass"}, {"role", "combo box"}, {"wait", 15}},
         QJsonObject{{"each", "combo box"}, {"under", settings}},
         QJsonObject{{"each", "push button"}, {"under", settings}},
         QJsonObject{{"dump", dumpPath(QStringLiteral("widgets.txt"))}}});
    ASSERT_EQ(read.size(), 5) << QJsonDocument(read).toJson().toStdString()
                              << m_probeErrors.toStdString();
    for (int at : {2, 3}) {
        QStringList names;
        for (const QJsonValue &control : read[at].toArray())
            if (control[u"states"].toArray().contains(QStringLiteral("showing")))
                names << control[u"name"].toString();
        const QStringList all = names;
        names.removeDuplicates();
        EXPECT_EQ(all.size(), names.size()) << all.join(u'|').toStdString();
        if (at == 2) {
            // The first widget of the board, Jobs, in its inspector.
            EXPECT_TRUE(names.contains(QStringLiteral("Jobs glass")))
                << all.join(u'|').toStdString();
        } else {
            EXPECT_TRUE(names.contains(QStringLiteral("Widgets"))) << all.join(u'|').toStdString();
            EXPECT_TRUE(names.contains(QStringLiteral("Widgets board")))
                << all.join(u'|').toStdString();
        }
    }
}
