/*
 * Renders SampleItem in three palettes at three sizes and checks the pixels, then asks it when it
 * wants its next redraw. Both tests drive the item through an Environment, which carries the
 * theme, the time and whether the face is current.
 */
#include "Support/Fakes/SampleItem.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Support/Render.h"

#include <QTimeZone>

#include <gtest/gtest.h>

TEST(SampleItem, drawsInThePaletteAtDisplayAndWidgetSizes)
{
    Fonts::registerAll();
    struct Case
    {
        const char *name;
        QSize size;
    };
    const Case cases[] = {
        {"full display", {1920, 1080}},
        {"widget cell", {160, 160}},
        {"wide small widget", {330, 160}},
    };
    SampleItem item;
    item.setTitle("Good morning");
    for (const Theme &theme : {Theme::dark(), Theme::night(), Theme::named("light")}) {
        Environment env;
        env.theme = theme;
        env.now = QDateTime(QDate(2024, 3, 1), QTime(10, 8), QTimeZone::utc());
        const QColor background = env.theme.background.toColor();
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(theme.id.toStdString());
            const QImage image = render(c.size, item, env);
            // Opposite corners must be bare background, so the background has to reach the edges
            // of the canvas at each size.
            EXPECT_EQ(image.pixel(0, 0), background.rgb());
            EXPECT_EQ(image.pixel(c.size.width() - 1, c.size.height() - 1), background.rgb());
            EXPECT_TRUE(containsColor(image, env.theme.primary.toColor()));
            EXPECT_TRUE(containsColor(image, env.theme.accent.toColor()));
            const QRect ink = inkBounds(image, background);
            // The margin is 8 percent of the shorter side, cut to whole pixels, plus one: 160
            // gives 12 + 1 = 13, 1080 gives 86 + 1 = 87.
            const int inset = int(0.08 * qMin(c.size.width(), c.size.height())) + 1;
            EXPECT_TRUE(
                QRect(QPoint(), c.size).adjusted(inset, inset, -inset, -inset).contains(ink));
        }
    }
}

TEST(SampleItem, redrawsEachMinuteOnlyWhileLiveAndOnScreen)
{
    SampleItem item;
    Environment env;
    EXPECT_EQ(item.nextRedraw(env), Redraw::NextMinute);
    env.isCurrentFace = false;
    EXPECT_EQ(item.nextRedraw(env), Redraw::Never);
    env.isCurrentFace = true;
    // A set time outweighs being the current face: the clock is pinned, so no redraw is due.
    env.now = QDateTime(QDate(2024, 3, 1), QTime(10, 8), QTimeZone::utc());
    EXPECT_EQ(item.nextRedraw(env), Redraw::Never);
}
