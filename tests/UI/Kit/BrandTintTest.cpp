/*
 * Checks the two brand colours, and that a tint applied to a window reaches the controls inside it
 * through the palette they inherit.
 */
#include "UI/Kit/BrandTint.h"

#include "UI/Kit/BrandShapes.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(Brand, coloursAreTheFixedNumbers)
{
    EXPECT_EQ(Brand::navy().name(), "#0a1b48");
    EXPECT_EQ(Brand::yellow().name(), "#fdc002");
    EXPECT_EQ(Brand::navy().alpha(), 255);
    EXPECT_EQ(Brand::yellow().alpha(), 255);
}

TEST(BrandTint, switchingTheSchemeRetintsControlsInside)
{
    QWidget window;
    QWidget *child = new QWidget(&window);

    BrandTint{ColorScheme::Dark}.apply(window);
    EXPECT_EQ(child->palette().color(QPalette::Highlight), Brand::yellow());
    EXPECT_EQ(child->palette().color(QPalette::Link), Brand::yellow());
    // Text on the yellow highlight stays readable.
    EXPECT_EQ(child->palette().color(QPalette::HighlightedText), Brand::navy());

    // Applied again to the same window, so the colours set for dark must be replaced; the child
    // itself is never touched.
    BrandTint{ColorScheme::Light}.apply(window);
    EXPECT_EQ(child->palette().color(QPalette::Highlight), Brand::navy());
    EXPECT_EQ(child->palette().color(QPalette::HighlightedText), QColor(Qt::white));

    // The inactive group is used while another window is the active one.
    EXPECT_EQ(child->palette().color(QPalette::Inactive, QPalette::Highlight), Brand::navy());
}
