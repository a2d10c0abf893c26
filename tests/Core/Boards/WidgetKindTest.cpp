#include "Core/Boards/WidgetKind.h"

#include <gtest/gtest.h>

#include <QSet>

TEST(WidgetKind, storedNamesRoundTripAndNothingElseReads)
{
    ASSERT_EQ(allWidgetKinds().size(), 50);
    for (WidgetKind kind : allWidgetKinds())
        EXPECT_EQ(widgetKindFromStoredName(storedName(kind)), kind)
            << storedName(kind).toStdString();
    for (const QString &text : {QStringLiteral("deck1"),
                                QStringLiteral("Clock"),
                                QStringLiteral("DigitalClock"),
                                QString()})
        EXPECT_FALSE(widgetKindFromStoredName(text)) << text.toStdString();
}

TEST(WidgetKind, titlesSymbolsAndCategories)
{
    struct Case
    {
        WidgetKind kind;
        const char *title;
        const char *symbol;
        WidgetCategory category;
    };
    const Case cases[] = {
        {WidgetKind::Away, "Away", "figure.walk", WidgetCategory::Work},
        {WidgetKind::DigitalClock, "Clock", "clock", WidgetCategory::Time},
        {WidgetKind::Buddy, "Desk Buddy", "bird.fill", WidgetCategory::Desk},
        {WidgetKind::Breaks, "Break Streak", "flame.fill", WidgetCategory::Work},
        {WidgetKind::SunTimes, "Sunrise & Sunset", "sunrise.fill", WidgetCategory::Time},
        {WidgetKind::WordOfDay, "Word of the Day", "character.book.closed", WidgetCategory::Desk},
        {WidgetKind::Forecast, "Next Days", "cloud.sun.rain", WidgetCategory::Weather},
        {WidgetKind::BigDate, "Date", "calendar.circle", WidgetCategory::Day},
        {WidgetKind::MonthDots, "Month", "calendar", WidgetCategory::Day},
        {WidgetKind::Cpu, "CPU", "cpu", WidgetCategory::System},
        {WidgetKind::MacBattery, "Battery", "battery.100percent.bolt", WidgetCategory::System},
        {WidgetKind::Photos, "Photos", "photo.on.rectangle", WidgetCategory::Music},
        {WidgetKind::Status, "Status", "dot.radiowaves.left.and.right", WidgetCategory::Desk},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(storedName(c.kind).toStdString());
        EXPECT_EQ(title(c.kind), QString::fromUtf8(c.title));
        EXPECT_EQ(symbol(c.kind), QString::fromUtf8(c.symbol));
        EXPECT_EQ(category(c.kind), c.category);
    }
}

TEST(WidgetKind, faceKindsShareTheFacesTitles)
{
    int faceKinds = 0;
    for (WidgetKind kind : allWidgetKinds()) {
        if (const std::optional<Face> itsFace = face(kind)) {
            ++faceKinds;
            EXPECT_EQ(title(kind), title(*itsFace)) << storedName(kind).toStdString();
        }
    }
    EXPECT_EQ(faceKinds, 12);
}

TEST(WidgetCategory, orderTitlesAndMembers)
{
    QStringList titles;
    for (WidgetCategory category : allWidgetCategories())
        titles << title(category);
    EXPECT_EQ(titles,
              QStringList(
                  {"Time", "Day", "Weather", "Music & Photos", "Away & Breaks", "System", "Desk"}));
    EXPECT_EQ(widgetCategoryFromTitle("Music & Photos"), WidgetCategory::Music);
    EXPECT_FALSE(widgetCategoryFromTitle("music"));

    EXPECT_EQ(widgetKinds(WidgetCategory::Work),
              QList<WidgetKind>({WidgetKind::Away,
                                 WidgetKind::Breaks,
                                 WidgetKind::NextBreak,
                                 WidgetKind::ScreenTime,
                                 WidgetKind::BreakHistory,
                                 WidgetKind::Jobs}));
    QSet<WidgetKind> seen;
    for (WidgetCategory category : allWidgetCategories())
        for (WidgetKind kind : widgetKinds(category))
            seen.insert(kind);
    EXPECT_EQ(seen.size(), 50);
}

TEST(WidgetKind, drawsAsWidget)
{
    struct Case
    {
        WidgetKind kind;
        GridRect rect;
        std::optional<FaceStyle> look;
        bool widget;
    };
    const Case cases[] = {
        {WidgetKind::Cpu, {0, 0, 12, 8}, FaceStyle::Flip, true},
        {WidgetKind::DigitalClock, {0, 0, 6, 8}, std::nullopt, false},
        {WidgetKind::DigitalClock, {0, 0, 4, 4}, std::nullopt, true},
        {WidgetKind::DigitalClock, {0, 0, 4, 4}, FaceStyle::Flip, false},
        {WidgetKind::DigitalClock, {0, 0, 4, 4}, FaceStyle::Digital, true},
        {WidgetKind::DigitalClock, {0, 0, 6, 8}, FaceStyle::Digital, false},
        {WidgetKind::Buddy, {0, 0, 2, 2}, std::nullopt, false},
        {WidgetKind::NowPlaying, {0, 0, 4, 2}, FaceStyle::Captions, true},
        {WidgetKind::NowPlaying, {0, 0, 4, 4}, FaceStyle::Captions, false},
        {WidgetKind::NowPlaying, {0, 0, 4, 2}, FaceStyle::Vinyl, false},
        {WidgetKind::NowPlaying, {0, 0, 4, 4}, FaceStyle::Cover, true},
        {WidgetKind::Weather, {0, 0, 4, 4}, std::nullopt, true},
        {WidgetKind::WorldClocks, {0, 0, 4, 4}, FaceStyle::Cities, true},
        {WidgetKind::WorldClocks, {0, 0, 4, 4}, FaceStyle::Map, false},
        // A negative side is no area, however large the product.
        {WidgetKind::DigitalClock, {0, 0, -8, -8}, std::nullopt, true},
        {WidgetKind::DigitalClock,
         {0, 0, std::numeric_limits<qint64>::max(), 2},
         std::nullopt,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(storedName(c.kind).toStdString() + " " + std::to_string(c.rect.width) + "x"
                     + std::to_string(c.rect.height));
        EXPECT_EQ(drawsAsWidget(c.kind, c.rect, c.look), c.widget);
    }
}
