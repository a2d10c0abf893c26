/*
 * Lets the user choose a place in one of two ways and stores it as latitude, longitude and name.
 * find() looks up a typed city; locate() asks for a position and then for the nearest city to name
 * it. Both take a new request number and set the busy state, and their callbacks compare that
 * number before they touch the page, so a late answer to an older request is dropped. refresh()
 * derives the place label and the button states from the settings, the city field and m_busy.
 */
#include "UI/Settings/Weather/WeatherSettingsPage.h"

#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Weather/WeatherFace.h"
#include "Platform/Linux/GWeatherPlaceSearch.h"
#include "Platform/LoadedPlaceLocator.h"
#include "Platform/PlaceSearch.h"
#include "UI/Settings/FormSection.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// m_locator borrows from m_ownLocator, so the header must keep declaring the owner first: members
// are initialised in that order.
WeatherSettingsPage::WeatherSettingsPage(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_ownLocator(std::make_unique<LoadedPlaceLocator>())
    , m_locator(m_ownLocator.get())
    , m_search(new GWeatherPlaceSearch(this))
{
    build();
}

// Here m_ownLocator stays null, and the page works through the pointers to the caller's objects.
WeatherSettingsPage::WeatherSettingsPage(Defaults &defaults,
                                         PlaceLocator &locator,
                                         PlaceSearch &search,
                                         QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_locator(&locator)
    , m_search(&search)
{
    build();
}

WeatherSettingsPage::~WeatherSettingsPage() = default;

QString WeatherSettingsPage::notFound(const QString &query)
{
    return u"Couldn't find “"_qs + query + u"”. Try adding the country."_qs;
}

QString WeatherSettingsPage::failureText(PlaceLocator::Failure failure)
{
    switch (failure) {
    case PlaceLocator::Failure::Denied:
        return PlatformTexts::locationOff;
    case PlaceLocator::Failure::NoService:
        return PlatformTexts::locationNoService;
    case PlaceLocator::Failure::NoFix:
        break;
    }
    // Reached for NoFix, and for a value outside the listed cases.
    return PlatformTexts::locationNoFix;
}

void WeatherSettingsPage::build()
{
    QVBoxLayout *rows = FormSection::rowsOf(this);
    m_place = new QLabel(this);
    m_place->setTextFormat(Qt::PlainText);
    rows->addWidget(FormSection::labelledRow(u"Place"_qs, m_place, {}, this));

    QHBoxLayout *search = FormSection::plainRow(this);
    m_city = new QLineEdit(this);
    m_city->setPlaceholderText(u"Oslo, Paris, Austin TX…"_qs);
    m_city->setAccessibleName(u"City"_qs);
    m_city->setMaxLength(200);
    m_find = new QPushButton(u"Find"_qs, this);
    search->addWidget(m_city, 1);
    search->addWidget(m_find);
    // plainRow hands back the layout, so the widget to add is the one the layout sits on.
    rows->addWidget(search->parentWidget());

    QHBoxLayout *locate = FormSection::plainRow(this);
    locate->addStretch(1);
    m_locate = new QPushButton(u"Use My Location"_qs, this);
    locate->addWidget(m_locate);
    rows->addWidget(locate->parentWidget());

    m_message = FormSection::secondaryLabel(QString(), this);
    m_message->setMinimumHeight(FormSection::RowHeight);
    m_message->hide();
    rows->addWidget(m_message);

    // Return works even while the Find button is disabled, which is why find() checks for an empty
    // query itself. Pressed during a running request, it starts a newer one that replaces it.
    connect(m_city, &QLineEdit::returnPressed, this, &WeatherSettingsPage::find);
    connect(m_city, &QLineEdit::textChanged, this, &WeatherSettingsPage::refresh);
    connect(m_find, &QPushButton::clicked, this, &WeatherSettingsPage::find);
    connect(m_locate, &QPushButton::clicked, this, &WeatherSettingsPage::locate);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == WeatherFace::PlaceKey)
            refresh();
    });
    refresh();
}

void WeatherSettingsPage::refresh()
{
    const QString place = m_defaults.string(WeatherFace::PlaceKey);
    m_place->setText(place.isEmpty() ? u"Not set"_qs : place);
    // Trimmed as in find(), so a field of spaces leaves the button off.
    const QString query = m_city->text().trimmed();
    m_find->setEnabled(!query.isEmpty() && !m_busy);
    m_locate->setEnabled(!m_busy);
}

void WeatherSettingsPage::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

void WeatherSettingsPage::showMessage(const QString &text)
{
    m_message->setText(text);
    m_message->setVisible(!text.isEmpty());
}

void WeatherSettingsPage::store(double latitude, double longitude, const QString &name)
{
    // Coordinates first, so a reader never pairs the new name with old ones.
    m_defaults.setDouble(WeatherFace::LatitudeKey, latitude);
    m_defaults.setDouble(WeatherFace::LongitudeKey, longitude);
    // Setting the place key comes last, and it is also the key the page listens to for its label.
    m_defaults.setString(WeatherFace::PlaceKey, name);
}

void WeatherSettingsPage::find()
{
    const QString query = m_city->text().trimmed();
    if (query.isEmpty())
        return;
    const quint64 request = ++m_request;
    setBusy(true);
    showMessage({});
    // The answer may come after the page is gone. The QPointer then reads as null, where a
    // captured this would dangle.
    QPointer<WeatherSettingsPage> self(this);
    m_search->find(query, [self, request, query](const PlaceSearch::Answer &answer) {
        if (!self || request != self->m_request)
            return;
        // Three outcomes are told apart: the search failed and gives its own error text, it worked
        // but knows no such city, or it found one.
        if (!answer) {
            self->showMessage(answer.error());
        } else if (const std::optional<CityTable::City> &city = *answer; !city) {
            self->showMessage(notFound(query));
        } else {
            self->store(city->latitude, city->longitude, city->name);
            self->m_city->clear();
        }
        // The busy state ends after the field is cleared, so the refresh it causes sees the final
        // text and leaves Find disabled after a success.
        self->setBusy(false);
    });
}

void WeatherSettingsPage::locate()
{
    const quint64 request = ++m_request;
    setBusy(true);
    // Asking can take half a minute: the page says it is looking.
    showMessage(PlatformTexts::locationLooking);
    QPointer<WeatherSettingsPage> self(this);
    m_locator->locate([self, request](PlaceLocator::Answer answer) {
        if (!self || request != self->m_request)
            return;
        const std::optional<PlaceLocator::Fix> fix = answer.fix;
        if (!fix) {
            self->showMessage(failureText(answer.failure));
            self->setBusy(false);
            return;
        }
        // The position is known, so the looking text goes, but the page stays busy under the same
        // request number until the name lookup answers.
        self->showMessage({});
        self->m_search->nearest(fix->latitude,
                                fix->longitude,
                                [self, request, fix](const PlaceSearch::Answer &near) {
                                    // Checked again because another request may have started, or
                                    // the page closed, during this second wait. The stored
                                    // coordinates are the measured ones; the city found lends only
                                    // its name.
                                    if (!self || request != self->m_request)
                                        return;
                                    // Without a table the place keeps a plain name.
                                    self->store(fix->latitude,
                                                fix->longitude,
                                                near && *near ? (*near)->name : u"My location"_qs);
                                    self->setBusy(false);
                                });
    });
}
