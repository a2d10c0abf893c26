#pragma once

#include "Faces/Widgets/Time/TimeWidget.h"

// The widget dial of the local time with the weekday and the date beside,
// below or inside it. It ticks every second only while its face is current.
class AnalogClockWidget final : public TimeWidget
{
public:
    enum class Layout { Tall, Wide, Small };

    using TimeWidget::TimeWidget;

    static Layout layout(const CardSize &size);
    // The moment drawn: whole seconds while current, whole minutes otherwise.
    QDateTime entry(const Environment &env) const;

    Redraw nextRedraw(const Environment &env) const override;

protected:
    QDateTime shownMoment(const Environment &env) const override { return entry(env); }

public:
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The complete date and the shortened time, in the user's locale.
    QString accessibleName(const Environment &env) const override;
};
