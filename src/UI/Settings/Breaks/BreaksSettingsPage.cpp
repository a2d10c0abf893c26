/*
 * Builds the form section by section and ties its controls to keys in m_defaults. A user's edit is
 * written to its key, and Defaults::changed carries changes back to the controls, greys out what a
 * switch turns off and refreshes the Today card. The card gets its figures from the controller
 * given to setController(), or from the stored settings while there is none. Section titles double
 * as lookup names, so updateEnabled() depends on the exact titles used in the constructor.
 */
#include "UI/Settings/Breaks/BreaksSettingsPage.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/Breaks/BreakOverview.h"
#include "UI/Settings/Breaks/DayChips.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

BreaksSettingsPage::BreaksSettingsPage(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
{
    using namespace BreakSettings;
    auto *pageLayout = new QVBoxLayout(this);
    pageLayout->setContentsMargins(0, 0, 0, 0);

    FormSection *today = addSection(
        tr("Today"),
        tr("Screen Balance scores your day out of 100: sessions kept near your break interval "
           "count for 60, breaks taken for 40. A day with a break taken and no more than one in "
           "four skipped keeps your streak; days without breaks leave it as it is."));
    m_overview = new BreakOverview;
    today->addRow(m_overview);
    // Holds the card at its full height, so that a tight layout can't squeeze the painted part.
    m_overview->setMinimumHeight(m_overview->sizeHint().height());
    // Without a controller the button does nothing; m_breaks is a QPointer, so that also holds
    // once the controller has been destroyed.
    connect(m_overview, &BreakOverview::tryBreak, this, [this] {
        if (m_breaks)
            m_breaks->rest(BreakKind::Eye, BreakOrigin::Preview, m_breaks->now());
    });

    FormSection *eye = addSection(tr("Eye breaks"), PlatformTexts::eyeBreakFootnote(QLocale()));
    eye->addSwitch(tr("Remind me to rest my eyes"), m_defaults, On);
    m_every = eye->addPicker(tr("Every"));
    // Two pickers carry the label Every, so each gets a name of its own for screen readers.
    m_every->setAccessibleName(tr("Eye break every"));
    // The translated text is for the reader; the plain number travels beside it as the item's
    // data.
    for (int m : EveryChoices)
        m_every->addItem(tr("%1 min").arg(m), qint64(m));
    bindPicker(*m_every, Every);
    m_seconds = eye->addPicker(tr("Look away for"));
    for (int s : SecondsChoices)
        m_seconds->addItem(tr("%1 seconds").arg(s), qint64(s));
    bindPicker(*m_seconds, Seconds);

    FormSection *stretch = addSection(tr("Stretch breaks"),
                                      tr("A longer break to stand up and move. When an eye break "
                                         "would come just before one, the stretch break comes "
                                         "instead."));
    stretch->addSwitch(tr("Stretch breaks"), m_defaults, StretchOn);
    m_stretchEvery = stretch->addPicker(tr("Every"));
    m_stretchEvery->setAccessibleName(tr("Stretch break every"));
    for (int m : StretchEveryChoices)
        m_stretchEvery->addItem(stretchEveryLabel(m), qint64(m));
    bindPicker(*m_stretchEvery, StretchEvery);
    m_stretchMinutes = stretch->addPicker(tr("For"));
    for (int m : StretchMinutesChoices)
        m_stretchMinutes->addItem(tr("%1 min").arg(m), qint64(m));
    bindPicker(*m_stretchMinutes, StretchMinutes);

    FormSection *skipping = addSection(
        tr("Skipping and waiting"),
        tr("Smart Pause holds a break during calls, screen recording and sharing, full-screen "
           "video, games and presentations, and while you're typing fast or dragging; after a "
           "call or a share it waits another minute. Time away from the computer counts as a "
           "break, and so does the desk display."));
    // This picker is wired by hand. showStrict() counts on Gentle being index 0 and Strict index
    // 1, while writing goes by the item's data, so reordering the items means changing
    // showStrict() too.
    QComboBox *strict = skipping->addPicker(tr("Skipping"));
    strict->addItem(tr("Gentle: Skip or Esc ends a break"), false);
    strict->addItem(tr("Strict: no Skip, one +1m or +5m"), true);
    const auto showStrict = [this, strict] {
        strict->setCurrentIndex(m_defaults.boolValue(Strict) ? 1 : 0);
    };
    showStrict();
    // activated comes from a user's pick and not from setCurrentIndex(), so showing a stored value
    // doesn't write it again.
    connect(strict, &QComboBox::activated, this, [this, strict](int index) {
        m_defaults.setBool(Strict, strict->itemData(index).toBool());
    });
    connect(&m_defaults, &Defaults::changed, strict, [showStrict](const QString &key) {
        if (key == Strict)
            showStrict();
    });
    skipping->addSwitch(tr("Smart Pause"), m_defaults, SmartPause);

    FormSection *office
        = addSection(tr("Office hours"),
                     tr("Outside these hours breaks stay quiet and screen time starts "
                        "afresh. An end before the start runs past midnight. The "
                        "posture watch keeps the same hours."));
    office->addSwitch(tr("Only during office hours"), m_defaults, OfficeHours);
    m_chips = new DayChips(m_defaults);
    office->addLabelled(tr("Days"), m_chips);
    m_from = new QTimeEdit;
    m_from->setDisplayFormat(QStringLiteral("HH:mm"));
    office->addLabelled(tr("From"), m_from);
    bindTime(*m_from, OfficeStart);
    m_until = new QTimeEdit;
    m_until->setDisplayFormat(QStringLiteral("HH:mm"));
    office->addLabelled(tr("Until"), m_until);
    bindTime(*m_until, OfficeEnd);

    FormSection *theBreak
        = addSection(tr("The break"),
                     tr("The screen frosts over with a breathing ring and the time "
                        "left, and what's running on your computer along the "
                        "bottom. A singing bowl sounds when the break is over."));
    theBreak->addSwitch(tr("The owl stretches with you"), m_defaults, Owl);
    // Made with an explanatory text instead of a key, so the switch is bound separately below.
    BrandSwitch *dot = theBreak->addSwitch(
        tr("Guided eye exercise"),
        tr("A slow dot crosses the screen in a figure of eight for your eyes to follow."));
    SettingsBinding::bindSwitch(*dot, m_defaults, EyeDot);
    m_message = new QLineEdit;
    // Shown while the field is empty.
    m_message->setPlaceholderText(PlatformTexts::eyeBreakMessage(QLocale()));
    m_message->setMinimumWidth(320);
    m_message->setText(m_defaults.string(Message));
    theBreak->addLabelled(tr("Message"), m_message);
    // textEdited fires for typing but not for setText(), so loading the stored message doesn't
    // write it back.
    connect(m_message, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_defaults.setString(Message, text);
    });

    pageLayout->addStretch(1);

    // Typing comes back here through the stored key. The text is compared first, because setting
    // the same text again would move the cursor to the end while the user is still typing. Every
    // feeds the card's balance, and On decides its status text when there is no controller.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == Message && m_message->text() != m_defaults.string(Message))
            m_message->setText(m_defaults.string(Message));
        if (key == On || key == StretchOn || key == OfficeHours)
            updateEnabled();
        if (key == Every || key == On || key == OfficeHours)
            refreshOverview();
    });
    // Without a desktop colour scheme, the window's own palette decides.
    const ColorScheme scheme = palette().color(QPalette::Window).lightness() > 128
                                   ? ColorScheme::Light
                                   : ColorScheme::Dark;
    // Lightness runs from 0 to 255, so a window at 240 counts as light and one at 40 as dark.
    m_overview->setColorScheme(scheme);
    m_chips->setColorScheme(scheme);
    // The handler above reacts only to later changes, so the starting state is applied here, once
    // the controls exist.
    updateEnabled();
    refreshOverview();
}

// With the six built-in sections and the stretch the layout counts 7 items, so the new one goes in
// at 6, right before the stretch. A further section would follow at 7. section() finds it only if
// the caller has set its object name.
void BreaksSettingsPage::addPostureSection(QWidget *section)
{
    auto *pageLayout = static_cast<QVBoxLayout *>(layout());
    // Before the closing stretch.
    pageLayout->insertWidget(pageLayout->count() - 1, section);
    m_sections.append(section);
}

// Appends at the end of the layout, so the order of calls is the order on the page, and it has to
// run before the closing stretch is added. The title is also the object name that section()
// searches for.
FormSection *BreaksSettingsPage::addSection(const QString &title, const QString &footer)
{
    auto *section = new FormSection(title, this);
    section->setObjectName(title);
    section->setFootnote(footer);
    static_cast<QVBoxLayout *>(layout())->addWidget(section);
    m_sections.append(section);
    return section;
}

// Returns the first match, or null for an unknown title. The title must be the translated text, as
// it was given to addSection().
QWidget *BreaksSettingsPage::section(const QString &title) const
{
    for (QWidget *s : m_sections) {
        if (s->objectName() == title)
            return s;
    }
    return nullptr;
}

void BreaksSettingsPage::bindPicker(QComboBox &picker, const QString &key)
{
    SettingsBinding::bindPicker(picker,
                                m_defaults,
                                key,
                                Defaults::Type::Integer,
                                m_defaults.integer(key));
}

// An edit to 09:30 stores 570, and the change signal then brings 570 back as 09:30. The field
// already shows that, so the comparison ends the round trip.
void BreaksSettingsPage::bindTime(QTimeEdit &edit, const QString &key)
{
    edit.setTime(timeOf(m_defaults.integer(key)));
    connect(&edit, &QTimeEdit::userTimeChanged, this, [this, key](const QTime &time) {
        m_defaults.setInteger(key, minutesOf(time));
    });
    // The field is the context object, so the connection ends with it and the captured reference
    // can't outlive it.
    connect(&m_defaults, &Defaults::changed, &edit, [this, &edit, key](const QString &changed) {
        if (changed != key)
            return;
        const QTime shown = timeOf(m_defaults.integer(key));
        if (edit.time() != shown)
            edit.setTime(shown);
    });
}

QString BreaksSettingsPage::stretchEveryLabel(int minutes)
{
    if (minutes < 60)
        return tr("%1 min").arg(minutes);
    const int h = minutes / 60;
    const int m = minutes % 60;
    return m == 0 ? tr("%1 h").arg(h) : tr("%1 h %2 min").arg(h).arg(m);
}

// Clamped while still 64 bits wide, so that a huge stored number can't wrap when narrowed to int.
// 570 gives 09:30, 1440 is pulled in to 23:59 and -5 to 00:00.
QTime BreaksSettingsPage::timeOf(qint64 minutes)
{
    const int m = int(std::clamp<qint64>(minutes, 0, 24 * 60 - 1));
    return QTime(m / 60, m % 60);
}

// Seconds are dropped, and an invalid time counts as midnight.
int BreaksSettingsPage::minutesOf(const QTime &time)
{
    return time.isValid() ? time.hour() * 60 + time.minute() : 0;
}

// Null is accepted and sends the card back to the stored settings. The old controller's
// connections to this page are cut first, or its signals would go on refreshing the card.
void BreaksSettingsPage::setController(BreakController *breaks)
{
    if (m_breaks == breaks)
        return;
    if (m_breaks)
        disconnect(m_breaks, nullptr, this, nullptr);
    m_breaks = breaks;
    if (m_breaks) {
        connect(m_breaks,
                &BreakController::statsChanged,
                this,
                &BreaksSettingsPage::refreshOverview);
        connect(m_breaks,
                &BreakController::phaseChanged,
                this,
                &BreaksSettingsPage::refreshOverview);
        connect(m_breaks,
                &BreakController::clockChanged,
                this,
                &BreaksSettingsPage::refreshOverview);
    }
    refreshOverview();
}

void BreaksSettingsPage::refreshOverview()
{
    // The limits keep the narrowing to int from overflowing, and a negative interval becomes 0.
    const int every = int(std::clamp<qint64>(m_defaults.integer(BreakSettings::Every), 0, 10000));
    if (!m_breaks) {
        m_overview->setStats(BreakStats::read(m_defaults), every, QDateTime::currentDateTime());
        m_overview->setStatus(m_defaults.boolValue(BreakSettings::On) ? QString() : tr("Off"));
        return;
    }
    // Statistics and time come from the same controller, so the card judges the day by the
    // controller's clock and not the system's.
    m_overview->setStats(m_breaks->stats(), every, m_breaks->now());
    m_overview->setStatus(m_breaks->statusText());
}

// The eye section stays enabled as a whole, because it holds the switch that turns everything back
// on; only its pickers go grey.
void BreaksSettingsPage::updateEnabled()
{
    using namespace BreakSettings;
    const bool on = m_defaults.boolValue(On);
    m_every->setEnabled(on);
    m_seconds->setEnabled(on);
    // The result is used without a null check, so these titles have to match those in the
    // constructor word for word.
    for (const QString &title :
         {tr("Stretch breaks"), tr("Skipping and waiting"), tr("Office hours")})
        section(title)->setEnabled(on);
    // Qt keeps a child disabled while its parent is, so with On off these pickers stay grey even
    // if StretchOn is set. The same goes for the office controls below.
    const bool stretch = m_defaults.boolValue(StretchOn);
    m_stretchEvery->setEnabled(stretch);
    m_stretchMinutes->setEnabled(stretch);
    const bool office = m_defaults.boolValue(OfficeHours);
    m_chips->setEnabled(office);
    m_from->setEnabled(office);
    m_until->setEnabled(office);
}
