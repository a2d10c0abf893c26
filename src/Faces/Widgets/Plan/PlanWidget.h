#pragma once

#include "Core/Boards/WidgetKind.h"
#include "Core/Calendar/CalendarTypes.h"
#include "Faces/Kit/PainterItem.h"

#include <QList>
#include <QLocale>
#include <QRectF>

#include <optional>

class CalendarModel;
class Defaults;
struct WidgetLayout;

// The four calendar plan cards (up next, month dots, week ahead, agenda):
// the access prompts while the calendar may not be read, else the kind's
// layout of the model's events. It keeps the model following while it is
// on the current face, the whole month for the month dots.
class PlanWidget final : public PainterItem
{
public:
    // The model may be null (no calendar) and outlives the widget, as do
    // the settings.
    PlanWidget(WidgetKind kind,
               CalendarModel *model,
               const Defaults &defaults,
               QLocale locale = QLocale());
    ~PlanWidget() override;

    // What a caller shows instead of the model's (previews, tests).
    struct Fixed
    {
        CalendarAccess access = CalendarAccess::Allowed;
        QList<CalEvent> events;
    };
    std::optional<Fixed> fixed;

    WidgetKind kind() const { return m_kind; }
    // The access and events drawn: the model's, names hidden when asked.
    CalendarAccess access() const;
    QList<CalEvent> events() const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // The button that asks for access, while it shows.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    void follow(bool showing) const;
    void paintUpNext(QPainter &,
                     const QRectF &,
                     const WidgetLayout &,
                     const Environment &,
                     const QList<CalEvent> &) const;
    void paintMonth(QPainter &,
                    const QRectF &,
                    const WidgetLayout &,
                    const Environment &,
                    const QList<CalEvent> &) const;
    void paintWeek(QPainter &,
                   const QRectF &,
                   const WidgetLayout &,
                   const Environment &,
                   const QList<CalEvent> &) const;
    void paintAgenda(QPainter &,
                     const QRectF &,
                     const WidgetLayout &,
                     const Environment &,
                     const QList<CalEvent> &) const;

    WidgetKind m_kind;
    CalendarModel *m_model;
    const Defaults &m_defaults;
    QLocale m_locale;
    mutable bool m_following = false;
    mutable QRectF m_action;
    mutable QString m_logged;
};
