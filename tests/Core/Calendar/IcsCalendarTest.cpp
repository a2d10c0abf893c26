#include "Core/Calendar/IcsCalendar.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

QDateTime utc(int month, int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2024, month, day), QTime(hour, minute), Qt::UTC);
}

QByteArray calendar(const QByteArray &body)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
           "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\n"
           "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\n"
           "DTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
           "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\n"
           "DTSTART:19701025T030000\r\nRRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\n"
           "END:VTIMEZONE\r\n"
           + body + "END:VCALENDAR\r\n";
}

QByteArray event(const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\n" + lines + "END:VEVENT\r\n";
}

QList<CalEvent> titled(const QList<CalEvent> &events, const QString &title)
{
    QList<CalEvent> out;
    for (const CalEvent &e : events)
        if (e.title == title)
            out.append(e);
    return out;
}

const QDateTime From = utc(3, 25, 0);
const QDateTime To = utc(4, 15, 0);
const QDateTime Tomorrow = utc(3, 26, 0);

} // namespace

TEST(IcsCalendar, ExpandsRecurrencesAcrossAClockChange)
{
    const QByteArray text = calendar(
        event("UID:standup\r\nSUMMARY:Standup\r\nLOCATION:Room 4\r\n"
              "DTSTART;TZID=Europe/Berlin:20240318T090000\r\nDTEND;TZID=Europe/"
              "Berlin:20240318T091500\r\n"
              "RRULE:FREQ=WEEKLY\r\n")
        // The 1 April meeting is cancelled, the 8 April one moved to 10:00.
        + event("UID:standup\r\nRECURRENCE-ID;TZID=Europe/"
                "Berlin:20240401T090000\r\nSTATUS:CANCELLED\r\n"
                "SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:20240401T090000\r\n"
                "DTEND;TZID=Europe/Berlin:20240401T091500\r\n")
        + event("UID:standup\r\nRECURRENCE-ID;TZID=Europe/Berlin:20240408T090000\r\n"
                "SUMMARY:Standup\r\nDTSTART;TZID=Europe/Berlin:20240408T100000\r\n"
                "DTEND;TZID=Europe/Berlin:20240408T101500\r\n")
        + event("UID:gone\r\nSUMMARY:Gone\r\nSTATUS:CANCELLED\r\nDTSTART:20240326T100000Z\r\n"
                "DTEND:20240326T110000Z\r\n")
        + event("UID:trip\r\nSUMMARY:Trip\r\nDTSTART;VALUE=DATE:20240326\r\nDTEND;VALUE=DATE:"
                "20240328\r\n"));
    const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
    const QList<CalEvent> standups = titled(contents.events, u"Standup"_qs);
    ASSERT_EQ(standups.size(), 2);
    EXPECT_EQ(standups.at(0).start, utc(3, 25, 8)); // 09:00 CET
    EXPECT_EQ(standups.at(0).end, utc(3, 25, 8, 15));
    EXPECT_EQ(standups.at(0).location, u"Room 4"_qs);
    EXPECT_EQ(standups.at(1).start, utc(4, 8, 8)); // moved to 10:00 CEST
    EXPECT_TRUE(titled(contents.events, u"Gone"_qs).isEmpty());
    const QList<CalEvent> trip = titled(contents.events, u"Trip"_qs);
    ASSERT_EQ(trip.size(), 1);
    EXPECT_TRUE(trip.first().allDay);
    EXPECT_EQ(trip.first().start, QDate(2024, 3, 26).startOfDay());
    EXPECT_EQ(trip.first().end, QDate(2024, 3, 28).startOfDay());
    EXPECT_FALSE(trip.first().location);
}

TEST(IcsCalendar, EndlessAndHostileRulesStayBounded)
{
    const QByteArray text = calendar(
        event("UID:daily\r\nSUMMARY:Daily\r\nDTSTART:20200101T070000Z\r\nDTEND:20200101T073000Z\r\n"
              "RRULE:FREQ=DAILY\r\n")
        + event(
            "UID:flood\r\nSUMMARY:Flood\r\nDTSTART:20200101T070000Z\r\nRRULE:FREQ=SECONDLY\r\n"));
    const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
    EXPECT_EQ(titled(contents.events, u"Daily"_qs).size(), 21);
    EXPECT_TRUE(titled(contents.events, u"Flood"_qs).isEmpty());
}

TEST(IcsCalendar, TasksDueByTodayThatAreNotDone)
{
    const QByteArray text = calendar(
        "BEGIN:VTODO\r\nUID:a\r\nSUMMARY:Today\r\nDUE;VALUE=DATE:20240325\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:b\r\nSUMMARY:Overdue\r\nDUE:20240318T090000Z\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:c\r\nSUMMARY:Done\r\nDUE:20240318T090000Z\r\nSTATUS:COMPLETED\r\nEND:"
        "VTODO\r\n"
        "BEGIN:VTODO\r\nUID:d\r\nSUMMARY:Later\r\nDUE:20240326T090000Z\r\nEND:VTODO\r\n"
        "BEGIN:VTODO\r\nUID:e\r\nSUMMARY:Whenever\r\nEND:VTODO\r\n");
    const IcsCalendar::Contents contents = IcsCalendar::parse(text, From, To, Tomorrow);
    ASSERT_EQ(contents.reminders.size(), 2);
    EXPECT_EQ(contents.reminders.at(0),
              (CalReminder{u"Today"_qs, QDate(2024, 3, 25).startOfDay(), false}));
    EXPECT_EQ(contents.reminders.at(1), (CalReminder{u"Overdue"_qs, utc(3, 18, 9), true}));
}

TEST(IcsCalendar, BrokenFilesAreSkipped)
{
    const QByteArray inputs[] = {
        "",
        "garbage",
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART:notadate\r\nSUMMARY:x\r\n",
        calendar(event("UID:x\r\nSUMMARY:No start\r\n")),
        calendar(event("UID:x\r\nDTSTART:20240326T100000Z\r\nRRULE:FREQ=NOPE;COUNT=-1\r\n")),
        QByteArray(100000, 'A'),
    };
    for (const QByteArray &input : inputs) {
        SCOPED_TRACE(input.left(40).toStdString());
        const IcsCalendar::Contents contents = IcsCalendar::parse(input, From, To, Tomorrow);
        EXPECT_LE(contents.events.size(), 1);
    }
}

TEST(IcsCalendar, AnEventTheUserDeclinedIsLeftOut)
{
    const QByteArray times = "DTSTART:20240326T100000Z\r\nDTEND:20240326T110000Z\r\n";
    const QByteArray text = calendar(
        event("UID:a\r\nSUMMARY:Declined\r\n" + times
              + "ATTENDEE;PARTSTAT=ACCEPTED:mailto:boss@example.org\r\n"
                "ATTENDEE;CN=Me;PARTSTAT=DECLINED:MAILTO:Me@Example.org\r\n")
        + event("UID:b\r\nSUMMARY:Accepted\r\n" + times
                + "ATTENDEE;PARTSTAT=ACCEPTED:mailto:me@example.org\r\n")
        // Only the first entry that is the user counts.
        + event("UID:c\r\nSUMMARY:Twice\r\n" + times
                + "ATTENDEE;PARTSTAT=TENTATIVE:mailto:me@example.org\r\n"
                  "ATTENDEE;PARTSTAT=DECLINED:mailto:me@example.org\r\n")
        + event("UID:d\r\nSUMMARY:Others declined\r\n" + times
                + "ATTENDEE;PARTSTAT=DECLINED:mailto:boss@example.org\r\n")
        + event("UID:e\r\nSUMMARY:No attendees\r\n" + times));
    QStringList kept;
    for (const CalEvent &e :
         IcsCalendar::parse(text, From, To, Tomorrow, {u"me@example.org"_qs}).events)
        kept.append(e.title);
    EXPECT_EQ(kept,
              QStringList({u"Accepted"_qs, u"Twice"_qs, u"Others declined"_qs, u"No attendees"_qs}));
    // Without the user's address no attendee is known to be the user.
    EXPECT_EQ(IcsCalendar::parse(text, From, To, Tomorrow).events.size(), 5);
}

TEST(IcsCalendar, TheUserAddressComesFromAMailIdentity)
{
    EXPECT_EQ(IcsCalendar::identityAddress("[Data Source]\nDisplayName=Work\n\n"
                                           "[Mail Identity]\nName=Me\nAddress=me@example.org\n"),
              u"me@example.org"_qs);
    EXPECT_EQ(IcsCalendar::identityAddress("[Calendar]\nAddress=not-an-identity@example.org\n"),
              QString());
    EXPECT_EQ(IcsCalendar::identityAddress(""), QString());
}
