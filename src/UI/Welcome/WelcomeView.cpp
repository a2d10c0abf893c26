#include "UI/Welcome/WelcomeView.h"

#include "Core/Look/Brand.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/NightStage.h"
#include "UI/Kit/PillButtonStyle.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int HeroHeight = 300;
const QString s_autoStart = QStringLiteral("autoStart");
const QString s_lidStart = QStringLiteral("lidStart");
const QString s_lidThreshold = QStringLiteral("lidThreshold");

// Six capsules over the hero's top edge; the current one long and yellow.
class StepCapsules final : public QWidget
{
public:
    StepCapsules(const WelcomeFlow &flow, QWidget *parent)
        : QWidget(parent)
        , m_flow(flow)
    {
        setFixedHeight(11);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        constexpr qreal Gap = 6, Height = 7, Current = 22;
        const qreal total = Current + (WelcomeFlow::StepCount - 1) * (Height + Gap);
        qreal x = (width() - total) / 2;
        for (int i = 0; i < WelcomeFlow::StepCount; ++i) {
            const bool current = i == m_flow.step;
            const qreal w = current ? Current : Height;
            painter.setBrush(current ? Brand::yellow() : QColor(255, 255, 255, 77));
            painter.drawRoundedRect(QRectF(x, 4, w, Height), Height / 2, Height / 2);
            x += w + Gap;
        }
    }

private:
    const WelcomeFlow &m_flow;
};

} // namespace

WelcomeView::WelcomeView(Defaults &defaults, Actions actions, bool lidAvailable, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_actions(std::move(actions))
{
    setFixedSize(Size);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *hero = new NightStage(this);
    hero->setFixedHeight(HeroHeight);
    auto *heroLayout = new QVBoxLayout(hero);
    heroLayout->setContentsMargins(0, 0, 0, 0);
    m_progress = new StepCapsules(m_flow, hero);
    m_progress->setAccessibleName(WelcomeFlow::progressLabel(0));
    heroLayout->addWidget(m_progress, 0, Qt::AlignTop);
    heroLayout->addStretch(1);
    layout->addWidget(hero);

    auto *page = new QWidget(this);
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(32, 24, 32, 0);
    m_title = new QLabel(page);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    m_title->setFont(titleFont);
    pageLayout->addWidget(m_title);
    m_subtitle = FormSection::secondaryLabel(QString(), page);
    pageLayout->addWidget(m_subtitle);
    for (int step = 0; step < WelcomeFlow::StepCount; ++step) {
        QWidget *content = step == 2   ? makeTriggerPage(lidAvailable)
                           : step == 4 ? makeBreaksPage()
                                       : new QWidget;
        content->setParent(page);
        m_pages.append(content);
        pageLayout->addWidget(content);
    }
    pageLayout->addStretch(1);
    layout->addWidget(page, 1);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(32, 16, 32, 16);
    barLayout->setSpacing(10);
    const auto make = [&](WelcomeButton which) {
        QPushButton *button = nullptr;
        if (which == WelcomeButton::Skip) {
            button = new QPushButton(WelcomeFlow::label(which), bar);
            button->setFlat(true);
            button->setForegroundRole(QPalette::PlaceholderText);
        } else {
            const bool prominent = which == WelcomeButton::Continue || which == WelcomeButton::Done;
            button = new PillButtonStyle(WelcomeFlow::label(which), prominent, bar);
        }
        connect(button, &QPushButton::clicked, this, [this, which] { press(which); });
        m_buttons.insert(which, button);
        return button;
    };
    barLayout->addWidget(make(WelcomeButton::Skip));
    barLayout->addStretch(1);
    for (WelcomeButton which : {WelcomeButton::Back,
                                WelcomeButton::ShowItNow,
                                WelcomeButton::Continue,
                                WelcomeButton::Done})
        barLayout->addWidget(make(which));
    layout->addWidget(bar);

    for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            press(WelcomeFlow::defaultButton(m_flow.step));
        });
    }
    showDependents();
    showStep();
}

void WelcomeView::go(int target)
{
    m_flow.go(target);
    showStep();
}

QPushButton *WelcomeView::button(WelcomeButton which) const
{
    QPushButton *button = m_buttons.value(which);
    return button && !button->isHidden() ? button : nullptr;
}

void WelcomeView::press(WelcomeButton which)
{
    if (!button(which))
        return;
    switch (which) {
    case WelcomeButton::Skip:
    case WelcomeButton::Done:
        if (m_actions.close)
            m_actions.close();
        return;
    case WelcomeButton::Back:
        go(m_flow.step - 1);
        return;
    case WelcomeButton::Continue:
        go(m_flow.step + 1);
        return;
    case WelcomeButton::ShowItNow:
        if (m_actions.showNow)
            m_actions.showNow();
        return;
    }
}

void WelcomeView::showStep()
{
    const int step = m_flow.step;
    m_title->setText(WelcomeFlow::title(step));
    m_subtitle->setText(WelcomeFlow::subtitle(step));
    m_subtitle->setVisible(!m_subtitle->text().isEmpty());
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i == step);
    m_progress->setAccessibleName(WelcomeFlow::progressLabel(step));
    m_progress->update();
    const QList<WelcomeButton> shown = WelcomeFlow::leading(step) + WelcomeFlow::trailing(step);
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setHidden(!shown.contains(it.key()));
}

QWidget *WelcomeView::makeTriggerPage(bool lidAvailable)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    auto *idle = new FormSection(QString(), page);
    layout->addWidget(idle);
    m_autoStart = idle->addSwitch(tr("Start when I step away"), m_defaults, s_autoStart);
    m_idle = idle->addPicker(tr("After"));
    for (int minutes : {1, 2, 5, 10, 15, 30})
        m_idle->addItem(tr("%1 min idle").arg(minutes), minutes);
    SettingsBinding::bindPicker(*m_idle,
                                m_defaults,
                                QStringLiteral("idleMinutes"),
                                Defaults::Type::Integer);
    m_battery = idle->addSwitch(tr("Also on battery"), m_defaults, QStringLiteral("alsoOnBattery"));
    idle->setFootnote(tr("It waits while a video or a call keeps the screen on."));
    if (lidAvailable) {
        auto *lid = new FormSection(QString(), page);
        layout->addWidget(lid);
        m_lid = lid->addSwitch(tr("Start when I tilt the lid back"), m_defaults, s_lidStart);
        m_lidNote = lid->footnote();
    }
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_autoStart || key == s_lidThreshold)
            showDependents();
    });
    return page;
}

QWidget *WelcomeView::makeBreaksPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 12, 0, 0);
    auto *section = new FormSection(QString(), page);
    layout->addWidget(section);
    m_breaks = section->addSwitch(tr("Remind me to take eye breaks"),
                                  m_defaults,
                                  QString::fromLatin1(SettingKey::breaksOn));
    m_stretch = section->addSwitch(tr("Stretch breaks too"),
                                   m_defaults,
                                   QString::fromLatin1(SettingKey::stretchOn));
    section->setFootnote(
        tr("Every 20 minutes, look 20 feet away for 20 seconds; every hour, a 5-minute stretch. A "
           "pill counts down ten seconds first, and breaks wait for calls, screen sharing, "
           "full-screen video and fast typing. Change any of it in Settings › Breaks."));
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == QLatin1String(SettingKey::breaksOn))
            showDependents();
    });
    return page;
}

void WelcomeView::showDependents()
{
    const bool idleOn = m_defaults.boolValue(s_autoStart);
    FormSection::rowOf(m_idle)->setEnabled(idleOn);
    FormSection::rowOf(m_battery)->setEnabled(idleOn);
    FormSection::rowOf(m_stretch)->setEnabled(
        m_defaults.boolValue(QString::fromLatin1(SettingKey::breaksOn)));
    if (m_lidNote) {
        // Whole degrees: the fraction is dropped, and a value that is not a
        // finite number shows the default angle.
        double threshold = m_defaults.doubleValue(s_lidThreshold);
        if (!std::isfinite(threshold) || std::abs(threshold) > 1e6)
            threshold = 130;
        m_lidNote->setText(tr("Past %1°, a little further back than you usually work. Change the "
                              "angle in Settings.")
                               .arg(qint64(std::trunc(threshold))));
        m_lidNote->show();
    }
}

WelcomeWindow::WelcomeWindow(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setWindowTitle(tr("Welcome to Velmarch"));
    setFixedSize(WelcomeView::Size);
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
}

void WelcomeWindow::setContent(WelcomeView *view)
{
    // Deleted later: closing usually starts from a button inside the view.
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    if (m_view)
        layout()->addWidget(m_view);
}

void WelcomeWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        setContent(nullptr);
}
