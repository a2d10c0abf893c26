/*
 * Builds the form for automatic start, job signals, the lid and the desk display, and keeps it in
 * step with the stored settings. Most controls are bound straight to a key; rows that depend on
 * another setting are refreshed from Defaults::changed. The pause row also has a timer, because a
 * pause can end without any key changing. The lid section exists only when a probed lid sensor is
 * there, and its readings run only while both window and page are visible.
 */
#include "UI/Settings/ShowingPage.h"

#include "Core/Display/DisplaySelection.h"
#include "Core/Display/IdleStatus.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Platform/LidPose.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"
#include "UI/Settings/SettingsContext.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

const QString s_autoStart = SettingKey::autoStart;
const QString s_pausedUntil = SettingKey::pausedUntil;
const QString s_lidStart = SettingKey::lidStart;
const QString s_lidThreshold = SettingKey::lidThreshold;
constexpr int IdleChoices[] = {1, 2, 5, 10, 15, 30};

// Whole degrees, the fraction dropped.
QString degrees(double value)
{
    // Infinity, NaN and huge values become a dash, since converting a double that does not fit
    // into qint64 is undefined.
    if (!std::isfinite(value) || std::abs(value) > 1e9)
        return QStringLiteral("—");
    // Truncation goes towards zero, so 112.9 reads as 112° and does not round up to 113°.
    return QString::number(qint64(std::trunc(value))) + QStringLiteral("°");
}

} // namespace

ShowingPage::ShowingPage(SettingsContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    addAutomaticStart();
    addSignal();
    if (m_context.makeLid)
        m_lid = m_context.makeLid();
    // Without a probed sensor addLid() is skipped, which leaves m_lidStart, m_threshold and
    // m_angle null. addLid() itself uses m_lid unchecked, so this test must come first.
    if (m_lid && m_lid->isProbed())
        addLid();
    addDisplay();
}

ShowingPage::~ShowingPage()
{
    if (m_lid)
        m_lid->stop();
}

void ShowingPage::addAutomaticStart()
{
    Defaults &defaults = *m_context.defaults;
    auto *section = new FormSection(tr("Automatic start"), this);
    layout()->addWidget(section);
    m_autoStart = section->addSwitch(tr("Start when I step away"), defaults, s_autoStart);
    m_idle = section->addPicker(tr("After"));
    for (int minutes : IdleChoices)
        m_idle->addItem(tr("%1 min idle").arg(minutes), minutes);
    SettingsBinding::bindPicker(*m_idle, defaults, SettingKey::idleMinutes, Defaults::Type::Integer);
    m_battery = section->addSwitch(tr("Also on battery"), defaults, SettingKey::alsoOnBattery);

    m_resume = new QPushButton(tr("Resume"));
    m_pausedRow = section->addLabelled(QString(), m_resume);
    // The row was made with an empty title. Its first label is fetched here so that showPause()
    // can fill in the text later.
    m_pausedLabel = m_pausedRow->findChild<QLabel *>();
    connect(m_resume, &QPushButton::clicked, this, [&defaults] {
        // Writing 0 ends the pause. The row is not hidden here: that happens in showPause(),
        // through the change signal for this key.
        defaults.setDouble(s_pausedUntil, 0);
    });
    // The row goes when the pause runs out, not only when a key changes.
    m_pauseEnds = new QTimer(this);
    m_pauseEnds->setSingleShot(true);
    connect(m_pauseEnds, &QTimer::timeout, this, &ShowingPage::showPause);
    section->setFootnote(PlatformTexts::automaticStartFootnote);

    const auto follow = [this, &defaults] {
        const bool on = defaults.boolValue(s_autoStart);
        FormSection::rowOf(m_idle)->setEnabled(on);
        FormSection::rowOf(m_battery)->setEnabled(on);
    };
    // Both are called once by hand because the change signal reports only later changes, not the
    // values already stored.
    follow();
    showPause();
    connect(&defaults, &Defaults::changed, this, [this, follow](const QString &key) {
        if (key == s_autoStart)
            follow();
        if (key == s_pausedUntil)
            showPause();
    });
}

void ShowingPage::showPause()
{
    const QDateTime now = m_context.now();
    IdleStatus status = IdleStatus::read(*m_context.defaults, true);
    // Only this local copy is altered, so the pause is judged and worded as if automatic start
    // were on. The stored switch is left alone.
    status.autoStart = true;
    const bool paused = status.isPaused(now);
    m_pausedRow->setVisible(paused);
    // Any earlier countdown is stopped before the early return, so a pause that was lifted or
    // changed leaves no stale timer behind.
    m_pauseEnds->stop();
    if (!paused)
        return;
    m_pausedLabel->setText(status.line(now));
    // pausedUntil is in seconds since the epoch, the clock in milliseconds. With 90 seconds left
    // the timer gets 90 * 1000 + 50 = 90050 ms; the extra 50 ms make it fire just after the end,
    // not just before. The cap keeps the value within int, about 24.8 days. A longer pause is
    // still running when the timer fires, and showPause() then starts it again.
    const double left = status.pausedUntil - double(now.toMSecsSinceEpoch()) / 1000.0;
    m_pauseEnds->start(int(std::min(left * 1000.0 + 50, double(std::numeric_limits<int>::max()))));
}

void ShowingPage::addSignal()
{
    auto *section = new FormSection(tr("When a job needs you or ends"), this);
    layout()->addWidget(section);
    m_signal = section->addPicker(tr("Show it as"));
    m_signal->addItem(tr("Colour on the whole screen"), QStringLiteral("flood"));
    m_signal->addItem(tr("A glow around the edges"), QStringLiteral("halo"));
    SettingsBinding::bindChoice(*m_signal, *m_context.defaults, SettingKey::signal);
    section->setFootnote(
        tr("Amber when something needs you, red when it failed, blue when it finished and green "
           "when it is done. The glow leaves the Away face in your theme and breathes along its "
           "edges. Its chimes are under Sound."));
}

void ShowingPage::addLid()
{
    Defaults &defaults = *m_context.defaults;
    auto *section = new FormSection(tr("Lid"), this);
    layout()->addWidget(section);
    m_lidStart = section->addSwitch(tr("Start when I tilt the lid back"), defaults, s_lidStart);
    m_threshold = new QSpinBox;
    m_threshold->setRange(100, 160);
    m_threshold->setSingleStep(5);
    m_threshold->setPrefix(tr("Past "));
    m_threshold->setSuffix(QStringLiteral("°"));
    SettingsBinding::bindStepper(*m_threshold, defaults, s_lidThreshold);
    section->addLabelled(tr("Lid angle to start"), m_threshold);
    m_angle = FormSection::plainLabel(QStringLiteral("—"), nullptr);
    section->addLabelled(tr("Lid angle now"), m_angle);

    const auto follow = [this, &defaults] {
        FormSection::rowOf(m_threshold)->setEnabled(defaults.boolValue(s_lidStart));
    };
    follow();
    connect(&defaults, &Defaults::changed, this, [follow](const QString &key) {
        if (key == s_lidStart)
            follow();
    });
    // The reading is optional: without one the label goes back to the dash it started with.
    connect(m_lid.get(), &LidPose::angleChanged, this, [this] {
        const std::optional<double> angle = m_lid->angle();
        m_angle->setText(angle ? degrees(*angle) : QStringLiteral("—"));
    });
}

void ShowingPage::addDisplay()
{
    Defaults &defaults = *m_context.defaults;
    auto *section = new FormSection(tr("Desk display"), this);
    layout()->addWidget(section);
    m_showOn = section->addPicker(tr("Show on"));
    m_permanent = section->addSwitch(tr("Keep it there while I work"),
                                     defaults,
                                     SettingKey::permanentDisplay);
    section->setFootnote(
        tr("For a second display you choose above: Velmarch stays on it while you work on the "
           "other one. It never takes the keyboard and lets that display sleep as usual. Click it "
           "to clear what has finished."));
    // activated comes only from a choice by the user, not from setCurrentIndex(), so refilling the
    // list never writes a setting. The screens are asked for anew, as they may have changed since
    // the list was filled.
    connect(m_showOn, &QComboBox::activated, this, [this](int index) {
        const QList<DeskScreen> screens = m_context.screens ? m_context.screens()
                                                            : QList<DeskScreen>();
        DisplaySelection::write(*m_context.defaults, screens, m_showOn->itemData(index).toString());
        showDisplays();
    });
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String("displayUUID") || key == QLatin1String("displayName"))
            showDisplays();
    });
    showDisplays();
}

void ShowingPage::refreshScreens()
{
    showDisplays();
}

void ShowingPage::showDisplays()
{
    const Defaults &defaults = *m_context.defaults;
    const QList<DeskScreen> screens = m_context.screens ? m_context.screens() : QList<DeskScreen>();
    // Clearing and refilling changes the current index several times; the blocker keeps these
    // passing states from listeners on the picker.
    const QSignalBlocker quiet(m_showOn);
    m_showOn->clear();
    for (const DisplaySelection::Row &row : DisplaySelection::rows(defaults, screens))
        m_showOn->addItem(row.label, row.value);
    const QString current = DisplaySelection::read(defaults);
    // findData() gives -1 when no row carries the stored value, and the picker then shows no
    // selection. The switch below can be used only while a display is stored.
    m_showOn->setCurrentIndex(m_showOn->findData(current));
    FormSection::rowOf(m_permanent)->setEnabled(!current.isEmpty());
}

void ShowingPage::setWindowVisible(bool visible)
{
    m_windowVisible = visible;
    runLid();
}

void ShowingPage::runLid()
{
    // m_angle is null when the lid section was not built, and then there is nowhere to show a
    // reading.
    if (!m_lid || !m_angle)
        return;
    // Both tests are needed: the flag follows the window, while isVisible() also covers this page
    // being hidden inside a window that stays open. Each change of either one comes through here.
    if (m_windowVisible && isVisible())
        m_lid->start(std::numeric_limits<double>::infinity());
    else
        m_lid->stop();
}

void ShowingPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    runLid();
}

void ShowingPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    runLid();
}
