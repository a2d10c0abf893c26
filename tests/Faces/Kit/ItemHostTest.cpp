/*
 * Drives an ItemHost with a clock that moves only when told and an item that records its paints,
 * to check when redraws are scheduled and which moment is painted. Each test builds its own
 * Fixture, changes the item, the environment or the visibility, and then reads what the host has
 * scheduled or what the probe was given.
 */
#include "Faces/Kit/ItemHost.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Kit/RedrawTimer.h"
#include "Support/ManualClock.h"
#include "Support/QtPrinters.h"

#include <QPainter>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// An item that says what the test tells it and remembers what it was given.
class ProbeItem final : public PainterItem
{
public:
    Redraw pace = Redraw::NextMinute;
    // Mutable because paint is const but has to leave its record here.
    mutable int paints = 0;
    mutable QDateTime paintedAt;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        ++paints;
        paintedAt = env.moment();
        painter.fillRect(bounds, Qt::red);
    }
    Redraw nextRedraw(const Environment &env) const override
    {
        // Lets a case with the pace NextSecond still expect Never once the face is off screen.
        return env.isCurrentFace ? pace : Redraw::Never;
    }
};

struct Fixture
{
    // Declared before the host, which takes the clock when it is built and must be destroyed
    // before it.
    ManualClock clock{QDateTime(QDate(2024, 3, 1), QTime(9, 30, 15), QTimeZone::utc())};
    ItemHost host{clock};
    // The host owns the item, so this pointer is good only until another item is set.
    ProbeItem *probe = nullptr;

    Fixture()
    {
        auto item = std::make_unique<ProbeItem>();
        // Taken before the move, which leaves the unique_ptr empty.
        probe = item.get();
        host.setItem(std::move(item));
        host.resize(200, 100);
    }
};

} // namespace

TEST(ItemHost, timersRunOnlyWhileShown)
{
    Fixture f;
    EXPECT_EQ(f.host.scheduled(), Redraw::Never) << "nothing runs before the first show";
    f.host.show();
    EXPECT_EQ(f.host.scheduled(), Redraw::NextMinute);
    f.host.hide();
    EXPECT_EQ(f.host.scheduled(), Redraw::Never);
    f.host.show();
    EXPECT_EQ(f.host.scheduled(), Redraw::NextMinute);
}

TEST(ItemHost, followsThePaceTheItemAsksFor)
{
    Fixture f;
    f.host.show();
    struct Case
    {
        const char *name;
        Redraw pace;
        bool current;
        Redraw expected;
    };
    // The rows run in order on one host, so each also checks the change from the pace before it,
    // such as an animation that ends.
    const Case cases[] = {
        {"a clock with seconds", Redraw::NextSecond, true, Redraw::NextSecond},
        {"an animation", Redraw::NextFrame, true, Redraw::NextFrame},
        {"the animation ended", Redraw::Never, true, Redraw::Never},
        {"a face off screen pauses", Redraw::NextSecond, false, Redraw::Never},
        {"back on screen", Redraw::NextMinute, true, Redraw::NextMinute},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        f.probe->pace = c.pace;
        // Starts from the host's own environment, so only isCurrentFace changes.
        Environment env = f.host.environment();
        env.isCurrentFace = c.current;
        f.host.setEnvironment(env);
        // The probe's pace is a plain field that tells nobody, so the host has to be told to ask
        // again.
        f.host.itemChanged();
        EXPECT_EQ(f.host.scheduled(), c.expected);
    }
    EXPECT_GE(f.host.frameIntervalMs(), 1);
    EXPECT_LE(f.host.frameIntervalMs(), 34);
}

TEST(ItemHost, paintsWithTheLiveMomentUnlessOneIsFixed)
{
    Fixture f;
    QImage image(200, 100, QImage::Format_ARGB32_Premultiplied);
    f.host.render(&image);
    EXPECT_EQ(f.probe->paintedAt, f.clock.now());
    EXPECT_EQ(image.pixelColor(100, 50), QColor(Qt::red));

    const QDateTime fixed(QDate(2020, 1, 1), QTime(8, 0), QTimeZone::utc());
    Environment env;
    env.now = fixed;
    f.host.setEnvironment(env);
    // The live clock moves on, yet the item must still be given the fixed moment.
    f.clock.advance(60'000);
    f.host.render(&image);
    EXPECT_EQ(f.probe->paintedAt, fixed);
}

TEST(ItemHost, holdsASweepingHandToItsTimelinesFrames)
{
    Fixture f;
    f.host.setItem(std::make_unique<AnalogClockFace>(true));
    f.host.show();
    const auto *timer = f.host.findChild<RedrawTimer *>();
    ASSERT_NE(timer, nullptr);
    ASSERT_EQ(f.host.scheduled(), Redraw::NextFrame);
    EXPECT_GE(timer->frameInterval(), ClockTimeline::FrameInterval)
        << "no faster than the screen allows the hand would sweep at 60 a second";
}
