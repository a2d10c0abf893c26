/*
 * Covers a screen with a frameless window that paints a break scene and keeps the keyboard to
 * itself. A timer, running only while the panel is shown, repaints the parts of the scene that
 * move, each time with the clock's current moment. Clicks and a reader's presses both go through
 * press(), and like the cancel keys they end in the onEscape callback.
 */
#include "UI/Breaks/CurtainPanel.h"

#include "Core/Time/Clock.h"
#include "Faces/Kit/Environment.h"
#include "UI/Breaks/BreakScene.h"
#include "UI/Breaks/CurtainAccessible.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

CurtainPanel::CurtainPanel(std::unique_ptr<BreakScene> scene, const Clock &clock)
    : QWidget(nullptr,
              Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::BypassWindowManagerHint)
    , m_scene(std::move(scene))
    , m_clock(clock)
{
    CurtainAccessible::install();
    // Closing only hides the panel; deleting it stays with its owner.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Velmarch break"));
    setFocusPolicy(Qt::StrongFocus);
    // A scene that does not ask for the next frame gets no timer, so m_frames stays null and the
    // show and hide handlers test it. The interval is 33 ms, about 30 frames a second, or 1000 ms
    // with reduced motion.
    if (m_scene->nextRedraw({}) == Redraw::NextFrame) {
        m_frames = new QTimer(this);
        m_frames->setTimerType(Qt::PreciseTimer);
        m_frames->setInterval(m_scene->frameIntervalMs());
        connect(m_frames, &QTimer::timeout, this, [this] {
            update(m_scene->dirtyRegion(rect(), environment()));
        });
    }
}

CurtainPanel::~CurtainPanel() = default;

Environment CurtainPanel::environment() const
{
    Environment env;
    env.now = m_clock.now();
    return env;
}

bool CurtainPanel::press(const QPointF &at)
{
    // A strict break has an empty skip area, which contains no point, so the click is dropped. An
    // unset callback gives false as well, since nothing was skipped.
    if (!m_scene->skipArea(rect()).contains(at) || !onEscape)
        return false;
    onEscape();
    return true;
}

bool CurtainPanel::event(QEvent *event)
{
    // No shortcut or menu action may fire while the curtain holds the keys.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the key as an ordinary press, so Escape still
        // reaches keyPressEvent().
        event->accept();
        return true;
    }
    // Once the window's own focus has been told, a reader hears the ring.
    if (event->type() == QEvent::FocusIn)
        QMetaObject::invokeMethod(
            this, [this] { CurtainAccessible::announceRing(this); }, Qt::QueuedConnection);
    return QWidget::event(event);
}

void CurtainPanel::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    if (event->key() == Qt::Key_Escape || event->matches(QKeySequence::Cancel)) {
        if (onEscape)
            onEscape();
    }
}

void CurtainPanel::keyReleaseEvent(QKeyEvent *event)
{
    event->accept();
}

void CurtainPanel::mousePressEvent(QMouseEvent *event)
{
    press(event->position());
}

void CurtainPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_scene->paint(painter, rect(), environment());
}

void CurtainPanel::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_frames)
        m_frames->start();
}

void CurtainPanel::hideEvent(QHideEvent *event)
{
    // Stopped before the base class handles the hide; the next show starts the timer again.
    if (m_frames)
        m_frames->stop();
    QWidget::hideEvent(event);
}
