/*
 * Wraps one content widget in a frameless window that refuses focus, and paints glass behind it.
 * The constructor settles the backing once, from whether a compositor runs, and painting and
 * masking both follow that choice. One rounded outline serves for both, so the painted rim and the
 * cut corners agree.
 */
#include "UI/Panels/FocuslessPanel.h"

#include "Platform/PanelWindowing.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

FocuslessPanel::FocuslessPanel(PanelWindowing *windowing, QWidget *content, qreal cornerRadius)
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::WindowDoesNotAcceptFocus)
    , m_windowing(windowing)
    , m_content(content)
    , m_cornerRadius(cornerRadius)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    if (m_windowing && m_windowing->hasCompositor()) {
        m_backing = Glass::Backing::Translucent;
        setAttribute(Qt::WA_TranslucentBackground);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // The window type reaches the X server only once the window exists.
    winId();
    setAttribute(Qt::WA_X11NetWmWindowTypeNotification);
}

QPainterPath FocuslessPanel::shape() const
{
    QPainterPath path;
    // The radius is capped at half the shorter side: 20 on a panel of 200 by 30 becomes 15, which
    // gives round ends.
    const qreal radius = qMin(m_cornerRadius, qMin(width(), height()) / 2.0);
    // The half-pixel inset keeps the one-pixel rim inside the widget: at a width of 100 the
    // outline runs from 0.5 to 99.5.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    return path;
}

void FocuslessPanel::present(const QRect &geometry)
{
    setGeometry(geometry);
    // prepare() gets the window before show() and keepAbove() after it; winId() is valid for both
    // because the constructor already created the native window.
    if (m_windowing)
        m_windowing->prepare(PanelWindowing::WindowID(winId()));
    show();
    raise();
    if (m_windowing)
        m_windowing->keepAbove(PanelWindowing::WindowID(winId()));
}

void FocuslessPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Glass::paint(painter, shape(), m_backing);
}

void FocuslessPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Without a compositor the corners outside the glass would show black.
    if (m_backing == Glass::Backing::Opaque)
        setMask(QRegion(shape().toFillPolygon().toPolygon()));
}
