#include "UI/StandInFaceItem.h"

#include "Faces/Environment.h"
#include "Faces/FixedDigits.h"

#include <QPainter>

bool StandInFaceItem::setState(const State &state)
{
    if (m_state == state)
        return false;
    m_state = state;
    return true;
}

void StandInFaceItem::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    painter.fillRect(bounds, env.theme.background.toColor());
    const qreal unit = qMin(bounds.width(), bounds.height());
    QFont font = painter.font();
    font.setPixelSize(qMax(1, int(unit * 0.06)));
    painter.setFont(font);
    painter.setPen(env.theme.secondary.toColor());
    const QRectF titleLine(bounds.left(), bounds.top() + unit * 0.1, bounds.width(), unit * 0.1);
    painter.drawText(titleLine, Qt::AlignCenter | Qt::TextDontClip, m_state.title);
    if (m_state.showsTime) {
        const QTime time = env.moment().time();
        const QString format = m_state.seconds ? QStringLiteral("HH:mm:ss")
                                               : QStringLiteral("HH:mm");
        font.setPixelSize(qMax(1, int(unit * (m_state.seconds ? 0.22 : 0.3))));
        painter.setFont(font);
        painter.setPen(env.theme.primary.toColor());
        FixedDigits::draw(painter, bounds, Qt::AlignCenter, time.toString(format));
    }
    painter.restore();
}

Redraw StandInFaceItem::nextRedraw(const Environment &) const
{
    if (!m_state.showsTime)
        return Redraw::Never;
    return m_state.seconds ? Redraw::NextSecond : Redraw::NextMinute;
}
