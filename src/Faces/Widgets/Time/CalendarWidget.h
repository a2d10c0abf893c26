#pragma once

#include "Core/Calendar/CalendarTypes.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <functional>

class CalendarModel;

// Today's date, the next timed event with how soon it starts, the rest of
// today's and tomorrow's agenda and, where there is room, the month grid;
// or the message that asks for calendar access.
class CalendarWidget final : public TimeWidget
{
public:
    enum class Layout { Large, Tall, Wide, Small };

    // The model is not owned and outlives the widget; none reads as no access.
    explicit CalendarWidget(CalendarModel *model, std::optional<QDateTime> now = std::nullopt);

    bool readSettings(const Defaults &defaults) override;

    static Layout layout(const CardSize &size);
    // How many agenda lines a layout has room for.
    static int agendaLines(const CardSize &size);
    // The time line under an event that is not the next one.
    static QString timeLine(const CalEvent &event, const QDateTime &now, const QLocale &locale);

    Redraw nextRedraw(const Environment &env) const override;
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // The button that asks for access, while it shows.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

protected:
    bool keepsPixels() const override { return false; }

private:
    // Where the button that asks for access shows; empty when it does not.
    QRectF accessButton(const QRectF &bounds, const Environment &env) const;

    CalendarModel *m_model;
    // The calendar face in its compact form holds the model's state and
    // keeps it loading while the widget shows.
    CalendarFace m_host;
};
