#pragma once

#include "Faces/Widgets/Time/TimeWidget.h"

// Today's day number large with the weekday, month and year, and the month
// grid or the week strip where there is room.
class BigDateWidget final : public TimeWidget
{
public:
    enum class Layout { TallWide, Tall, ShortWide, Small };

    using TimeWidget::TimeWidget;

    static Layout layout(const CardSize &size);
    // The day number's size before any shrinking; never negative.
    static qreal numberSize(const CardSize &size);
    // The month grid's cell side, for the layouts that have one.
    static qreal cell(const CardSize &size);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The complete date.
    QString accessibleName(const Environment &env) const override;
};
