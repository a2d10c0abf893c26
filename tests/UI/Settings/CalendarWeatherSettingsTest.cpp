/*
 * Checks the weather and calendar settings pages through their widgets and the stored defaults,
 * then the row layout shared by the forms of the faces page. A place search or a location request
 * goes out from the weather page, runs while the page is busy, and ends in a stored place or a
 * message. The location answer is given by hand through a fake, while city searches finish in the
 * event loop, so tests wait for the page to settle before reading what was stored. The calendar
 * test waits in the same way for its folders to be read.
 */
#include "Core/Calendar/CalendarModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingsTable.h"
#include "Platform/Linux/GWeatherCities.h"
#include "Platform/Linux/GWeatherPlaceSearch.h"
#include "Platform/PlaceLocator.h"
#include "Support/ManualClock.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/Calendar/CalendarSettingsPage.h"
#include "UI/Settings/Clocks/AnalogClockSettingsSection.h"
#include "UI/Settings/Clocks/ClockSettingsSection.h"
#include "UI/Settings/Clocks/WorldClockSettingsSection.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/Note/NoteSettings.h"
#include "UI/Settings/Photos/PhotosSettings.h"
#include "UI/Settings/Timers/TimersSettings.h"
#include "UI/Settings/Weather/WeatherSettingsPage.h"

#include <QComboBox>
#include <QFormLayout>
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
        // A second request first answers the one still waiting with an empty result, so no caller
        // is left hanging; only the newest is kept.
        if (m_pending)
            m_pending({});
        m_pending = std::move(done);
    }
    void answer(std::optional<Fix> fix, Failure failure = Failure::Denied)
    {
        // The pending callback is taken out before it is called, so one that asks for a location
        // again from inside its answer can store a new request without losing it. With nothing
        // pending, the answer is dropped.
        if (Done done = std::exchange(m_pending, nullptr))
            done({fix, failure});
    }

private:
    Done m_pending;
};

// Tab-separated rows of country, coordinates and zone, where the coordinates are degrees and
// minutes, with seconds if given: +4852 is 48° 52', or 48 + 52/60 = 48.8667 degrees. The city name
// comes from the last part of the zone.
const QByteArray ZoneTab = "# comment\n"
                           "NO\t+5955+01045\tEurope/Oslo\n"
                           "FR\t+4852+00220\tEurope/Paris\n"
                           "US\t+404251-0740023\tAmerica/New_York\n";

struct Fixture
{
    QTemporaryDir folder;
    Defaults defaults{folder.path()};
    FakeLocator locator;
    GWeatherPlaceSearch search;
    // Declared last because the page is built on the defaults, the locator and the search, and
    // must be destroyed before them.
    std::unique_ptr<WeatherSettingsPage> page;

    // A table of three cities, or the desktop's database by default.
    explicit Fixture(GWeatherPlaceSearch::Loader cities =
                         [] { return std::make_shared<const CityTable>(CityTable::parse(ZoneTab)); })
        : search(std::move(cities))
    {
        registerAll(defaults);
        page = std::make_unique<WeatherSettingsPage>(defaults, locator, search);
    }

    // Searches run off the main thread; their answers come back through
    // the event loop.
    bool settled()
    {
        // Gives up after ten seconds and returns false, so callers assert on it before they read
        // any result.
        return QTest::qWaitFor([this] { return !page->isBusy(); }, 10000);
    }
};

} // namespace

TEST(WeatherSettingsPage, FindStoresTheCityOrSaysItWasNotFound)
{
    Fixture f;
    EXPECT_EQ(f.page->placeLabel()->text(), u"Not set"_qs);
    // Spaces alone are no query: the button stays disabled, and Return, which does not go through
    // the button, must store nothing either.
    f.page->cityField()->setText(u"   "_qs);
    EXPECT_FALSE(f.page->findButton()->isEnabled());
    QTest::keyClick(f.page->cityField(), Qt::Key_Return);
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), QString());

    f.page->cityField()->setText(u" Paris "_qs);
    EXPECT_TRUE(f.page->findButton()->isEnabled());
    f.page->findButton()->click();
    EXPECT_TRUE(f.page->isBusy());
    EXPECT_FALSE(f.page->findButton()->isEnabled()) << "disabled while the search runs";
    ASSERT_TRUE(f.settled());
    // The spaces typed around the name are not stored.
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Paris"_qs);
    EXPECT_NEAR(f.defaults.doubleValue(u"weatherLatitude"_qs), 48.8667, 1e-3);
    // A search that succeeds empties the field; one that finds nothing, as below, leaves it for
    // the user to correct.
    EXPECT_TRUE(f.page->cityField()->text().isEmpty());
    EXPECT_EQ(f.page->placeLabel()->text(), u"Paris"_qs);

    f.page->cityField()->setText(u"Atlantis "_qs);
    f.page->find();
    ASSERT_TRUE(f.settled());
    // The message quotes the trimmed name, while the field keeps its text exactly as typed,
    // trailing space included.
    EXPECT_EQ(f.page->messageLabel()->text(),
              u"Couldn't find “Atlantis”. Try adding the country."_qs);
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Paris"_qs);
    EXPECT_EQ(f.page->cityField()->text(), u"Atlantis "_qs);
}

// A city table that could not be read (the database's reader crashed or hung)
// ends the search with a sentence, never a spinner, and changes nothing.
TEST(WeatherSettingsPage, aSearchThatCannotFinishSaysSo)
{
    Fixture f([] { return nullptr; });
    // A known place is stored first, so that a write by the failed search would show.
    f.defaults.setString(u"weatherPlace"_qs, u"Before"_qs);
    f.page->cityField()->setText(u"Paris"_qs);
    f.page->find();
    ASSERT_TRUE(f.settled());
    EXPECT_TRUE(f.page->messageLabel()->text().startsWith(u"The city search could not finish"_qs))
        << f.page->messageLabel()->text().toStdString();
    EXPECT_TRUE(f.page->findButton()->isEnabled());
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Before"_qs);

    // A location fix is still stored, under a plain name.
    f.page->locate();
    // Without a table there is no city to name the fix after. The same coordinates become "Paris"
    // in the next test, where the table can be read.
    f.locator.answer(PlaceLocator::Fix{48.85, 2.35});
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"My location"_qs);
    EXPECT_EQ(f.defaults.doubleValue(u"weatherLatitude"_qs), 48.85);
}

TEST(WeatherSettingsPage, LocationFixesAndFailures)
{
    Fixture f;
    // Each failure says what happened; the page says it is looking meanwhile.
    const struct
    {
        PlaceLocator::Failure failure;
        // Only the beginning of each message is compared, so the wording after it can change
        // without breaking the test.
        const char *start;
    } failures[] = {
        {PlaceLocator::Failure::Denied, "Location is off for Velmarch."},
        {PlaceLocator::Failure::NoService, "The location service (GeoClue) isn't running"},
        {PlaceLocator::Failure::NoFix, "The location service couldn't tell where"},
    };
    for (const auto &c : failures) {
        SCOPED_TRACE(c.start);
        f.page->locate();
        EXPECT_TRUE(f.page->isBusy());
        EXPECT_FALSE(f.page->locateButton()->isEnabled());
        EXPECT_FALSE(f.page->messageLabel()->isHidden());
        EXPECT_EQ(f.page->messageLabel()->text(), u"Finding this computer's location…"_qs);
        f.locator.answer(std::nullopt, c.failure);
        // A failure needs no search for a city name, so the page is free as soon as the answer
        // arrives, without a turn of the event loop.
        EXPECT_FALSE(f.page->isBusy());
        EXPECT_TRUE(f.page->messageLabel()->text().startsWith(QString::fromUtf8(c.start)))
            << f.page->messageLabel()->text().toStdString();
        EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), QString());
    }

    // Far from every city: the fix is stored as "My location".
    f.page->locate();
    f.locator.answer(PlaceLocator::Fix{10.5, 20.25});
    // The "Finding…" message goes as soon as the fix is in, before the search for a nearby city
    // has ended.
    EXPECT_TRUE(f.page->messageLabel()->isHidden());
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"My location"_qs);
    EXPECT_EQ(f.defaults.doubleValue(u"weatherLatitude"_qs), 10.5);
    EXPECT_EQ(f.defaults.doubleValue(u"weatherLongitude"_qs), 20.25);

    // A search started after the location request wins over its late answer.
    f.page->locate();
    f.page->cityField()->setText(u"Oslo"_qs);
    f.page->find();
    // This fix lies near Paris, so if the late answer won, the stored place would read "Paris" and
    // not "Oslo".
    f.locator.answer(PlaceLocator::Fix{48.85, 2.35});
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Oslo"_qs);

    // A fix near a known city takes that city's name.
    f.page->locate();
    f.locator.answer(PlaceLocator::Fix{48.85, 2.35});
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Paris"_qs);
    // Only the name comes from the city. The latitude stays that of the fix, 48.85, and is not
    // replaced by the table's 48.8667.
    EXPECT_EQ(f.defaults.doubleValue(u"weatherLatitude"_qs), 48.85);
}

TEST(WeatherSettingsPage, findsCitiesOfTheDesktopsWorldDatabase)
{
    // Here the loader reads the desktop's database through the helper in the staged bin folder, so
    // the expected places below depend on that database and not on the small table above.
    Fixture f([] {
        return GWeatherPlaceSearch::shared(
            GWeatherCities::helperPath(QStringLiteral(VELMARCH_STAGE_DIR "/bin")));
    });
    struct Case
    {
        const char *query;
        const char *place; // nullptr: not found
        double latitude;
        double longitude;
    };
    // The coordinates tell cities of one name apart: "Paris TX" must land at 33.66, -95.56 and
    // plain "Paris" at 48.87, 2.33. "Zurich" finds "Zürich" without the umlaut, and an unknown
    // country makes even a known city not found.
    const Case cases[] = {
        {"Austin TX", "Austin", 30.27, -97.74},
        {"Paris, France", "Paris", 48.87, 2.33},
        {"Paris TX", "Paris", 33.66, -95.56},
        {"Paris", "Paris", 48.87, 2.33},
        {"Zurich", "Zürich", 47.37, 8.54},
        {"Qwxzyville", nullptr, 0, 0},
        {"Paris, Atlantis", nullptr, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query);
        // Reset for each case, so that a query without a match is seen to leave the place alone
        // and the name found by the case before cannot pass for this one's.
        f.defaults.setString(u"weatherPlace"_qs, u"Before"_qs);
        f.page->cityField()->setText(QString::fromUtf8(c.query));
        f.page->find();
        ASSERT_TRUE(f.settled());
        if (!c.place) {
            EXPECT_EQ(f.page->messageLabel()->text(),
                      WeatherSettingsPage::notFound(QString::fromUtf8(c.query)));
            EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Before"_qs);
            continue;
        }
        EXPECT_TRUE(f.page->messageLabel()->isHidden());
        EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), QString::fromUtf8(c.place));
        // The margin of 0.05 degrees, about 5.5 km of latitude, allows for small differences in
        // where a city is placed.
        EXPECT_NEAR(f.defaults.doubleValue(u"weatherLatitude"_qs), c.latitude, 0.05);
        EXPECT_NEAR(f.defaults.doubleValue(u"weatherLongitude"_qs), c.longitude, 0.05);
    }
    // Austin, Minnesota is listed before Austin, Texas and the database
    // knows no sizes: the country narrows the search to the United States.
    f.page->cityField()->setText(u"Austin, United States"_qs);
    f.page->find();
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.defaults.string(u"weatherPlace"_qs), u"Austin"_qs);
    // The limits are wide on purpose: any Austin north of 25 degrees and west of -65 will do,
    // since the country alone does not say which one comes first.
    EXPECT_GT(f.defaults.doubleValue(u"weatherLatitude"_qs), 25);
    EXPECT_LT(f.defaults.doubleValue(u"weatherLongitude"_qs), -65);
}

TEST(CalendarSettingsPage, ShowsAccessAndBindsLookAndHiddenNames)
{
    QTemporaryDir folder;
    Defaults defaults(folder.path());
    registerAll(defaults);
    ManualClock clock;
    QStringList files;
    // The model gets a function and not a list, so files appended to `files` later are seen at the
    // next reading.
    CalendarModel model([&files] { return files; }, {}, clock);
    CalendarSettingsPage page(defaults, &model);
    EXPECT_EQ(page.lookPicker()->currentText(), u"Schedule"_qs);
    EXPECT_EQ(page.lookPicker()->count(), 2);
    EXPECT_EQ(page.lookPicker()->itemText(1), u"Big Date"_qs);

    page.lookPicker()->setCurrentIndex(1);
    // Qt sends `activated` only for a choice by the user, never for setCurrentIndex, so the test
    // has to emit it to play the pick.
    emit page.lookPicker()->activated(1);
    EXPECT_EQ(defaults.string(u"style.calendar"_qs), u"date"_qs);

    page.hideNamesSwitch()->click();
    EXPECT_TRUE(defaults.boolValue(u"calendarHidesNames"_qs));
    EXPECT_EQ(page.hideNamesSwitch()->accessibleName(), u"Hide names and places"_qs);

    // Calendars added while the page was closed are counted once it shows and the
    // folders are read, off the main thread.
    EXPECT_EQ(page.calendarsLabel()->text(), u"None found"_qs);
    for (const char *name : {"a.ics", "b.ics"}) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A calendar without events is enough to be counted.
        file.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR\r\n");
        files << file.fileName();
    }
    page.show();
    // Showing the page starts the reading but does not wait for it, so the labels are compared
    // only once the model has finished.
    EXPECT_TRUE(model.isReading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.isReading(); }, 10000));
    EXPECT_EQ(page.calendarsLabel()->text(), u"1 calendar"_qs) << "one folder of files";
    EXPECT_EQ(page.remindersLabel()->text(), u"None found"_qs);
    EXPECT_EQ(CalendarSettingsPage::countText(3, u"task list"_qs, u"task lists"_qs),
              u"3 task lists"_qs);
}

TEST(FacesPageForms, eachSectionLaysItsRowsOutAsTheOtherPagesDo)
{
    Fixture f;
    ManualClock clock;
    CalendarModel calendars([] { return QStringList(); }, {}, clock);
    struct Case
    {
        const char *name;
        // Each case owns its form. The array is declared after the fixture and the calendar model,
        // so the forms are destroyed before the objects they refer to.
        std::unique_ptr<QWidget> form;
        QStringList titles;
    };
    Case cases[] = {
        {"timers",
         std::make_unique<TimersSettings>(f.defaults),
         {"Pomodoro focus", "Break", "Long break, after four rounds"}},
        {"photos", std::make_unique<PhotosSettings>(f.defaults), {"Show", "Change every"}},
        {"note", std::make_unique<NoteSettings>(f.defaults), {"Message"}},
        {"calendar",
         std::make_unique<CalendarSettingsPage>(f.defaults, &calendars),
         {"Look", "Calendars", "Reminders", "Hide names and places"}},
        {"weather", std::move(f.page), {"Place"}},
        {"clock",
         std::make_unique<ClockSettingsSection>(f.defaults),
         {"Look", "Hours", "Show seconds"}},
        {"analog clock",
         std::make_unique<AnalogClockSettingsSection>(f.defaults),
         {"Look", "Sweeping second hand"}},
        {"world clocks",
         std::make_unique<WorldClockSettingsSection>(f.defaults),
         {"Look", "Add a city"}},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.form->resize(640, 400);
        // Sizes and positions are settled when the form is shown and laid out, so this has to come
        // before the geometry checks below.
        c.form->show();
        // Rows come from FormSection, so a QFormLayout left anywhere inside a form would mean that
        // some rows are laid out differently.
        EXPECT_TRUE(c.form->findChildren<QFormLayout *>().isEmpty());
        for (const QString &title : c.titles) {
            SCOPED_TRACE(title.toStdString());
            const QList<QLabel *> labels = c.form->findChildren<QLabel *>();
            const auto label = std::find_if(labels.begin(), labels.end(), [&](QLabel *l) {
                return l->text() == title;
            });
            ASSERT_NE(label, labels.end());
            // The buddy ties a title to its field; without it neither the checks below nor a
            // label's keyboard shortcut could find the field.
            QWidget *field = (*label)->buddy();
            ASSERT_TRUE(field);
            // One row holds the title leading and its field trailing at the
            // field's own width, as every other page's rows do.
            EXPECT_EQ(FormSection::rowOf(field), (*label)->parentWidget());
            EXPECT_GE(FormSection::rowOf(field)->height(), FormSection::RowHeight);
            // A field is named by its title; a label reads its own text.
            const auto *value = qobject_cast<QLabel *>(field);
            EXPECT_FALSE(value ? value->text().isEmpty() : field->accessibleName().isEmpty());
            // The field may be as wide as its size hint or its minimum width, whichever is larger,
            // but must not stretch to fill the row.
            EXPECT_LE(field->width(), std::max(field->sizeHint().width(), field->minimumWidth()));
            EXPECT_GT(field->x(), (*label)->x());
        }
    }
}
