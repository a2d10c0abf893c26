#include "UI/Settings/WheelGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

WheelGuard::WheelGuard(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    qApp->installEventFilter(this);
}

bool WheelGuard::guards(const QWidget *control)
{
    if (qobject_cast<const QScrollBar *>(control))
        return false;
    return qobject_cast<const QComboBox *>(control)
           || qobject_cast<const QAbstractSpinBox *>(control)
           || qobject_cast<const QAbstractSlider *>(control);
}

bool WheelGuard::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::Wheel && type != QEvent::Polish)
        return false;
    auto *control = qobject_cast<QWidget *>(watched);
    if (!control || control->window() != m_window || !guards(control))
        return false;
    if (type == QEvent::Polish) {
        // A wheel would otherwise give the focus first and then change the value.
        if (control->focusPolicy() == Qt::WheelFocus)
            control->setFocusPolicy(Qt::StrongFocus);
        return false;
    }
    if (control->hasFocus())
        return false;
    // Ignored, the wheel goes on to the scroll area around the control.
    event->ignore();
    return true;
}
