/*
 * Draws a list of clock looks into frames of four sizes and measures the ink they leave. The table
 * of factories supplies a new look for each size, and renderFramed() paints it inside a margin
 * filled with the background colour. inkBounds() then finds what differs from that colour. The
 * bounds must lie within the frame and be large enough in at least one direction. A look is
 * covered once it has a row in the table.
 */
#include "Core/Look/Theme.h"
#include "Faces/Clocks/BedsideClockFace.h"
#include "Faces/Clocks/BigDateFace.h"
#include "Faces/Clocks/BraunClockFace.h"
#include "Faces/Clocks/DotMatrixClockFace.h"
#include "Faces/Clocks/EdgeClockFace.h"
#include "Faces/Clocks/FlipClockFace.h"
#include "Faces/Clocks/FloatClockFace.h"
#include "Faces/Clocks/GlassClockFace.h"
#include "Faces/Clocks/NumeralsClockFace.h"
#include "Faces/Clocks/SolarClockFace.h"
#include "Faces/Clocks/StackedClockFace.h"
#include "Faces/Clocks/SwissClockFace.h"
#include "Faces/Clocks/WordClockFace.h"
#include "Faces/Clocks/WorldMapFace.h"
#include "Faces/Kit/Environment.h"
#include "Support/Render.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// What every look shares: it draws something of a fair size, and nothing
// outside the frame it is given, from a small widget to a 4K screen.

namespace {

using Factory = std::function<std::unique_ptr<ClockLook>()>;

struct Look
{
    const char *name;
    // Makes a new face on each call, so nothing remembered from one size can start an animation at
    // the next.
    Factory make;
};

// Seconds and two-digit hours give the longest line of digits, the hardest one to keep inside a
// narrow frame.
ClockOptions widest()
{
    ClockOptions options;
    options.seconds = true;
    options.hours = ClockHours::TwentyFour;
    return options;
}

// The list is built on the first call and lives until the program ends, so the reference stays
// good. Looks that take no clock options are made with their defaults.
const QList<Look> &looks()
{
    static const QList<Look> all = {
        {"swiss", [] { return std::make_unique<SwissClockFace>(widest()); }},
        {"stacked", [] { return std::make_unique<StackedClockFace>(widest()); }},
        {"bedside", [] { return std::make_unique<BedsideClockFace>(widest()); }},
        {"big date", [] { return std::make_unique<BigDateFace>(); }},
        {"dot matrix", [] { return std::make_unique<DotMatrixClockFace>(widest()); }},
        {"braun", [] { return std::make_unique<BraunClockFace>(); }},
        {"numerals", [] { return std::make_unique<NumeralsClockFace>(); }},
        {"edge", [] { return std::make_unique<EdgeClockFace>(); }},
        {"word", [] { return std::make_unique<WordClockFace>(); }},
        {"flip", [] { return std::make_unique<FlipClockFace>(true, widest()); }},
        {"float", [] { return std::make_unique<FloatClockFace>(widest()); }},
        {"glass", [] { return std::make_unique<GlassClockFace>(widest()); }},
        {"world map", [] { return std::make_unique<WorldMapFace>(widest()); }},
        {"solar", [] { return std::make_unique<SolarClockFace>(widest()); }},
    };
    return all;
}

// The look painted into the middle of a larger image, so ink that strays
// past its frame shows up in the margin.
QImage renderFramed(const PainterItem &item, const QSize &frame, const Environment &env, int margin)
{
    // The margin is added on both sides: a 360 by 220 frame with a margin of 40 gives a 440 by 300
    // image.
    QImage image(frame + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    // Must be the same colour that inkBounds() is given later, or the untouched margin would count
    // as ink.
    image.fill(env.theme.background.toColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // No clip is set, so stray ink really lands in the margin. The frame starts at the margin and
    // not at zero, which also shows up a look that ignores where its rectangle begins.
    item.paint(painter, QRectF(QPointF(margin, margin), QSizeF(frame)), env);
    painter.end();
    return image;
}

} // namespace

// Each look meets each size, with the type scale going from 0.8 to 1.2.
TEST(ClockLooks, drawInsideTheirFrameAtEverySize)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case
    {
        const char *name;
        QSize size;
        qreal typeScale;
    };
    const Case cases[] = {
        {"full HD", {1920, 1080}, 1.0},
        {"4K at the largest type", {3840, 2160}, 1.2},
        {"narrow portrait", {600, 1000}, 1.2},
        {"small widget", {360, 220}, 0.8},
    };
    Environment env;
    // A long weekday and month, the widest digits.
    env.now = QDateTime(QDate(2024, 9, 18), QTime(20, 58, 48), QTimeZone("Europe/London"));
    for (const Look &look : looks()) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(look.name) + ", " + c.name);
            const auto item = look.make();
            // The environment is shared by the rounds, so the scale is set anew in each.
            env.faceTypeScale = c.typeScale;
            const int margin = 40;
            const QImage image = renderFramed(*item, c.size, env, margin);
            // Pictures are written for looking at when the variable is set. The folder has to
            // exist, as saving an image does not create it. The four widths differ, so no size
            // overwrites another.
            if (qEnvironmentVariableIsSet("VELMARCH_DUMP_LOOKS"))
                image.save(
                    QStringLiteral("/tmp/h8png/%1-%2.png").arg(look.name).arg(c.size.width()));
            const QRect ink = inkBounds(image, env.theme.background.toColor());
            ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
            // For the small widget the ink may reach from 40 to 399 across and from 40 to 259
            // down.
            EXPECT_TRUE(QRect(QPoint(margin, margin), c.size).contains(ink)) << rectText(ink);
            // One direction is enough, because a single row of digits is wide but low. In the 600
            // by 1000 frame that means more than 240 across or more than 400 down.
            EXPECT_TRUE(ink.width() > 0.4 * c.size.width() || ink.height() > 0.4 * c.size.height())
                << "the look fills a fair part of its frame: " << rectText(ink);
        }
    }
}
