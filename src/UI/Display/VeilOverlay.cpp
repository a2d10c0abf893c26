/*
 * Fills its rectangle with black at the set opacity and hides itself at zero.
 */
#include "UI/Display/VeilOverlay.h"

#include <QPainter>

VeilOverlay::VeilOverlay(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void VeilOverlay::setOpacity(double opacity)
{
    opacity = qBound(0.0, opacity, 1.0);
    // qFuzzyCompare() does not work against zero, so both sides are raised by one.
    if (qFuzzyCompare(m_opacity + 1, opacity + 1))
        return;
    m_opacity = opacity;
    // A clear veil is hidden, so the faces below repaint alone.
    setVisible(opacity > 0);
    update();
}

void VeilOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0, 0, 0, float(m_opacity)));
}
