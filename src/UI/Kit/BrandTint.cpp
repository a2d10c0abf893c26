/*
 * Puts the scheme's brand colour into a widget's palette as highlight and link colour, for the
 * Active and Inactive groups; the Disabled group keeps what it had.
 */
#include "UI/Kit/BrandTint.h"

#include "UI/Kit/BrandShapes.h"

#include <QPalette>
#include <QWidget>

QColor BrandTint::color() const
{
    return colorScheme == ColorScheme::Dark ? Brand::yellow() : Brand::navy();
}

void BrandTint::apply(QWidget &widget) const
{
    QPalette palette = widget.palette();
    const QColor tint = color();
    // Text on a yellow highlight needs navy to stay readable; on navy, white.
    const QColor onTint = colorScheme == ColorScheme::Dark ? Brand::navy() : QColor(Qt::white);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Highlight, tint);
        palette.setColor(group, QPalette::HighlightedText, onTint);
        palette.setColor(group, QPalette::Link, tint);
    }
    // Setting a palette raises a change event here and in the children that inherit it, so an
    // equal one is not set again.
    if (palette == widget.palette())
        return;
    widget.setPalette(palette);
}
