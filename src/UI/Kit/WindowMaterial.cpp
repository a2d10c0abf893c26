/*
 * Turns a material and a light or dark scheme into one flat colour and paints a widget with it.
 * The static fill() works from its two arguments alone, so a colour can be had without a widget,
 * and paint() puts it on whatever painter it is given. The setters store a value and ask for a
 * repaint; the colour is worked out again at each paint, so there is no cached copy to keep in
 * step.
 */
#include "UI/Kit/WindowMaterial.h"

#include "UI/Kit/BrandShapes.h"

#include <QPainter>

WindowMaterial::WindowMaterial(Material material, QWidget *parent)
    : QWidget(parent)
    , m_material(material)
{
    // Qt would otherwise lay the palette's background down first, and the see-through fills would
    // blend with that.
    setAutoFillBackground(false);
}

QColor WindowMaterial::fill(Material material, ColorScheme scheme)
{
    const bool dark = scheme == ColorScheme::Dark;
    // Window surfaces are the deepest tone; raised surfaces a step lighter.
    const QColor base = dark ? Brand::mix(Brand::navy(), Qt::black, 0.45)
                             : Brand::mix(Qt::white, Brand::navy(), 0.05);
    const QColor raised = dark ? Brand::mix(Brand::navy(), Qt::black, 0.25) : QColor(Qt::white);
    const QColor recessed = dark ? Brand::mix(Brand::navy(), Qt::black, 0.6)
                                 : Brand::mix(Qt::white, Brand::navy(), 0.09);

    QColor color;
    qreal opacity = 1;
    // Each case sets an opaque colour; panels that float also lower the opacity, which is applied
    // once after the switch.
    switch (material) {
    case Material::WindowBackground:
    case Material::ContentBackground:
    case Material::Titlebar:
    case Material::HeaderView:
        color = base;
        break;
    case Material::Sidebar:
    case Material::UnderWindowBackground:
    case Material::UnderPageBackground:
        color = recessed;
        break;
    case Material::Sheet:
        color = raised;
        break;
    case Material::Menu:
    case Material::Popover:
    case Material::HudWindow:
    case Material::FullScreenUI:
    case Material::ToolTip:
        color = raised;
        opacity = 0.94;
        break;
    case Material::Selection:
        color = dark ? Brand::mix(raised, Brand::yellow(), 0.25)
                     : Brand::mix(raised, Brand::navy(), 0.15);
        break;
    }
    // At 0.94, about 6% of what lies behind comes through.
    color.setAlphaF(float(opacity));
    return color;
}

void WindowMaterial::setMaterial(Material material)
{
    if (material == m_material)
        return;
    m_material = material;
    update();
}

void WindowMaterial::setColorScheme(ColorScheme scheme)
{
    if (scheme == m_colorScheme)
        return;
    m_colorScheme = scheme;
    update();
}

void WindowMaterial::paint(QPainter &painter, const QRectF &bounds) const
{
    // A see-through material lets what is behind it show, as far as the window allows.
    painter.fillRect(bounds, fill(m_material, m_colorScheme));
}

void WindowMaterial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(painter, rect());
}
