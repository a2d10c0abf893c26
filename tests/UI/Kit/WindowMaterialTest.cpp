/*
 * Checks that each window material paints one flat colour over its whole rect, and that this
 * colour is the one the static fill() gives for the same material and colour scheme. Painted
 * pixels are compared with fill(), and fill() itself is then checked for opacity and darkness.
 */
#include "UI/Kit/WindowMaterial.h"

#include "UI/Render.h"

#include <gtest/gtest.h>

TEST(WindowMaterial, fillsWithTheMaterialOfTheScheme)
{
    using Material = WindowMaterial::Material;
    struct Case
    {
        const char *name;
        Material material;
        ColorScheme scheme;
        bool opaque;
        bool dark;
    };
    const Case cases[] = {
        {"dark window", Material::WindowBackground, ColorScheme::Dark, true, true},
        {"light window", Material::WindowBackground, ColorScheme::Light, true, false},
        {"dark sidebar", Material::Sidebar, ColorScheme::Dark, true, true},
        {"dark popover", Material::Popover, ColorScheme::Dark, false, true},
        {"light hud", Material::HudWindow, ColorScheme::Light, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WindowMaterial material(c.material);
        material.setColorScheme(c.scheme);
        const QImage image = render({50, 40},
                                    [&](QPainter &p, const QRectF &r) { material.paint(p, r); });
        const QColor fill = WindowMaterial::fill(c.material, c.scheme);
        EXPECT_EQ(inkBounds(image), QRect(0, 0, 50, 40));
        EXPECT_TRUE(near(colorAt(image, 0, 0), fill, 1));
        EXPECT_TRUE(near(colorAt(image, 49, 39), fill, 1));
        // Comparing the two booleans checks both directions: a material listed as translucent
        // fails if its alpha is 255, just as an opaque one fails if it is lower. The lightness
        // limit of 80 below works the same way.
        EXPECT_EQ(fill.alpha() == 255, c.opaque);
        EXPECT_EQ(fill.lightness() < 80, c.dark);
    }
}

TEST(WindowMaterial, materialsThatFrameContentDiffer)
{
    using Material = WindowMaterial::Material;
    for (const ColorScheme scheme : {ColorScheme::Dark, ColorScheme::Light}) {
        // The window background is the reference here: the sidebar and the popover must each
        // differ from it in both schemes, but they are not compared with each other.
        EXPECT_NE(WindowMaterial::fill(Material::WindowBackground, scheme),
                  WindowMaterial::fill(Material::Sidebar, scheme));
        EXPECT_NE(WindowMaterial::fill(Material::WindowBackground, scheme),
                  WindowMaterial::fill(Material::Popover, scheme));
    }
}
