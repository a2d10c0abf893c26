/*
 * Shows the warning before a break as a small always-on-top window and takes it away again.
 * Showing it copies the controller's phase and plan into a view; the window then repaints itself
 * on a timer and reads the clock each time, so nobody has to push the countdown to it. Mouse
 * clicks and a screen reader's presses meet in the window's press(), which calls back into the
 * controller. Closing lets go of the window at once and leaves it to fade and delete itself, so a
 * new pill can come up while the old one is still fading.
 */
#include "UI/Breaks/BreakPill.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakLog.h"
#include "Core/Time/Clock.h"
#include "Faces/Kit/PartsAccessible.h"
#include "UI/Breaks/BreakPillView.h"
#include "UI/Breaks/BreakScreenChoice.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolTip>
#include <QWidget>

// The view is fixed at construction and only the time moves on between repaints. The clock is held
// by reference and must outlive the window.
class PillWindow final : public QWidget
{
public:
    PillWindow(BreakPillView view, const Clock &clock)
        : QWidget(nullptr,
                  Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                      | Qt::WindowDoesNotAcceptFocus)
        , m_view(std::move(view))
        , m_clock(clock)
        , m_frames(new QTimer(this))
    {
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
        // close() only hides the window; freeing it is left to BreakPill.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setWindowTitle(QStringLiteral("Velmarch break pill"));
        setFocusPolicy(Qt::NoFocus);
        m_frames->setInterval(BreakPill::FrameMs);
        connect(m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    }

    std::function<void(BreakPillView::Chip)> onChip;
    const BreakPillView &view() const { return m_view; }
    const Clock &clock() const { return m_clock; }

    // What a click at the point does; false off the chips.
    bool press(const QPointF &at)
    {
        // Asks the view for the same rectangles that paint() fills, so clicks and picture agree.
        // Without a callback no chip counts as pressed.
        for (BreakPillView::Chip chip : m_view.chips()) {
            if (m_view.chipRect(chip).contains(at) && onChip) {
                onChip(chip);
                return true;
            }
        }
        return false;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_view.paint(painter, m_clock.now());
    }
    // Acts as the button goes down, without waiting for the release.
    void mousePressEvent(QMouseEvent *event) override { press(event->position()); }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::ToolTip)
            return QWidget::event(event);
        const auto *help = static_cast<QHelpEvent *>(event);
        for (BreakPillView::Chip chip : m_view.chips()) {
            if (m_view.chipRect(chip).contains(help->pos())) {
                QToolTip::showText(help->globalPos(), BreakPillView::help(chip), this);
                return true;
            }
        }
        // Off the chips, a tip left over from the last chip has to go.
        QToolTip::hideText();
        return true;
    }
    void showEvent(QShowEvent *event) override
    {
        QWidget::showEvent(event);
        // The timer runs only while the window is shown, so a hidden pill costs no repaints.
        m_frames->start();
    }
    void hideEvent(QHideEvent *event) override
    {
        m_frames->stop();
        QWidget::hideEvent(event);
    }

private:
    BreakPillView m_view;
    const Clock &m_clock;
    QTimer *m_frames;
};

namespace {

// The pill as a screen reader reads it: the countdown and the chips, which
// it presses as a click would.
class PillAccessible final : public PartsAccessible
{
public:
    explicit PillAccessible(PillWindow *pill)
        : PartsAccessible(pill, QAccessible::Notification)
    {}

    std::vector<AccessiblePart> parts() const override
    {
        return pill()->view().accessibleParts(pill()->clock().now());
    }
    bool press(const QPointF &at) override { return pill()->press(at); }
    bool takesPresses() const override { return true; }

private:
    PillWindow *pill() const { return static_cast<PillWindow *>(widget()); }
};

// Null leaves the object to Qt's other factories. The cast is needed because any plain widget
// arrives under the same class name.
QAccessibleInterface *pillAccessible(const QString &className, QObject *object)
{
    // The window is no QObject of its own class: it is known by its type.
    if (className == QLatin1String("QWidget"))
        if (auto *pill = dynamic_cast<PillWindow *>(object))
            return new PillAccessible(pill);
    return nullptr;
}

} // namespace

BreakPill::BreakPill(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
{
    // A static initialiser runs once, however many pills are made.
    static const bool accessible = [] {
        QAccessible::installFactory(pillAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
}

BreakPill::~BreakPill()
{
    // The window has no parent to free it. One already fading is no longer held here and ends by
    // its own timer.
    delete m_window;
}

QWidget *BreakPill::window() const
{
    return m_window;
}

void BreakPill::show(BreakController &controller, QScreen *skipping)
{
    // Closing comes before the phase check, so a call outside the warning still takes a standing
    // pill down.
    close();
    const BreakPhase phase = controller.phase();
    if (!phase.is(BreakPhase::State::Warning))
        return;
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<ScreenSpot> spots;
    // The spots keep the order of the screens, because choice->primary is used below as an index
    // into that list.
    for (QScreen *screen : screens)
        spots.append({screen->name(), screen->geometry()});
    const std::optional<ScreenChoice> choice = breakScreens(skipping ? std::optional<QString>(
                                                                skipping->name())
                                                                     : std::nullopt,
                                                            spots,
                                                            QCursor::pos());
    if (!choice)
        return;

    BreakPillView view{phase.kind, phase.ends, controller.plan().strict, controller.mayPostpone()};
    auto *window = new PillWindow(view, m_clock);
    // The window may outlast the controller, so a chip pressed after the controller is gone does
    // nothing.
    QPointer<BreakController> weak(&controller);
    const Clock &clock = m_clock;
    window->onChip = [weak, &clock](BreakPillView::Chip chip) {
        if (!weak)
            return;
        if (chip == BreakPillView::Chip::Skip)
            weak->skip();
        else
            weak->postpone(chip == BreakPillView::Chip::OneMinute ? 1 : 5, clock.now());
    };
    const QSize size = view.size().toSize();
    // The available area leaves out desktop panels. With an area 1920 wide from 0 and a pill 400
    // wide, the left edge is 959 - 200 = 759.
    const QRect area = screens.at(choice->primary)->availableGeometry();
    window->setGeometry(area.center().x() - size.width() / 2,
                        area.top(),
                        size.width(),
                        size.height());
    window->setWindowOpacity(0);
    // winId() creates the native window, so the hints are in place before it is first shown.
    if (preparePanel)
        preparePanel(quint32(window->winId()));
    window->show();
    auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(FadeInMs);
    fade->setEndValue(1.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    m_window = window;
    qCInfo(lcBreaks).noquote() << "break pill shown";
}

void BreakPill::close()
{
    // The member is cleared first, so a second close() returns here and starts no second fade.
    PillWindow *window = std::exchange(m_window, nullptr);
    if (!window)
        return;
    // With no start value the fade sets out from the present opacity, so a pill closed halfway
    // through its fade-in does not flash to full.
    auto *fade = new QPropertyAnimation(window, "windowOpacity", window);
    fade->setDuration(FadeOutMs);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    QPointer<PillWindow> weak(window);
    // The window is the timer's context: if it is destroyed sooner, the call is dropped.
    QTimer::singleShot(FadeOutMs, window, [weak] {
        if (!weak)
            return;
        weak->close();
        weak->deleteLater();
    });
    qCInfo(lcBreaks) << "break pill closed";
}
