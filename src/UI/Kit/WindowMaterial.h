#pragma once

#include "UI/Kit/ColorScheme.h"

#include <QWidget>

// The background of the application's own windows. Without a compositor to
// blur what lies behind, each material is a flat brand fill: opaque for
// window surfaces, slightly see-through for floating panels.
class WindowMaterial final : public QWidget
{
    Q_OBJECT

public:
    enum class Material {
        Titlebar,
        Selection,
        Menu,
        Popover,
        Sidebar,
        HeaderView,
        Sheet,
        WindowBackground,
        HudWindow,
        FullScreenUI,
        ToolTip,
        ContentBackground,
        UnderWindowBackground,
        UnderPageBackground,
    };

    explicit WindowMaterial(Material material, QWidget *parent = nullptr);

    static QColor fill(Material material, ColorScheme scheme);

    Material material() const { return m_material; }
    void setMaterial(Material material);
    ColorScheme colorScheme() const { return m_colorScheme; }
    void setColorScheme(ColorScheme scheme);

    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Material m_material = Material::WindowBackground;
    ColorScheme m_colorScheme = ColorScheme::Dark;
};
