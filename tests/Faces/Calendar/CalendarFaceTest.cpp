/*
 * Tests the calendar face in two ways: through static helpers that need no files, and through a
 * CalendarModel reading .ics files from a temporary folder. In the tests with events, nextRedraw()
 * with isCurrentFace set makes the face follow the model, and the test then waits for the reading
 * before it looks at the board, the pixels or the accessible parts. A ManualClock and a matching
 * env.now start each of these at noon on 5 March 2024, so which event comes next doesn't depend on
 * the real date.
 */
#include "Faces/Calendar/CalendarFace.h"

#include "Core/Calendar/CalendarModel.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Support/DirtyRect.h"
#include "Support/ManualClock.h"
#include "Support/Render.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A calendar file in the folder holding the events; its path.
QString writeCalendar(const QTemporaryDir &folder, const QByteArray &events)
{
    QFile file(folder.filePath(u"work.ics"_qs));
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Callers pass whole VEVENT blocks, or several in a row, and get the enclosing calendar lines
    // added here. Each line ends in CRLF, as iCalendar asks.
    file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\n" + events + "END:VCALENDAR\r\n");
    // The QFile closes and flushes as it goes out of scope, so the full text is on disk before a
    // model is given the path.
    return file.fileName();
}

} // namespace

TEST(CalendarFace, AgendaCountsFollowTheTypeScale)
{
    struct Case
    {
        qreal scale;
        int rows;
        int reminders;
    };
    // Larger type leaves room for fewer entries: from scale 0.8 to 1.2 the rows fall from 10 to 5
    // and the reminders from 7 to 5.
    const Case cases[] = {{1.0, 7, 6}, {0.8, 10, 7}, {1.2, 5, 5}};
    for (const Case &c : cases) {
        // The height must make no difference: at 600 and at 2160 alike, a scale of 1.0 gives 7
        // rows and 6 reminders.
        for (qreal height : {600.0, 1080.0, 2160.0}) {
            SCOPED_TRACE(c.scale);
            const CalendarFace::Counts counts = CalendarFace::counts(height, c.scale);
            EXPECT_EQ(counts.rows, c.rows);
            EXPECT_EQ(counts.reminders, c.reminders);
        }
    }
}

TEST(CalendarFace, HiddenNamesMaskTitlesAndPlaces)
{
    const QDateTime start(QDate(2024, 3, 5), QTime(9, 0));
    CalendarFace::Board board{CalendarAccess::Allowed,
                              {{u"Dentist"_qs, start, start.addSecs(3600), false, u"Main St"_qs}},
                              {{u"Buy milk"_qs, start, true}}};
    const CalendarFace::Board masked = CalendarFace::masked(board);
    // The title turns into a fixed word and the place is cleared, while the start and the
    // reminder's hasTime pass through, so a masked board can still show when things happen.
    EXPECT_EQ(masked.events.first().title, u"Busy"_qs);
    EXPECT_FALSE(masked.events.first().location);
    EXPECT_EQ(masked.events.first().start, start);
    EXPECT_EQ(masked.reminders.first().title, u"Reminder"_qs);
    EXPECT_TRUE(masked.reminders.first().hasTime);
}

TEST(CalendarFace, DueLabels)
{
    const QLocale locale(QLocale::English, QLocale::UnitedKingdom);
    const QDateTime now(QDate(2024, 3, 5), QTime(12, 0));
    struct Case
    {
        CalReminder reminder;
        const char *label;
    };
    // The last flag says whether the reminder carries a time. With one, a minute past due is
    // already overdue; without one the day decides, so midnight today, twelve hours before now,
    // still reads "Today".
    const Case cases[] = {
        {{u""_qs, now.addDays(-2), false}, "Overdue"},
        {{u""_qs, now.addSecs(3600), true}, "13:00"},
        {{u""_qs, now.addSecs(-60), true}, "Overdue"},
        {{u""_qs, QDate(2024, 3, 5).startOfDay(), false}, "Today"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CalendarFace::dueLabel(c.reminder, now, locale), QString::fromLatin1(c.label));
    }
}

TEST(CalendarFace, FollowsOnlyWhileCurrentAndDrawsInTwoLocales)
{
    QTemporaryDir folder;
    const QString path = writeCalendar(folder,
                                       "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Design review\r\n"
                                       "DTSTART:20240305T150000\r\nDTEND:20240305T160000\r\n"
                                       "END:VEVENT\r\n");
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    CalendarModel model([path] { return QStringList{path}; }, {}, clock);
    for (const QLocale &locale : {QLocale(QLocale::English, QLocale::UnitedStates),
                                  QLocale(QLocale::French, QLocale::France)}) {
        SCOPED_TRACE(locale.name().toStdString());
        {
            // The inner block ends the face's life before the last check: destroying it must end
            // its following, so the second locale starts again from 0 followers.
            CalendarFace face(&model, locale);
            Environment env;
            env.now = clock.now();
            env.isCurrentFace = false;
            // Called for its side effect alone: asking for the next redraw while the face isn't
            // current must not start following the model.
            face.nextRedraw(env);
            EXPECT_EQ(model.followers(), 0);
            env.isCurrentFace = true;
            EXPECT_EQ(face.nextRedraw(env), Redraw::NextMinute);
            EXPECT_EQ(model.followers(), 1);
            // qWaitFor keeps the event loop running while the model reads; the board is checked
            // only once that is over, with ten seconds as the limit.
            ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
            ASSERT_EQ(face.board().events.size(), 1);
            EXPECT_EQ(face.board().events.first().title, u"Design review"_qs);
            const QImage image = render(QSize(1920, 1080), face, env);
            const QRect ink = inkBounds(image, env.theme.background.toColor());
            EXPECT_TRUE(QRect(0, 0, 1920, 1080).contains(ink));
            // The header sits at the top left, inside the padding.
            EXPECT_GE(ink.left(), int(0.06 * 1920) - 2);
            // The padding is 6% of the width and 8% of the height, with 2 px of slack: at 1920 by
            // 1080 the ink may start no further left than x 113 and no higher than y 84.
            EXPECT_GE(ink.top(), int(0.08 * 1080) - 2);
        }
        EXPECT_EQ(model.followers(), 0);
    }
}

TEST(CalendarFace, MessagesWithoutCalendarsOrEvents)
{
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    CalendarModel none([] { return QStringList(); }, {}, clock);
    none.reload();
    // Checked straight after reload() with no wait, so an empty list of calendar files has to be
    // settled within that call. It counts as denied access, not as an empty agenda.
    EXPECT_EQ(none.eventAccess(), CalendarAccess::Denied);
    CalendarFace face(&none);
    Environment env;
    env.now = clock.now();
    const QRect ink = inkBounds(render(QSize(1280, 720), face, env), env.theme.background.toColor());
    EXPECT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), 640, 40); // centred message
}

TEST(CalendarFace, AMinuteRepaintsOnlyWhatTurnsAndMatchesAWholeRepaint)
{
    QTemporaryDir folder;
    const QString path = writeCalendar(folder,
                                       "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Design review\r\n"
                                       "DTSTART:20240305T122000\r\nDTEND:20240305T130000\r\n"
                                       "END:VEVENT\r\n"
                                       "BEGIN:VEVENT\r\nUID:2\r\nSUMMARY:Lunch\r\n"
                                       "DTSTART:20240305T130000\r\nDTEND:20240305T140000\r\n"
                                       "END:VEVENT\r\n"
                                       "BEGIN:VEVENT\r\nUID:3\r\nSUMMARY:Standup\r\n"
                                       "DTSTART:20240306T093000\r\nDTEND:20240306T094500\r\n"
                                       "END:VEVENT\r\n");
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    CalendarModel model([path] { return QStringList{path}; }, {}, clock);
    CalendarFace face(&model, QLocale(QLocale::English, QLocale::UnitedStates));
    Environment env;
    env.now = clock.now();
    env.isCurrentFace = true;
    face.nextRedraw(env);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
    ASSERT_EQ(face.board().events.size(), 3);

    struct Case
    {
        const char *name;
        QTime shown;
        double share;
    };
    // The first case changes little more than a countdown and so gets a small share. In the
    // second, Design review begins at 12:20 and the agenda moves on; a share over 1 is more than
    // the whole face, so what counts there is the match with a full repaint.
    const Case cases[] = {
        {"the minutes until the next event", QTime(12, 10, 30), 0.15},
        {"the next event begins", QTime(12, 19, 45), 1.01},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        env.now = QDateTime(QDate(2024, 3, 5), c.shown);
        env.theme = Theme::light();
        // Adds what is left of the minute, so the second repaint falls on a whole one: 12:10:30
        // gets 30 s and becomes 12:11:00, 12:19:45 gets 15 s and becomes 12:20:00.
        const QDateTime next = env.now->addSecs(60 - c.shown.second());
        expectPartRepaintMatchesWhole(face, env, next, QSize(1600, 900), c.share);
    }
}

// Where calendars come from is too long for one line of a card: it takes two,
// each whole at three quarters of the size, rather than being cut short.
TEST(CalendarFace, ALongMessageDetailTakesTwoWholeLines)
{
    QFont font;
    font.setPixelSize(20);
    const QString longDetail = u"Add one in GNOME Calendar, To Do or Online Accounts, or put .ics "
                               u"files in ~/.local/share/com.velmarch.Velmarch/calendars."_qs;
    // Narrow enough to force a break: at three quarters of the size the whole text needs 0.75 of
    // its full width, more than the 0.6 given, while two lines offer 1.2 between them.
    const qreal width = 0.6 * FitText::wholeWidth(font, longDetail);
    const QStringList lines = CalendarFace::detailLines(longDetail, font, width);
    ASSERT_EQ(lines.size(), 2);
    // Joining with a space must restore the text, so the break falls at a space and no word is
    // lost or repeated.
    EXPECT_EQ(lines.join(u' '), longDetail);
    for (const QString &line : lines)
        EXPECT_LE(0.75 * FitText::wholeWidth(font, line), width) << line.toStdString();

    EXPECT_EQ(CalendarFace::detailLines(u"Nothing tomorrow either."_qs, font, width),
              QStringList{u"Nothing tomorrow either."_qs});
    // A word without spaces has nowhere to break, so it comes back whole even though 1 px can't
    // hold it.
    EXPECT_EQ(CalendarFace::detailLines(u"Unbroken"_qs, font, 1), QStringList{u"Unbroken"_qs});
}

// A reader hears each event row as one element, its time then its title, and
// every other line of the agenda on its own, in the order drawn.
TEST(CalendarFace, EachEventRowIsReadAsOneElement)
{
    QTemporaryDir folder;
    const QString path = writeCalendar(folder,
                                       "BEGIN:VEVENT\r\nUID:1\r\nSUMMARY:Design review\r\n"
                                       "DTSTART:20240305T150000\r\nDTEND:20240305T160000\r\n"
                                       "END:VEVENT\r\n"
                                       "BEGIN:VEVENT\r\nUID:2\r\nSUMMARY:Lunch walk\r\n"
                                       "DTSTART:20240305T163000\r\nDTEND:20240305T170000\r\n"
                                       "END:VEVENT\r\n"
                                       "BEGIN:VEVENT\r\nUID:3\r\nSUMMARY:Team sync\r\n"
                                       "DTSTART:20240305T173000\r\nDTEND:20240305T180000\r\n"
                                       "END:VEVENT\r\n");
    ManualClock clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    CalendarModel model([path] { return QStringList{path}; }, {}, clock);
    CalendarFace face(&model, QLocale(QLocale::English, QLocale::UnitedKingdom));
    Environment env;
    env.now = clock.now();
    env.isCurrentFace = true;
    face.nextRedraw(env);
    // Waits for the events to reach the board itself, not just for the model to stop reading, as
    // the rows checked below come from them.
    ASSERT_TRUE(QTest::qWaitFor([&] { return face.board().events.size() == 3; }, 10000));

    const QRectF bounds(0, 0, 1920, 1080);
    QStringList heard;
    for (const AccessiblePart &part : face.accessibleParts(bounds, env)) {
        EXPECT_EQ(part.role, AccessibleRole::Text);
        EXPECT_TRUE(bounds.contains(part.rect));
        heard.append(part.name);
    }
    const auto at = [&](const QString &name) { return heard.indexOf(name); };
    // indexOf gives -1 for a name that wasn't heard, so these comparisons catch a missing row as
    // well as a misplaced one. The coming event is read first, by its title alone; the later ones
    // are read as time, comma, title.
    EXPECT_EQ(at(u"Design review"_qs), 0) << heard.join(u'|').toStdString();
    EXPECT_GT(at(u"16:30, Lunch walk"_qs), 0) << heard.join(u'|').toStdString();
    EXPECT_GT(at(u"17:30, Team sync"_qs), at(u"16:30, Lunch walk"_qs));

    face.setHidesNames(true);
    // Without this the loop below would also pass if no parts came back at all.
    EXPECT_TRUE(face.accessibleParts(bounds, env).size() >= 3);
    for (const AccessiblePart &part : face.accessibleParts(bounds, env))
        EXPECT_FALSE(part.name.contains(u"Lunch"_qs)) << "hidden names stay hidden";
}
