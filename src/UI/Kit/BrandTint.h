#pragma once

#include "UI/Kit/ColorScheme.h"

#include <QColor>

class QWidget;

// Controls take the brand yellow on dark desktops and navy on light ones.
struct BrandTint
{
    ColorScheme colorScheme = ColorScheme::Dark;

    QColor color() const;
    // The widget and its children take the tint as their highlight and link colour.
    void apply(QWidget &widget) const;

    friend bool operator==(const BrandTint &, const BrandTint &) = default;
};
