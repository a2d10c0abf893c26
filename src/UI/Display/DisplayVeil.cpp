/*
 * Fades the window by painting translucent black over it. Both fades go through start(), which
 * records the target, curve and start time; the timer then drives step(), and each paint works out
 * its opacity from the clock, so late frames do not stretch the fade. A fade in holds at black
 * until its first paint restarts the clock and the timer.
 */
#include "UI/Display/DisplayVeil.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>

#include <utility>

DisplayVeil::DisplayVeil(MotionClock clock, QWidget *window)
    : QWidget(window)
    , m_clock(clock ? std::move(clock) : steadyMotionClock())
    , m_frames(new QTimer(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_frames->setInterval(FrameEvery);
    connect(m_frames, &QTimer::timeout, this, &DisplayVeil::step);
    window->installEventFilter(this);
    setGeometry(window->rect());
    raise();
}

void DisplayVeil::fadeIn()
{
    m_from = 1;
    // Has to come before the lines below: start() clears the waiting flag and starts the timer,
    // and both are then reversed.
    start(0, FadeIn);
    // The fade is timed from the first frame, which is black: nothing
    // under the veil is drawn for it.
    m_waitingForFrame = true;
    m_frames->stop();
    setAttribute(Qt::WA_OpaquePaintEvent, true);
}

void DisplayVeil::fadeOut()
{
    // Read before start() replaces the target and start time, so a fade in cut short at 0.6
    // darkens from 0.6 without a jump.
    m_from = opacity();
    start(1, FadeOut);
}

void DisplayVeil::start(qreal to, std::chrono::milliseconds span)
{
    m_to = to;
    m_curve = AnimationCurve::easeInOut(std::chrono::duration<double>(span).count());
    m_start = m_clock();
    m_running = true;
    m_waitingForFrame = false;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_frames->start();
    update();
}

qreal DisplayVeil::opacity() const
{
    if (m_waitingForFrame)
        return m_from;
    return m_running ? opacityAt(m_clock()) : m_to;
}

qreal DisplayVeil::opacityAt(MotionTime now) const
{
    const double progress = m_curve.progress(secondsBetween(m_start, now));
    // With m_from 1, m_to 0 and progress 0.25 this gives 0.75.
    return m_from + (m_to - m_from) * qBound(0.0, progress, 1.0);
}

void DisplayVeil::step()
{
    if (!m_running || m_waitingForFrame)
        return;
    // Only a black veil hides what is under it.
    setAttribute(Qt::WA_OpaquePaintEvent, opacity() >= 1);
    update();
    if (secondsBetween(m_start, m_clock()) < m_curve.durationSeconds())
        return;
    // Cleared before the signal, so a slot sees the fade as over and may start another. The
    // repaint posted above runs later and then shows exactly m_to.
    m_running = false;
    m_frames->stop();
    if (m_to <= 0)
        hide();
    emit finished();
}

void DisplayVeil::paintEvent(QPaintEvent *)
{
    if (std::exchange(m_waitingForFrame, false)) {
        m_start = m_clock();
        m_frames->start();
    }
    const qreal alpha = opacity();
    if (alpha <= 0)
        return;
    QPainter painter(this);
    QColor black(Qt::black);
    black.setAlphaF(float(alpha));
    painter.fillRect(rect(), black);
}

bool DisplayVeil::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget()) {
        // A child is announced while still being constructed and goes on top, so the raise is
        // queued until control is back in the event loop.
        if (event->type() == QEvent::Resize)
            setGeometry(parentWidget()->rect());
        else if (event->type() == QEvent::ChildAdded)
            QMetaObject::invokeMethod(this, &QWidget::raise, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}
