/*
 * Builds the controls of the tray's panel and keeps them in step with the settings, the jobs and
 * the login item. The constructor creates the rows once and wires them; from then on refresh()
 * alone derives texts, enabled states and visibility from the current values. Changed signals and
 * a timer for the end of a pause lead back to it. Actions that open something else go through
 * choosing(), which closes the surrounding window first, while the pause and login rows leave it
 * open.
 */
#include "UI/Tray/MenuPanel.h"

#include "Core/Display/IdleStatus.h"
#include "Core/Display/LoginItem.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/Clock.h"
#include "Faces/Kit/Symbols.h"
#include "Platform/HotKey.h"
#include "UI/Kit/BrandShapes.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/CapsuleButton.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Kit/IconBadge.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

constexpr int RowHeight = 28;
constexpr int PanelInset = 6;
constexpr int ShowNowInset = 8;
const QString s_autoStart = SettingKey::autoStart;
const QString s_pausedUntil = SettingKey::pausedUntil;
// A change to a key outside this list does not refresh the panel, so a setting that refresh()
// shows must be added here.
const QStringList s_keys = {s_autoStart,
                            SettingKey::idleMinutes,
                            SettingKey::alsoOnBattery,
                            s_pausedUntil,
                            SettingKey::breaksOn};
// Keys no desktop takes for itself; the rows show them as the desktop writes them.
const QKeySequence s_settingsKeys(Qt::CTRL | Qt::Key_Comma);
const QKeySequence s_quitKeys(Qt::CTRL | Qt::Key_Q);

// A clickable row: a symbol, its content, and a highlight under the pointer.
class MenuRow final : public QAbstractButton
{
public:
    MenuRow(const QString &symbol, QWidget *parent)
        : QAbstractButton(parent)
        , m_symbol(symbol)
    {
        setFixedHeight(RowHeight);
        setAttribute(Qt::WA_Hover);
        auto *layout = new QHBoxLayout(this);
        // The left margin is 8 to the edge, 18 for the symbol's column and 8 as a gap, so the
        // content starts at 34, clear of the symbol that paintEvent() draws.
        layout->setContentsMargins(8 + 18 + 8, 0, 8, 0);
        layout->setSpacing(8);
    }

    void setSymbol(const QString &symbol)
    {
        m_symbol = symbol;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Pressed wins over hovered, and a disabled row gets no hover highlight.
        const qreal opacity = isDown() ? 0.14 : (underMouse() && isEnabled() ? 0.08 : 0);
        if (opacity > 0) {
            QColor fill = palette().color(QPalette::WindowText);
            fill.setAlphaF(float(opacity));
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            painter.fillPath(shape, fill);
        }
        QColor tint = palette().color(QPalette::PlaceholderText);
        if (!isEnabled())
            tint.setAlphaF(0.5f);
        // Centres the 14-pixel symbol in its 18-pixel column and in the row: x is 8 + 2 = 10, y is
        // (28 - 14) / 2 = 7.
        Symbols::draw(painter, QRectF(8 + 2, (RowHeight - 14) / 2.0, 14, 14), m_symbol, tint);
    }

private:
    QString m_symbol;
};

QLabel *text(const QString &text, int pixels, QWidget *parent, bool secondary = false)
{
    auto *label = new QLabel(text, parent);
    // Shows the string as written, even if it looks like markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    // Lets a click on the label reach the row beneath it; otherwise the label would be the widget
    // under the pointer.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

MenuPanel::MenuPanel(Services services, Actions actions, QWidget *parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_actions(std::move(actions))
{
    ControlAccessible::install();
    Defaults &defaults = m_services.defaults;
    // Asked once and kept for the life of the panel, so a charger plugged in meanwhile does not
    // show. Without the function the panel assumes a charger.
    m_onCharger = m_services.onCharger ? m_services.onCharger() : true;
    // Comes before changed is connected below, so a signal sent from here cannot run refresh() on
    // a half-built panel.
    if (m_services.loginItem)
        m_services.loginItem->refresh();

    setWindowTitle(QStringLiteral("Velmarch"));
    setFixedWidth(Width);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(PanelInset, 10, PanelInset, 10);
    layout->setSpacing(6);

    // Header
    auto *header = new QHBoxLayout;
    header->setContentsMargins(8, 0, 8, 0);
    header->setSpacing(10);
    header->addWidget(new IconBadge(QStringLiteral("moon.stars.fill"), 36.8, this));
    auto *names = new QVBoxLayout;
    names->setSpacing(1);
    QLabel *name = text(QStringLiteral("Velmarch"), 14, this);
    QFont nameFont = name->font();
    nameFont.setWeight(QFont::DemiBold);
    name->setFont(nameFont);
    // Stays empty until refresh() at the end of the constructor fills it.
    m_status = text(QString(), 11, this, true);
    names->addWidget(name);
    names->addWidget(m_status);
    header->addLayout(names, 1);
    m_autoStart = FormSection::makeSwitch(this);
    m_autoStart->setAccessibleName(tr("Start when I step away"));
    SettingsBinding::bindSwitch(*m_autoStart, defaults, s_autoStart);
    header->addWidget(m_autoStart);
    layout->addLayout(header);

    // Show Now, with the shortcut written over its trailing edge.
    m_showNow = new CapsuleButton(tr("Show Now"), CapsuleButton::Prominence::Main, this);
    m_showNow->setToolTip(tr("Bring up the desk display now"));
    m_showNow->setDefault(true);
    auto *showNowBox = new QHBoxLayout;
    showNowBox->setContentsMargins(ShowNowInset, 4, ShowNowInset, 2);
    showNowBox->addWidget(m_showNow);
    layout->addLayout(showNowBox);
    connect(m_showNow, &QAbstractButton::clicked, this, choosing(m_actions.showNow));
    // Return and the keypad's Enter are different keys to Qt. Both click the button, so they take
    // the same path as the mouse.
    for (int key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(QKeySequence(key), this),
                &QShortcut::activated,
                m_showNow,
                &QAbstractButton::click);
    if (m_services.hotKey) {
        const auto label = [this] {
            m_showNow->setKey(m_services.hotKey->label());
            fitShowNow();
        };
        // Run once for the present shortcut, then again at each change, since a longer label may
        // need a wider panel.
        label();
        connect(m_services.hotKey, &HotKey::comboChanged, this, label);
    }
    layout->addWidget(divider(this));

    // Start after: not a button, never highlighted.
    auto *startAfter = new QWidget(this);
    startAfter->setFixedHeight(RowHeight);
    auto *startLayout = new QHBoxLayout(startAfter);
    startLayout->setContentsMargins(8, 0, 8, 0);
    startLayout->setSpacing(8);
    auto *timer = new QLabel(startAfter);
    timer->setFixedWidth(18);
    QPixmap symbol(14, 14);
    symbol.fill(Qt::transparent);
    QPainter painter(&symbol);
    Symbols::draw(painter,
                  QRectF(0, 0, 14, 14),
                  QStringLiteral("timer"),
                  palette().color(QPalette::PlaceholderText));
    // The painter has to let go of the pixmap before it is handed to the label.
    painter.end();
    timer->setPixmap(symbol);
    timer->setAlignment(Qt::AlignCenter);
    startLayout->addWidget(timer);
    m_startAfterLabel = text(tr("Start after"), 13, startAfter);
    startLayout->addWidget(m_startAfterLabel, 1);
    m_startAfter = new QComboBox(startAfter);
    m_startAfter->setAccessibleName(tr("Start after"));
    // The number of minutes is stored as item data, apart from the translated text.
    for (int minutes : {1, 2, 5, 10, 15, 30})
        m_startAfter->addItem(tr("%1 min idle").arg(minutes), minutes);
    SettingsBinding::bindPicker(*m_startAfter,
                                defaults,
                                SettingKey::idleMinutes,
                                Defaults::Type::Integer);
    startLayout->addWidget(m_startAfter);
    layout->addWidget(startAfter);

    // Pause or resume: the action follows the label shown, and the panel stays open.
    m_pause = addRow(QStringLiteral("pause.circle"), tr("Pause for 1 Hour"), QString(), [this] {
        Defaults &defaults = m_services.defaults;
        const QDateTime now = m_services.clock.now();
        IdleStatus status = IdleStatus::read(defaults, true);
        const double seconds = double(now.toMSecsSinceEpoch()) / 1000.0;
        // The end of the pause is kept in seconds since the epoch, and 0 clears it. At 1000.5
        // seconds the row would store 4600.5. Nothing is redrawn here: the row changes when
        // Defaults reports the key and refresh() runs.
        defaults.setDouble(s_pausedUntil, status.isPaused(now) ? 0.0 : seconds + PauseSeconds);
    });
    layout->addWidget(m_pause);
    // Without restNow the row is never made and m_eyeBreak stays null, which refresh() checks
    // before touching it or its status label.
    if (m_actions.restNow) {
        m_eyeBreak = addRow(QStringLiteral("eye"),
                            tr("Eye Break Now"),
                            QString(),
                            choosing(m_actions.restNow));
        m_eyeBreak->setToolTip(
            tr("Rest your eyes now; the next break counts from the end of this one"));
        m_breakStatus = text(QString(), 11, m_eyeBreak, true);
        m_eyeBreak->layout()->addWidget(m_breakStatus);
        layout->addWidget(m_eyeBreak);
    }
    if (LoginItem *login = m_services.loginItem) {
        // The click only asks the login item to change. The switch follows when changed leads to
        // refresh(), so it shows what the item reports and not what was asked for. The pointer is
        // captured as it is, so the login item has to outlive the panel.
        m_loginRow = addRow(QStringLiteral("arrow.up.forward.app"),
                            tr("Launch at Login"),
                            QString(),
                            [login] { login->set(!login->isEnabled()); });
        m_loginSwitch = FormSection::makeSwitch(m_loginRow);
        m_loginSwitch->setCheckable(true);
        // The row takes the click: the switch only shows the state.
        m_loginSwitch->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Tab stops once, at the row, and not a second time at the switch inside it.
        m_loginSwitch->setFocusPolicy(Qt::NoFocus);
        m_loginRow->layout()->addWidget(m_loginSwitch);
        ControlAccessible::readAsSwitch(m_loginRow, m_loginSwitch);
        layout->addWidget(m_loginRow);
        m_problem = text(QString(), 11, this, true);
        m_problem->setWordWrap(true);
        m_problem->setContentsMargins(8, 0, 8, 4);
        layout->addWidget(m_problem);
        connect(login, &LoginItem::changed, this, &MenuPanel::refresh);
    }
    layout->addWidget(divider(this));

    m_settings = addRow(QStringLiteral("gearshape"),
                        tr("Settings…"),
                        s_settingsKeys.toString(QKeySequence::NativeText),
                        choosing(m_actions.showSettings));
    m_welcome = addRow(QStringLiteral("hand.wave"),
                       tr("Welcome…"),
                       QString(),
                       choosing(m_actions.showWelcome));
    // The action is passed without choosing(), so quitting does not close the panel first.
    m_quit = addRow(QStringLiteral("power"),
                    tr("Quit Velmarch"),
                    s_quitKeys.toString(QKeySequence::NativeText),
                    m_actions.quit);
    for (QAbstractButton *row : {m_settings, m_welcome, m_quit})
        layout->addWidget(row);
    // The shortcuts click the rows instead of calling the actions, so keys and mouse share one
    // path.
    connect(new QShortcut(s_settingsKeys, this),
            &QShortcut::activated,
            m_settings,
            &QAbstractButton::click);
    connect(new QShortcut(s_quitKeys, this), &QShortcut::activated, m_quit, &QAbstractButton::click);

    m_pauseEnds = new QTimer(this);
    m_pauseEnds->setSingleShot(true);
    connect(m_pauseEnds, &QTimer::timeout, this, &MenuPanel::refresh);
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        if (s_keys.contains(key))
            refresh();
    });
    connect(&m_services.jobs, &JobStore::changed, this, &MenuPanel::refresh);
    // Must stay last: refresh() uses the labels, rows and timer created above.
    refresh();
}

// Makes a row but does not place it; the caller adds it to the layout. Widgets added to the row
// later, such as the login switch, land at its right end.
QAbstractButton *MenuPanel::addRow(const QString &symbol,
                                   const QString &title,
                                   const QString &hint,
                                   std::function<void()> action)
{
    auto *row = new MenuRow(symbol, this);
    row->setAccessibleName(title);
    // MenuRow does not paint this text; what is seen is the label added next. That label has to be
    // the row's first, because refresh() looks up the pause row's title with findChild().
    row->setText(title);
    row->layout()->addWidget(text(title, 13, row));
    // Takes up the free width, which pushes the hint and later widgets to the right edge.
    static_cast<QHBoxLayout *>(row->layout())->addStretch(1);
    if (!hint.isEmpty())
        row->layout()->addWidget(text(hint, 12, row, true));
    // An empty action leaves a row that can be clicked and does nothing.
    connect(row, &QAbstractButton::clicked, this, [action] {
        if (action)
            action();
    });
    return row;
}

QAbstractButton *MenuPanel::showNowButton() const
{
    return m_showNow;
}

// As a desktop's menu widens for a long shortcut, up to a limit.
void MenuPanel::fitShowNow()
{
    // The button's own width plus the insets on both sides, 2 * (6 + 8) = 28. A hint of 250 gives
    // 278 and is raised to 300, 330 gives 358, and 410 gives 438 and is cut to 420.
    const int needed = m_showNow->sizeHint().width() + 2 * (PanelInset + ShowNowInset);
    setFixedWidth(std::clamp(needed, Width, MaxWidth));
}

std::function<void()> MenuPanel::choosing(std::function<void()> action)
{
    // MenuBarPanel deletes itself on close, but Qt defers that to the event loop, so the panel and
    // this function still exist when the action runs. A MenuPanel that is itself the window is not
    // closed.
    return [this, action] {
        if (QWidget *panel = window(); panel && panel != this)
            panel->close();
        if (action)
            action();
    };
}

// Can run at any time and any number of times: it reads the current values and sets the widgets to
// match, without keeping a state of its own.
void MenuPanel::refresh()
{
    Defaults &defaults = m_services.defaults;
    const QDateTime now = m_services.clock.now();
    const IdleStatus status = IdleStatus::read(defaults, m_onCharger);
    m_status->setText(status.line(m_services.jobs.jobs(), now));

    const bool on = status.autoStart;
    // Screen readers read the tool tip as the switch's description.
    m_autoStart->setToolTip(on ? tr("Velmarch starts by itself when you step away")
                               : tr("Start by itself when you step away"));
    // With the idle start off, a delay or a pause has nothing to act on, so both controls are
    // disabled. The label is dimmed by its colour role, as it is not disabled itself.
    m_startAfter->setEnabled(on);
    m_startAfterLabel->setForegroundRole(on ? QPalette::WindowText : QPalette::PlaceholderText);
    m_pause->setEnabled(on);
    const bool paused = status.isPaused(now);
    // The cast holds because addRow() makes nothing but MenuRow objects.
    static_cast<MenuRow *>(m_pause)->setSymbol(paused ? QStringLiteral("play.circle")
                                                      : QStringLiteral("pause.circle"));
    m_pause->findChild<QLabel *>()->setText(paused ? tr("Resume Idle Start")
                                                   : tr("Pause for 1 Hour"));
    m_pause->setToolTip(paused ? tr("Start by itself again when you step away")
                               : tr("No idle or lid start for an hour, for a meeting or a film"));
    // A pause that runs out while the panel is open changes the row too.
    m_pauseEnds->stop();
    if (paused) {
        // From seconds to milliseconds: a pause that ends 90 seconds from now leaves 90000.
        const double left = status.pausedUntil * 1000.0 - double(now.toMSecsSinceEpoch());
        // The extra 50 ms let the timer fire after the end, when the pause no longer counts.
        // QTimer takes an int, about 24.8 days; a longer pause fires early, and refresh() then
        // starts the timer again for the rest.
        m_pauseEnds->start(int(std::min(left + 50, double(std::numeric_limits<int>::max()))));
    }

    if (m_eyeBreak) {
        m_eyeBreak->setVisible(defaults.boolValue(SettingKey::breaksOn));
        // Disabled during a break; without isResting no break is assumed.
        m_eyeBreak->setEnabled(!(m_actions.isResting && m_actions.isResting()));
        m_breakStatus->setText(m_actions.breakStatus ? m_actions.breakStatus() : QString());
    }
    if (LoginItem *login = m_services.loginItem) {
        // Compared first so that a refresh for some other reason does not announce a change to
        // screen readers.
        if (m_loginSwitch->isChecked() != login->isEnabled()) {
            m_loginSwitch->setChecked(login->isEnabled());
            // The row reads as the switch: readers hear it change.
            QAccessible::State checked;
            // The flag names the state that changed, not its new value, so it is set when the
            // switch goes off as well.
            checked.checked = true;
            QAccessibleStateChangeEvent event(m_loginRow, checked);
            QAccessible::updateAccessibility(&event);
        }
        m_problem->setText(login->problem().value_or(QString()));
        // Hidden when there is no problem, so the empty label takes no room in the layout.
        m_problem->setVisible(login->problem().has_value());
    }
    // Rows may have appeared or gone above, so the height is fitted last. Inside a MenuBarPanel
    // the window then follows and keeps its anchored edge.
    adjustSize();
}
