#include "UI/Welcome/WelcomeView.h"

#include "Core/Look/Brand.h"
#include "UI/Kit/NightStage.h"
#include "UI/Kit/PillButtonStyle.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int HeroHeight = 300;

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

WelcomeView::WelcomeView(Actions actions, QWidget *parent)
    : QWidget(parent)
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
    m_title->setAccessibleName(m_title->text());
    pageLayout->addWidget(m_title);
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
    m_progress->setAccessibleName(WelcomeFlow::progressLabel(step));
    m_progress->update();
    const QList<WelcomeButton> shown = WelcomeFlow::leading(step) + WelcomeFlow::trailing(step);
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setHidden(!shown.contains(it.key()));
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
