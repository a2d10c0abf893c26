/*
 * Shows the Calendar look, the number of calendars and task lists found, and the switch that hides
 * names. The settings are followed in both directions, while the counts come from a CalendarModel:
 * its changed signal runs refresh, and each showing of the page asks it to look at its access
 * again. The page works without a model and then counts zero of both.
 */
#include "UI/Settings/Calendar/CalendarSettingsPage.h"

#include "Core/Calendar/CalendarModel.h"
#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/SystemClock.h"
#include "Platform/LoadedCalendars.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

// The other constructor builds the whole page with no model first, so its labels exist before the
// model is made. Its connection is skipped for a null model, which is why the signal is connected
// here and the counts are filled a second time.
CalendarSettingsPage::CalendarSettingsPage(Defaults &defaults, QWidget *parent)
    : CalendarSettingsPage(defaults, nullptr, parent)
{
    // Static, so that the clock outlives every page and model that is handed a reference to it.
    static const SystemClock clock;
    m_model = CalendarModel::standard(clock, this, &LoadedCalendars::service);
    connect(m_model, &CalendarModel::changed, this, &CalendarSettingsPage::refresh);
    refresh();
}

CalendarSettingsPage::CalendarSettingsPage(Defaults &defaults, CalendarModel *model, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_model(model)
{
    QVBoxLayout *rows = FormSection::rowsOf(this);
    m_look = FormSection::makePicker(this);
    for (FaceStyle look : styles(Face::Calendar))
        m_look->addItem(title(look), storedName(look));
    m_look->setAccessibleName(tr("Calendar look"));
    rows->addWidget(FormSection::labelledRow(u"Look"_qs, m_look, {}, this));
    m_calendars = new QLabel(this);
    m_reminders = new QLabel(this);
    rows->addWidget(FormSection::labelledRow(u"Calendars"_qs, m_calendars, {}, this));
    rows->addWidget(FormSection::labelledRow(u"Reminders"_qs, m_reminders, {}, this));
    m_hide = FormSection::makeSwitch(this);
    m_hide->setToolTip(
        u"Events show as Busy and reminders as Reminder, for a display people walk past"_qs);
    rows->addWidget(FormSection::labelledRow(u"Hide names and places"_qs, m_hide, {}, this));

    const QString key = SettingKey::style(Face::Calendar);
    const auto showLook = [this, key] {
        const std::optional<FaceStyle> look = styleNamed(Face::Calendar,
                                                         m_defaults.storedString(key));
        // A stored text that names no look shows the first row. So does a look without a row:
        // findData then gives -1, which max raises to 0.
        m_look->setCurrentIndex(look ? std::max(0, m_look->findData(storedName(*look))) : 0);
    };
    showLook();
    // activated comes only from the user's choice, so showLook can move the index without writing
    // the fallback row into the settings.
    connect(m_look, &QComboBox::activated, this, [this, key](int index) {
        m_defaults.setString(key, m_look->itemData(index).toString());
    });
    connect(&m_defaults, &Defaults::changed, this, [showLook, key](const QString &changed) {
        if (changed == key)
            showLook();
    });
    SettingsBinding::bindSwitch(*m_hide,
                                m_defaults,
                                QString::fromLatin1(SettingKey::calendarHidesNames),
                                false);
    if (m_model)
        connect(m_model, &CalendarModel::changed, this, &CalendarSettingsPage::refresh);
    refresh();
}

QString CalendarSettingsPage::countText(int count, const QString &one, const QString &many)
{
    // Zero or less reads as none found. Otherwise only 1 takes the singular: 1 gives "1 calendar"
    // and 3 gives "3 calendars".
    if (count <= 0)
        return PlatformTexts::noneFound;
    return QString::number(count) + u' ' + (count == 1 ? one : many);
}

void CalendarSettingsPage::showEvent(QShowEvent *event)
{
    // The page shows the calendars as they are each time it comes on screen.
    if (m_model)
        m_model->refreshAccess();
    QWidget::showEvent(event);
}

void CalendarSettingsPage::refresh()
{
    m_calendars->setText(
        countText(m_model ? m_model->calendarCount() : 0, u"calendar"_qs, u"calendars"_qs));
    m_reminders->setText(
        countText(m_model ? m_model->taskListCount() : 0, u"task list"_qs, u"task lists"_qs));
}
