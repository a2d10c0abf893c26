#pragma once

#include <QObject>

class QWidget;

// Scrolling a settings page with the pointer over a picker, a number field or a
// slider scrolls the page: such a control takes the wheel only once it has the
// focus, so nothing changes under a passing scroll.
class WheelGuard final : public QObject
{
    Q_OBJECT

public:
    // Guards every control inside window; lives as long as window.
    explicit WheelGuard(QWidget *window);

    static bool guards(const QWidget *control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_window;
};
