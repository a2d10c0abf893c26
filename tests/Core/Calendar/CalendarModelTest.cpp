#include "Core/Calendar/CalendarModel.h"

#include "Support/ManualClock.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray allDayEvents(const QDate &first, int days)
{
    QByteArray text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
    for (int i = 0; i < days; ++i) {
        const QByteArray day = first.addDays(i).toString(u"yyyyMMdd"_qs).toLatin1();
        text += "BEGIN:VEVENT\r\nUID:" + day + "\r\nSUMMARY:d\r\nDTSTART;VALUE=DATE:" + day
                + "\r\nEND:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}

struct Fixture
{
    QTemporaryDir folder;
    QString path = folder.filePath(u"cal.ics"_qs);
    ManualClock clock{QDateTime(QDate(2024, 3, 30), QTime(10, 0))};
    CalendarModel model{[this] { return QFile::exists(path) ? QStringList{path} : QStringList(); },
                        {folder.path()},
                        clock};

    void write(const QByteArray &text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

} // namespace

TEST(CalendarModel, WindowIsTheWeekOrTheWholeMonthWhileAMonthViewFollows)
{
    Fixture f;
    f.write(allDayEvents(QDate(2024, 2, 25), 60));
    f.model.follow(false);
    EXPECT_EQ(f.model.eventAccess(), CalendarAccess::Allowed);
    // From the start of today (30 March) to seven days later.
    EXPECT_EQ(f.model.events().size(), 7);
    EXPECT_EQ(f.model.events().first().start.date(), QDate(2024, 3, 30));

    f.model.follow(true);
    // The whole of March, stretched past the month's end to the start of 6 April.
    EXPECT_EQ(f.model.events().size(), 31 + 5);
    f.model.unfollow(true);
    f.model.reload();
    EXPECT_EQ(f.model.events().size(), 7);
    f.model.unfollow(false);
    EXPECT_EQ(f.model.followers(), 0);
}

TEST(CalendarModel, ChangesReloadOnlyWhileFollowedAndNotifyOnlyOnChange)
{
    Fixture f;
    f.model.reload();
    EXPECT_EQ(f.model.eventAccess(), CalendarAccess::Denied);
    EXPECT_TRUE(f.model.events().isEmpty());

    f.write(allDayEvents(QDate(2024, 3, 30), 1));
    QSignalSpy changed(&f.model, &CalendarModel::changed);
    f.model.follow(false);
    EXPECT_EQ(changed.count(), 1);
    f.model.reload();
    EXPECT_EQ(changed.count(), 1) << "the same events cause no redraw";

    f.write(allDayEvents(QDate(2024, 3, 30), 2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return f.model.events().size() == 2; }, 5000));

    f.model.unfollow(false);
    f.write(allDayEvents(QDate(2024, 3, 30), 3));
    QTest::qWait(300);
    EXPECT_EQ(f.model.events().size(), 2);
}
