#include "Core/Calendar/CalendarModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Platform/PlaceLocator.h"
#include "Support/ManualClock.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/Calendar/CalendarSettingsPage.h"
#include "UI/Settings/Weather/WeatherSettingsPage.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Hands out the fix the test chooses, when the test chooses.
class FakeLocator final : public PlaceLocator
{
public:
    void locate(Done done) override
    {
        if (m_pending)
            m_pending(std::nullopt);
        m_pending = std::move(done);
    }
    void answer(std::optional<Fix> fix)
    {
        if (Done done = std::exchange(m_pending, nullptr))
            done(fix);
    }

private:
    Done m_pending;
};

const QByteArray ZoneTab = "# comment\n"
                           "NO\t+5955+01045\tEurope/Oslo\n"
                           "FR\t+4852+00220\tEurope/Paris\n"
                           "US\t+404251-0740023\tAmerica/New_York\n";

struct Fixture
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    FakeLocator locator;
    std::unique_ptr<WeatherSettingsPage> page;

    Fixture()
    {
        registerAll(defaults);
        page = std::make_unique<WeatherSettingsPage>(defaults, locator, CityTable::parse(ZoneTab));
    }
};

} // namespace

TEST(CityTable, FindsByPlainNameAndNearestPoint)
{
    const CityTable table = CityTable::parse(ZoneTab);
    struct Case
    {
        const char *query;
        const char *city;
    };
    const Case cases[] = {{"oslo", "Oslo"},
                          {"New York, NY", "New York"},
                          {"par", "Paris"},
                          {"  Paris , France", "Paris"},
                          {".*", nullptr},
                          {"", nullptr},
                          {"Atlantis", nullptr}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        const auto found = table.find(QString::fromUtf8(c.query));
        EXPECT_EQ(found ? found->name : QString(), QString::fromUtf8(c.city));
    }
    const auto york = table.find(u"new york"_qs);
    EXPECT_NEAR(york->latitude, 40.7142, 1e-3);
    EXPECT_NEAR(york->longitude, -74.0064, 1e-3);
    EXPECT_EQ(table.nearest(59.9, 10.8)->name, u"Oslo"_qs);
    EXPECT_FALSE(table.nearest(0, 0));
    EXPECT_FALSE(CityTable::load(u"/no/such/file"_qs).find(u"Oslo"_qs));
}

TEST(WeatherSettingsPage, FindStoresTheCityOrSaysItWasNotFound)
{
    Fixture f;
    EXPECT_EQ(f.page->placeLabel()->text(), u"Not set"_qs);
    f.page->cityField()->setText(u"   "_qs);
    EXPECT_FALSE(f.page->findButton()->isEnabled());
    QTest::keyClick(f.page->cityField(), Qt::Key_Return);
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), QString());

    f.page->cityField()->setText(u" Paris "_qs);
    EXPECT_TRUE(f.page->findButton()->isEnabled());
    f.page->findButton()->click();
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Paris"_qs);
    EXPECT_NEAR(f.defaults.doubleValue(u"weatherLatitude"_qs), 48.8667, 1e-3);
    EXPECT_TRUE(f.page->cityField()->text().isEmpty());
    EXPECT_EQ(f.page->placeLabel()->text(), u"Paris"_qs);

    f.page->cityField()->setText(u"Atlantis "_qs);
    f.page->find();
    EXPECT_EQ(f.page->messageLabel()->text(),
              u"Couldn't find “Atlantis”. Try adding the country."_qs);
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Paris"_qs);
    EXPECT_EQ(f.page->cityField()->text(), u"Atlantis "_qs);
}

TEST(WeatherSettingsPage, LocationFixesAndFailures)
{
    Fixture f;
    f.page->locate();
    EXPECT_TRUE(f.page->isBusy());
    EXPECT_FALSE(f.page->locateButton()->isEnabled());
    f.locator.answer(std::nullopt);
    EXPECT_FALSE(f.page->isBusy());
    EXPECT_TRUE(f.page->messageLabel()->text().startsWith(u"Location is off for Velmarch."_qs));
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), QString());

    // Far from every city: the fix is stored as "My location".
    f.page->locate();
    EXPECT_TRUE(f.page->messageLabel()->isHidden());
    f.locator.answer(PlaceLocator::Fix{10.5, 20.25});
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"My location"_qs);
    EXPECT_EQ(f.defaults.doubleValue(u"weatherLatitude"_qs), 10.5);
    EXPECT_EQ(f.defaults.doubleValue(u"weatherLongitude"_qs), 20.25);

    // A search started after the location request wins over its late answer.
    f.page->locate();
    f.page->cityField()->setText(u"Oslo"_qs);
    f.page->find();
    f.locator.answer(PlaceLocator::Fix{48.85, 2.35});
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Oslo"_qs);
    EXPECT_FALSE(f.page->isBusy());
}

TEST(CalendarSettingsPage, ShowsAccessAndBindsLookAndHiddenNames)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    registerAll(defaults);
    ManualClock clock;
    QStringList files;
    CalendarModel model([&files] { return files; }, {}, clock);
    CalendarSettingsPage page(defaults, &model);
    EXPECT_EQ(page.lookPicker()->currentText(), u"Schedule"_qs);
    EXPECT_EQ(page.lookPicker()->count(), 2);
    EXPECT_EQ(page.lookPicker()->itemText(1), u"Big Date"_qs);

    page.lookPicker()->setCurrentIndex(1);
    emit page.lookPicker()->activated(1);
    EXPECT_EQ(defaults.string(u"style.calendar"_qs), u"date"_qs);

    page.hideNamesSwitch()->click();
    EXPECT_TRUE(defaults.boolValue(u"calendarHidesNames"_qs));
    EXPECT_EQ(page.hideNamesSwitch()->accessibleName(), u"Hide names and places"_qs);

    // Calendars added while the page was closed read as allowed once it shows.
    EXPECT_NE(page.calendarsLabel()->text(), u"Allowed"_qs);
    files << folder.filePath(u"a.ics"_qs);
    page.show();
    EXPECT_EQ(page.calendarsLabel()->text(), u"Allowed"_qs);
    EXPECT_EQ(page.remindersLabel()->text(), u"Allowed"_qs);
}
