#pragma once

#include "Core/Boards/WidgetKind.h"
#include "Faces/Widgets/Time/DayProgressWidget.h"
#include "Faces/Widgets/Time/SunTimesWidget.h"

#include <memory>

// The day progress or sun times widget at the weather place, or with no
// place while none is set. A place is set when its stored name is not
// empty; its coordinates are taken as stored.
class PlacedWidget final : public TimeWidget
{
public:
    explicit PlacedWidget(WidgetKind kind);

    WidgetKind kind() const { return m_kind; }
    const TimeWidget &inner() const { return *m_inner; }

    static std::optional<SunTimesWidget::Place> place(const Defaults &defaults);

    Redraw nextRedraw(const Environment &env) const override { return m_inner->nextRedraw(env); }
    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        m_inner->paint(painter, bounds, env);
    }
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        m_inner->draw(painter, bounds, env);
    }

protected:
    bool readSettings(const Defaults &defaults) override;
    bool keepsPixels() const override { return false; }

private:
    WidgetKind m_kind;
    std::unique_ptr<TimeWidget> m_inner;
};
