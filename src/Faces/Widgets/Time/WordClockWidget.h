#pragma once

#include "Faces/Widgets/Time/TimeWidget.h"

// The time in words, rounded to five minutes, under a lead that says how
// exact they are; the hour in the accent colour.
class WordClockWidget final : public TimeWidget
{
public:
    using TimeWidget::TimeWidget;

    // The size of the words for a layout.
    static qreal wordSize(const CardSize &size);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The lead, middle and hour as one phrase.
    QString accessibleName(const Environment &env) const override;
};
