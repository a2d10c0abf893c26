#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/PainterItem.h"

#include <memory>
#include <optional>

class Defaults;

// What a widget draws inside its card: its kind's compact view, or the
// kind's face at full detail in the widget's frame.
namespace WidgetView {

// The look a face kind draws with: the widget's own, else the first look
// for world clocks and the calendar, else the face's saved look.
std::optional<FaceStyle> resolvedLook(const WidgetInstance &widget,
                                      const std::optional<QString> &savedStyleName);
// What the face view is handed: the widget's own look, or the first look for
// world clocks and the calendar; none lets the face follow its saved look.
std::optional<FaceStyle> faceLook(const WidgetInstance &widget);

// Which view a widget gets; two widgets with the same choice share a view type.
struct Choice
{
    // The face drawn in the widget's frame, when it is drawn as a face.
    std::optional<Face> face;
    std::optional<FaceStyle> look;

    friend bool operator==(const Choice &, const Choice &) = default;
};
Choice choose(const WidgetInstance &widget, const Defaults &defaults);

// The item for a widget as chosen. Settings and context outlive the item.
std::unique_ptr<PainterItem> makeItem(const WidgetInstance &widget,
                                      const Choice &choice,
                                      const FaceView::Context &context,
                                      const Defaults &defaults);

} // namespace WidgetView

// The widget of a kind whose own view has not landed yet: its symbol and
// title, centred, sized from the widget unit.
class PlainWidget final : public PainterItem
{
public:
    explicit PlainWidget(WidgetKind kind)
        : m_kind(kind)
    {}

    WidgetKind kind() const { return m_kind; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    WidgetKind m_kind;
};
