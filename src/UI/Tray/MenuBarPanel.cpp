/*
 * A rounded popup window that wraps one content widget and takes its size. When the content grows
 * or shrinks, the layout resizes the window and event() moves it so that the edge given to
 * setAnchor() stays put. Closing and hiding both end in a single closed signal.
 */
#include "UI/Tray/MenuBarPanel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

MenuBarPanel::MenuBarPanel(QWidget *content)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Ties the window to the content's size hint, so a changed row resizes the panel without
    // further calls.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Readers name the panel by its content's title.
    setWindowTitle(content->windowTitle());
    content->setParent(this);
    layout->addWidget(content);
}

void MenuBarPanel::setAnchor(Anchor anchor, int edge)
{
    m_anchor = anchor;
    m_edge = edge;
    keepAnchor();
}

void MenuBarPanel::keepAnchor()
{
    // With a bottom edge of 900, growing from 200 to 230 moves y from 700 to 670.
    const int y = m_anchor == Anchor::Top ? m_edge : m_edge - height();
    if (y != this->y())
        move(x(), y);
}

bool MenuBarPanel::event(QEvent *event)
{
    // The base class goes first so that height() is already the new one in keepAnchor().
    const bool result = QWidget::event(event);
    // A row that comes or goes changes the height; the anchored edge stays.
    if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
        keepAnchor();
    return result;
}

void MenuBarPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    QColor fill = palette().color(QPalette::Window);
    fill.setAlphaF(0.96f);
    painter.fillPath(shape, fill);
    QColor line = palette().color(QPalette::WindowText);
    line.setAlphaF(0.12f);
    painter.setPen(QPen(line, 0.5));
    painter.drawPath(shape);
}

void MenuBarPanel::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenuBarPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Closing also hides the window, so both handlers run; the flag lets only the first one emit.
    if (!std::exchange(m_closed, true))
        emit closed();
}

void MenuBarPanel::hideEvent(QHideEvent *event)
{
    // A popup hides itself on an outside click without a close event.
    QWidget::hideEvent(event);
    if (!std::exchange(m_closed, true))
        emit closed();
}
