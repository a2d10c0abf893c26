#include "Faces/Kit/NameNotice.h"

#include <QAccessible>
#include <QEvent>
#include <QWidget>

namespace {

NameNotice::Tell s_tell = QAccessible::updateAccessibility;

} // namespace

NameNotice::NameNotice(QWidget &widget, Name name, About about)
    : QObject(&widget)
    , m_widget(widget)
    , m_name(std::move(name))
    , m_about(std::move(about))
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(); });
    widget.installEventFilter(this);
}

void NameNotice::setTell(Tell tell)
{
    s_tell = tell ? tell : QAccessible::updateAccessibility;
}

void NameNotice::tell(QAccessibleEvent *event)
{
    s_tell(event);
}

bool NameNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_widget || event->type() != QEvent::Paint)
        return false;
    if (listened()) {
        painted();
    } else {
        // A reader that comes later hears of changes from then on.
        m_last.reset();
        m_timer.stop();
    }
    return false;
}

bool NameNotice::listened()
{
    // Qt's bridge hands events on only while a screen reader (or the
    // desktop's accessibility switch) has it active; until then a clock's
    // repaints wake nothing here. A test's recorder always listens.
    return s_tell != QAccessible::updateAccessibility || QAccessible::isActive();
}

void NameNotice::painted()
{
    if (!m_last) {
        m_last = m_name();
        m_since.start();
        return;
    }
    if (m_timer.isActive())
        return;
    const qint64 waited = m_since.elapsed();
    if (waited >= GapMs)
        check();
    else
        m_timer.start(int(GapMs - waited));
}

void NameNotice::check()
{
    // The gap runs from the last look, not the last change: a steady name
    // would otherwise be worked out again at every frame.
    m_since.restart();
    const QString name = m_name();
    if (name == m_last)
        return;
    m_last = name;
    QAccessibleInterface *about = m_about ? m_about() : nullptr;
    if (about) {
        QAccessibleEvent event(about, QAccessible::NameChanged);
        s_tell(&event);
    } else {
        QAccessibleEvent event(&m_widget, QAccessible::NameChanged);
        s_tell(&event);
    }
}
