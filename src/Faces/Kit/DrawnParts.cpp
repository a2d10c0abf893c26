/*
 * Records a paint as a list of rectangles with keys, drawing the pieces as well when a painter is
 * set. minuteTurn() lays a face out at two moments without drawing and hands both lists to
 * changed(), which pairs pieces by index. The layout must therefore add its pieces in the same
 * order each time.
 */
#include "Faces/Kit/DrawnParts.h"

#include "Faces/Kit/Environment.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QPainter>
#include <QString>

QPainter *DrawnParts::add(const QRectF &rect, std::size_t key)
{
    m_pieces.append({rect, key});
    return m_painter;
}

void DrawnParts::text(const QRectF &rect,
                      Qt::Alignment alignment,
                      const QString &text,
                      const QFont &font,
                      const QColor &colour,
                      qreal minimumScale,
                      FitText::Digits digits)
{
    // Alignment, scale and digits join the key because each can alter the look of an unchanged
    // text.
    QPainter *painter
        = add(rect, qHashMulti(key(text, colour, font), int(alignment), minimumScale, int(digits)));
    if (!painter)
        return;
    painter->setFont(font);
    painter->setPen(colour);
    FitText::draw(*painter, rect, alignment, text, minimumScale, digits);
}

std::size_t DrawnParts::key(const QString &text, const QColor &colour, const QFont &font)
{
    return qHashMulti(0, text, quint64(colour.rgba64()), font.key());
}

QRegion DrawnParts::changed(const DrawnParts &before,
                            const DrawnParts &after,
                            const QRect &whole,
                            qreal margin)
{
    if (before.m_pieces.size() != after.m_pieces.size())
        return QRegion(whole);
    const auto grown = [margin](const QRectF &rect) {
        // With a margin of 2, a piece 50 high grows by 7 at the sides and 12 above and below.
        const qreal x = margin + 0.1 * rect.height();
        const qreal y = margin + 0.2 * rect.height();
        return rect.adjusted(-x, -y, x, y).toAlignedRect();
    };
    QRegion region;
    for (qsizetype i = 0; i < before.m_pieces.size(); ++i) {
        const Piece &old = before.m_pieces.at(i);
        const Piece &now = after.m_pieces.at(i);
        if (old.key == now.key && old.rect == now.rect)
            continue;
        // The old place must be cleared and the new one drawn.
        region += grown(old.rect);
        region += grown(now.rect);
    }
    return region & whole;
}

QRegion DrawnParts::minuteTurn(const QRectF &bounds,
                               const Environment &env,
                               const std::function<void(DrawnParts &, const Environment &)> &lay)
{
    const QDateTime now = env.moment();
    if (!now.isValid())
        return QRegion(bounds.toAlignedRect());
    // The next whole minute of the moment's own zone.
    QDateTime turn = now;
    // Drops the seconds: 10:41:37 becomes 10:41:00, and the 60 added below give 10:42:00, carrying
    // into the next day at midnight.
    turn.setTime(QTime(now.time().hour(), now.time().minute()));
    Environment next = env;
    next.now = turn.addSecs(60);
    DrawnParts before, after;
    lay(before, env);
    lay(after, next);
    return changed(before, after, bounds.toAlignedRect(), 2);
}
