#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"

#include <QColor>
#include <QRectF>

#include <functional>
#include <optional>

class QPainter;

// The rounded pane behind every widget on a board. Nothing here blurs what
// lies behind: the glassy looks are a translucent fill in the theme's
// lightness with a light rim, and fully opaque where nothing would blend them.
namespace WidgetCard {

enum class Backing { Translucent, Opaque };

using Content = std::function<void(QPainter &, const QRectF &, const Environment &)>;

// A night theme turns the glassy looks into ink; clear and bare stay.
WidgetGlass drawnGlass(WidgetGlass glass, const Theme &theme);
// The dark palette a widget on an ink card draws in.
Theme inkTheme(const Theme &theme);
// The colour laid over the material, if any.
std::optional<QColor> tintFill(WidgetGlass drawn,
                               const std::optional<QColor> &tint,
                               const Theme &theme);
// The material under the tint: the theme's background, thinner for the
// liquid and tinted looks than for frosted.
QColor material(WidgetGlass drawn, const Theme &theme, Backing backing);

// Draws the card in `frame` and the content inside it, giving the content
// the environment it should draw in (the ink palette on ink cards). Content
// known to stay clear of the corners may skip the costly rounded clip.
void paint(QPainter &painter,
           const QRectF &frame,
           WidgetGlass glass,
           const std::optional<QColor> &tint,
           qreal radius,
           const Environment &env,
           const Content &content,
           Backing backing = Backing::Translucent,
           bool clipContent = true);

} // namespace WidgetCard
