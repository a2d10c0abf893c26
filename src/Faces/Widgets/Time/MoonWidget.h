#pragma once

#include "Faces/Widgets/Time/TimeWidget.h"

#include <QImage>

// Today's phase of the moon: the lit disc, its name and how much is lit,
// and in a wide or tall widget the dates of the next full and new moon.
class MoonWidget final : public TimeWidget
{
public:
    using TimeWidget::TimeWidget;

    // The next full and new moon after a date, as dates.
    static QDateTime nextFull(const QDateTime &date);
    static QDateTime nextNew(const QDateTime &date);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

private:
    void drawDisc(QPainter &painter,
                  const QRectF &rect,
                  const QDateTime &date,
                  const Theme &theme) const;

    // The moon picture scaled to the disc, kept while the side stays.
    mutable QImage m_picture;
};
