#pragma once

#include "Core/Calendar/CalendarTypes.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/PainterItem.h"

#include <QList>
#include <QLocale>
#include <QRectF>

#include <optional>

class CalendarModel;
class Defaults;

// The reminders due by the end of today, overdue ones first, in one to three
// columns under a count. Given no reminders of its own it reads the shared
// calendar model and keeps it loading while on the current face.
class RemindersWidget final : public PainterItem
{
public:
    // The model may be null and outlives the widget, as do the settings.
    RemindersWidget(CalendarModel *model, const Defaults &defaults, QLocale locale = QLocale());
    ~RemindersWidget() override;

    // A fixed list to draw; access then counts as allowed.
    std::optional<QList<CalReminder>> reminders;

    CalendarAccess access() const;
    // The due list drawn at `now`, titles hidden when asked.
    QList<CalReminder> due(const QDateTime &now) const;

    static int maxColumns(qreal w, qreal u);
    // The header's count: none, "+hidden" or the number due.
    static QString countText(int due, int shown, const QLocale &locale);
    static RGB overdueColour(const Theme &theme);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // The button that asks for access, while it shows.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    void follow(bool showing) const;

    CalendarModel *m_model;
    const Defaults &m_defaults;
    QLocale m_locale;
    mutable bool m_following = false;
    mutable QRectF m_action;
    mutable int m_loggedDue = -1;
};
