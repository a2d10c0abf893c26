#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/PainterItem.h"

#include <QString>

#include <optional>

class Defaults;

// A short status text under a glowing dot in a tint the user picked. It
// reads the stored text and tint at every redraw unless given its own.
class StatusWidget final : public PainterItem
{
public:
    // The settings are not owned and outlive the widget.
    explicit StatusWidget(const Defaults &defaults);

    std::optional<QString> text;
    std::optional<WidgetTint> tint;

    // Trimmed; "In focus" when nothing is left.
    static QString shownText(const QString &text);
    // The tint stored under its name; rose for anything else.
    static WidgetTint storedTint(const QString &name);
    // The dot's and caption's colour for the tint on the theme.
    static RGB colour(WidgetTint tint, const Theme &theme);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    const Defaults &m_defaults;
};
