/*
 * Checks the display widget as a whole: input moves the face store, the store moves the row of
 * pages, and timers and model changes decide what is painted. Clock, motion and sound come from
 * the rig, so tests set a moment and ask for a frame instead of waiting. The painting tests share
 * one method: draw the whole picture, change something, repaint just the region the widget names,
 * and compare with a fresh whole repaint. A region that is too small then shows up as differing
 * pixels.
 */
#include "UI/Display/FaceContainerView.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Clocks/AnalogClockFace.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Kit/RedrawTimer.h"
#include "Faces/NowPlaying/ArtBackdrop.h"
#include "Faces/NowPlaying/NowPlayingFace.h"
#include "Faces/Owl/MascotCorner.h"
#include "Support/Render.h"
#include "UI/Display/DisplayRig.h"
#include "UI/Display/FaceControls.h"
#include "UI/Display/FaceMaker.h"

#include <QBuffer>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTimeZone>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The owl in its corner, with no board holding a buddy.
std::unique_ptr<MascotCorner> owlWithoutBuddy(const JobStore &jobs, const Defaults &defaults)
{
    // The callback is asked whether a board already shows a buddy. Answering false for each face
    // leaves the corner to the owl.
    return std::make_unique<MascotCorner>(jobs, defaults, [](Face, const std::optional<QString> &) {
        return false;
    });
}

// Pages of 1000 × 600: the widget plus its overscan on every side.
const QSize HostSize(1000 - 16, 600 - 16);

struct HostRig : DisplayRig
{
    using DisplayRig::DisplayRig;

    // The base class sets up the store, settings, clock and motion before this member is made from
    // them, and the host is destroyed before they are. Pages are built through the lambda when the
    // host needs them.
    FaceContainerView host{*faces,
                           [this](Face face) {
                               return makeFace(face, {jobs, defaults, clock});
                           },
                           &foley,
                           clock,
                           motion};

    HostRig(const QStringList &on, const QString &current)
        : DisplayRig(on, current)
    {
        host.resize(HostSize);
    }
    HostRig()
        : HostRig({"away", "digitalClock", "analogClock", "weather"}, "digitalClock")
    {}

    // The owl in its corner, with no board holding a buddy.
    void addOwl() { host.setCorner(owlWithoutBuddy(jobs, defaults)); }
    // Shown at `start` with the owl in its corner: the display's frame timer.
    RedrawTimer *showOwlAt(const QDateTime &start)
    {
        // The owl and the clock are in place before the widget shows, so the first paint already
        // draws this moment. Handling the events lets that paint happen and the timer be
        // scheduled. The result may be null, which callers check.
        addOwl();
        clock.set(start);
        host.show();
        QCoreApplication::processEvents();
        return host.findChild<RedrawTimer *>();
    }

    // A press, moves along the path with the time between them, a release.
    void drag(QPointF from,
              const QList<QPointF> &path,
              std::chrono::milliseconds step,
              std::chrono::milliseconds hold = 0ms)
    {
        sendMouse(host, QEvent::MouseButtonPress, from);
        for (const QPointF &at : path) {
            advance(step);
            sendMouse(host, QEvent::MouseMove, at);
        }
        advance(hold);
        sendMouse(host, QEvent::MouseButtonRelease, path.isEmpty() ? from : path.last());
    }
};

// The start is left out because the press already stands there, and the last point is exactly the
// end. From x = 500 to 100 in 6 steps the points are about 433, 367, 300, 233, 167 and 100.
QList<QPointF> line(QPointF from, QPointF to, int steps)
{
    QList<QPointF> points;
    for (int i = 1; i <= steps; ++i)
        points.append(from + (to - from) * (double(i) / steps));
    return points;
}

} // namespace

TEST(FaceContainerView, dragsMoveTheStoreAndOnlyAChangePlaysTheSwipeSound)
{
    struct Case
    {
        const char *name;
        QPointF to;
        std::chrono::milliseconds hold;
        Face face;
        std::optional<FaceStyle> look;
        bool sound;
    };
    // A quarter of the 1000-point page is 250. The slow drags of 400 pass it and the slow one of
    // 100 does not. The flick covers just 60 points, but in 60 ms and released without a hold, so
    // its speed carries it on.
    const QPointF start(500, 300);
    const Case cases[] = {
        {"a slow drag past a quarter of the width: next face",
         {100, 300},
         300ms,
         Face::AnalogClock,
         FaceStyle::Digital,
         true},
        {"a slow drag to the right: previous face",
         {900, 320},
         300ms,
         Face::Away,
         FaceStyle::Digital,
         true},
        {"a short slow drag springs back quietly",
         {400, 300},
         300ms,
         Face::DigitalClock,
         FaceStyle::Digital,
         false},
        {"a short fast flick is thrown on",
         {440, 300},
         0ms,
         Face::AnalogClock,
         FaceStyle::Digital,
         true},
        {"thrown upwards: the next look",
         {520, 100},
         300ms,
         Face::DigitalClock,
         FaceStyle::Flip,
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRig rig;
        // The swipe sound is off by default, so it is turned on before the drag. Otherwise the
        // silent cases would prove nothing.
        rig.defaults.setBool(SettingKey::sound(FoleySound::swipe), true);
        rig.drag(start, line(start, c.to, 6), 10ms, c.hold);
        EXPECT_EQ(rig.faces->currentFace(), c.face);
        EXPECT_EQ(styleIn(Face::DigitalClock, rig.defaults), c.look);
        EXPECT_EQ(rig.host.pull(), QPointF()) << "the drag is over";
        // Either the swipe was heard or nothing was: a case without a change has to be silent
        // altogether, not merely free of the swipe.
        EXPECT_EQ(c.sound ? rig.heard(FoleySound::swipe) : rig.silent(), true);
    }
}

TEST(FaceContainerView, nothingPlaysWhenNothingChangesOrTheSoundIsOff)
{
    {
        SCOPED_TRACE("past the first face");
        // The sound is on in the first two blocks, so silence there means that nothing changed. In
        // the third the face does change and silence comes from the setting alone.
        HostRig rig({"away", "digitalClock"}, "away");
        rig.defaults.setBool(SettingKey::sound(FoleySound::swipe), true);
        rig.drag({300, 300}, line({300, 300}, {900, 300}, 6), 10ms, 300ms);
        EXPECT_EQ(rig.faces->currentFace(), Face::Away);
        EXPECT_TRUE(rig.silent());
    }
    {
        SCOPED_TRACE("a face without looks thrown upwards");
        HostRig rig({"weather", "digitalClock"}, "weather");
        rig.defaults.setBool(SettingKey::sound(FoleySound::swipe), true);
        rig.drag({500, 500}, line({500, 500}, {500, 100}, 6), 10ms, 300ms);
        EXPECT_TRUE(rig.silent());
    }
    {
        SCOPED_TRACE("the swipe sound is off by default");
        HostRig rig;
        rig.drag({500, 300}, line({500, 300}, {100, 300}, 6), 10ms, 300ms);
        EXPECT_EQ(rig.faces->currentFace(), Face::AnalogClock);
        EXPECT_TRUE(rig.silent());
    }
}

TEST(FaceContainerView, theRowFollowsTheDragWithTheRubberBandAtTheEnds)
{
    struct Case
    {
        const char *name;
        QString current;
        QPointF drag;
        QPointF offset;
    };
    // The resting offset is minus the page's index times 1000. The digital clock at index 1 pulled
    // by 90 gives -1000 + 90 = -910. The first face has nothing before it and gives way by a
    // third, 90 / 3 = 30. Upright, a face with looks follows a quarter of the way, -100 / 4 = -25.
    const Case cases[] = {
        {"first face, +90: a third", "away", {90, 0}, {30, 0}},
        {"middle face, +90: all of it", "digitalClock", {90, 0}, {90 - 1000, 0}},
        {"a face with looks moves a quarter upright", "digitalClock", {0, -100}, {-1000, -25}},
        {"a face without looks stays upright", "weather", {0, -100}, {-3000, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRig rig({"away", "digitalClock", "analogClock", "weather"}, c.current);
        const QPointF start(500, 300);
        sendMouse(rig.host, QEvent::MouseButtonPress, start);
        // One move and no motion time: the offset has to follow the pointer at once, not through a
        // spring. The release afterwards ends the drag before the rig is destroyed.
        sendMouse(rig.host, QEvent::MouseMove, start + c.drag);
        EXPECT_EQ(rig.host.rowOffset(), c.offset);
        sendMouse(rig.host, QEvent::MouseButtonRelease, start + c.drag);
    }
}

TEST(FaceContainerView, theRowSpringsToTheNewPageAndComesToRest)
{
    HostRig rig;
    rig.faces->move(+1);
    // The store changes at once but the row does not jump. It still shows index 1 at -1000, is
    // past the halfway mark of -1500 after 250 ms, and rests at index 2, -2000.
    EXPECT_EQ(rig.host.rowOffset(), QPointF(-1000, 0)) << "the move starts from where the row was";
    EXPECT_TRUE(rig.host.isAnimating());
    rig.advance(250ms);
    EXPECT_LT(rig.host.rowOffset().x(), -1500);
    rig.advance(2s);
    EXPECT_EQ(rig.host.rowOffset(), QPointF(-2000, 0));
    EXPECT_FALSE(rig.host.isAnimating());
}

TEST(FaceContainerView, aClickIsATapAndTheControlsTakeClicksOnlyWhileShown)
{
    HostRig rig;
    rig.defaults.setBool(SettingKey::sound(FoleySound::swipe), true);
    QSignalSpy taps(&rig.host, &FaceContainerView::tapped);
    // The layout is worked out from the host's own state, so the click lands where the control
    // would be drawn, whether it is visible at that moment or not.
    const FaceControls::Layout controls = FaceControls::layout(QRectF(rig.host.rect()),
                                                               rig.host.controlsState(),
                                                               FaceControls::titleFont());
    const QPointF next = controls.nextFace.center();

    rig.drag(next, {}, 0ms);
    EXPECT_EQ(taps.count(), 1) << "hidden controls let the click through";
    EXPECT_EQ(rig.faces->currentFace(), Face::DigitalClock);

    rig.host.setControlsVisible(true);
    rig.drag(next, {}, 0ms);
    EXPECT_EQ(taps.count(), 1);
    EXPECT_EQ(rig.faces->currentFace(), Face::AnalogClock);
    EXPECT_TRUE(rig.silent()) << "the chevrons give no sound";

    // The move to another face changes the state the layout depends on, so the positions are
    // worked out again rather than reused from the digital clock.
    const QPointF lookDown = FaceControls::layout(QRectF(rig.host.rect()),
                                                  rig.host.controlsState(),
                                                  FaceControls::titleFont())
                                 .nextLook.center();
    rig.drag(lookDown, {}, 0ms);
    EXPECT_EQ(styleIn(Face::AnalogClock, rig.defaults), FaceStyle::Braun);
}

TEST(FaceContainerView, onlyTheCurrentPageAndItsNeighboursAreBuiltAndOnlyItIsCurrent)
{
    HostRig rig({"away", "digitalClock", "analogClock", "weather", "calendar"}, "away");
    // The first page has a neighbour on one side only, so two are built. Moving by 2 puts index 2
    // on screen with indices 1 and 3 beside it, and the first page is no longer among the built
    // ones.
    EXPECT_EQ(rig.host.builtPages(), (QList<Face>{Face::Away, Face::DigitalClock}));
    rig.faces->move(+2);
    EXPECT_EQ(rig.host.builtPages(),
              (QList<Face>{Face::DigitalClock, Face::AnalogClock, Face::Weather}));

    Environment seen;
    seen.isCurrentFace = true;
    rig.host.setEnvironment(seen);
    EXPECT_TRUE(rig.host.pageEnvironment(Face::AnalogClock).isCurrentFace);
    EXPECT_FALSE(rig.host.pageEnvironment(Face::Weather).isCurrentFace);
    // A page is current when it is the one on screen and the display itself is seen. Taking the
    // second away has to reach the middle page as well.
    seen.isCurrentFace = false;
    rig.host.setEnvironment(seen);
    EXPECT_FALSE(rig.host.pageEnvironment(Face::AnalogClock).isCurrentFace);
}

TEST(FaceContainerView, twoFingerSwipesOnTheWindowMoveTheStore)
{
    HostRig rig;
    rig.defaults.setBool(SettingKey::sound(FoleySound::swipe), true);
    // The event goes to the native window, not the widget, and the window handle exists only after
    // the widget has been shown.
    rig.host.show();
    QWindow *window = rig.host.windowHandle();
    ASSERT_NE(window, nullptr);

    // The distance is given as a pixel delta with no scroll phase, so nothing marks where a
    // gesture begins or ends. The timestamps are what tells one gesture from the next, and so they
    // are set by hand.
    const auto scroll = [window](QPointF delta, quint64 ms) {
        QWheelEvent event({500, 300},
                          {500, 300},
                          delta.toPoint(),
                          {},
                          Qt::NoButton,
                          Qt::NoModifier,
                          Qt::NoScrollPhase,
                          false);
        event.setTimestamp(ms);
        QCoreApplication::sendEvent(window, &event);
    };
    scroll({20, 0}, 1000);
    EXPECT_EQ(rig.host.pull(), QPointF(-20, 0)) << "the row leans with the fingers";
    // The deltas add up within a gesture: 20 + 40 = 60 points are enough for a step where 20 alone
    // just lean the row. Positive deltas pull the row to the left, towards the next face.
    scroll({40, 0}, 1010);
    EXPECT_EQ(rig.faces->currentFace(), Face::AnalogClock);
    EXPECT_EQ(rig.host.pull(), QPointF());
    EXPECT_TRUE(rig.heard(FoleySound::swipe));

    // At 1020 ms this still belongs to the gesture that has already moved the store, so it is
    // swallowed. The scroll at 1400 ms comes 380 ms later and starts a new one, here along the
    // other axis.
    scroll({40, 0}, 1020);
    EXPECT_EQ(rig.faces->currentFace(), Face::AnalogClock) << "one step per gesture";

    scroll({0, -70}, 1400);
    EXPECT_EQ(styleIn(Face::AnalogClock, rig.defaults), FaceStyle::Edge)
        << "fingers down: previous look";
    EXPECT_TRUE(rig.heard(FoleySound::swipe));
}

TEST(FaceContainerView, rendersThePaletteTheFaceAndTheControlsInsideItsRect)
{
    HostRig rig;
    Environment env;
    env.theme = Theme::light();
    rig.host.setEnvironment(env);
    rig.host.setControlsVisible(true);
    // The controls come in with a motion, so a second passes before the picture is taken. A paint
    // straight after showing them could catch them still faint.
    rig.advance(1s);

    QImage image(HostSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        rig.host.paint(painter, QRectF(rig.host.rect()));
    }
    EXPECT_EQ(QColor(image.pixel(2, 2)), env.theme.background.toColor())
        << "the palette fills the corners";
    // The area leaves out 200 points at either side and 150 above and below, so the controls along
    // the edges cannot pass for the face's own ink.
    EXPECT_TRUE(containsColor(image.copy(QRect(200, 150, 584, 284)), env.theme.primary.toColor(), 24))
        << "the face's title";
    const QRect dots = image.copy(QRect(400, 530, 184, 40)).rect();
    // The strip is centred across the widget, 400 to 584 of 984, and lies near its bottom edge.
    // Anything in it that differs from the background counts as ink.
    EXPECT_FALSE(
        inkBounds(image.copy(QRect(400, 530, 184, 40)), env.theme.background.toColor()).isEmpty())
        << "the page dots" << dots.width();
}

TEST(FaceContainerView, theOwlFollowsTheFaceOnScreenAndDriftsWithThePicture)
{
    HostRig rig;
    rig.addOwl();
    EXPECT_EQ(rig.host.corner()->face(), Face::DigitalClock);
    rig.faces->move(+1);
    EXPECT_EQ(rig.host.corner()->face(), Face::AnalogClock);

    rig.host.setDrift({8, -8});
    // The widget is not shown, so the picture stands where the glide is. Three seconds let it
    // settle at (8, -8), and the owl's rectangle is then taken from bounds moved by the same
    // amount.
    rig.advance(3s);
    const auto paint = [&rig] {
        QImage image(HostSize, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        rig.host.paint(painter, QRectF(rig.host.rect()));
        return image;
    };
    const QRect owl = MascotCorner::owlRect(QRectF(rig.host.rect()).translated(8, -8),
                                            rig.host.corner()->place())
                          .toAlignedRect();
    const QColor background = rig.host.environment().theme.background.toColor();
    EXPECT_FALSE(inkBounds(paint().copy(owl), background).isEmpty());
    rig.host.setCorner(nullptr);
    // The same square without the owl has to be bare background. This proves that the ink found
    // before was the owl's and not a part of the face reaching into the corner.
    EXPECT_TRUE(inkBounds(paint().copy(owl), background).isEmpty()) << "the corner is the owl's";
}

TEST(FaceContainerView, theOwlIsReadWhereItIsDrawnWhileTheDriftGlides)
{
    HostRig rig({"digitalClock"}, "digitalClock");
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    rig.showOwlAt(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 7), QTimeZone::utc()));
    const QString name = rig.host.corner()->accessibleName(
        rig.host.environment().at(rig.clock.now()));
    ASSERT_FALSE(name.isEmpty());
    // The owl's part is found by its name, which is why an empty name is ruled out first. With no
    // such part the result is empty and does not compare equal to a rectangle.
    const auto read = [&]() -> std::optional<QRectF> {
        for (const AccessiblePart &part : rig.host.accessibleParts())
            if (part.name == name)
                return part.rect;
        return std::nullopt;
    };
    const auto drawn = [&](QPointF drift) {
        return MascotCorner::owlRect(QRectF(rig.host.rect()).translated(drift),
                                     rig.host.corner()->place());
    };

    // WHEN the drift has come part of its way
    const QPointF target(8, -8);
    rig.host.setDrift(target);
    // The loop stops at the first whole point the picture has moved, which is neither the start
    // nor the target. Each round passes 10 ms, takes the step by hand and lets it be painted. The
    // 3000 ms limit ends the loop if the drift does not move.
    for (int ms = 0; ms < 3000 && rig.host.shownDrift() == QPointF(); ms += 10) {
        rig.advance(10ms);
        rig.host.stepDrift();
        QCoreApplication::processEvents();
    }
    const QPointF shown = rig.host.shownDrift();
    ASSERT_NE(shown, QPointF());
    ASSERT_NE(shown, target);
    // THEN the owl is read where it is drawn, not where the glide ends.
    EXPECT_EQ(read(), drawn(shown));
    EXPECT_NE(read(), drawn(target));

    for (int ms = 0; ms < 3000 && rig.host.shownDrift() != target; ms += 10) {
        rig.advance(10ms);
        rig.host.stepDrift();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(read(), drawn(target));
    rig.host.hide();
}

namespace {

// A still picture behind the faces that differs at every pixel, so a
// partial repaint that drew it wrongly would show.
struct GradientBackdrop final : PainterItem
{
    void paint(QPainter &painter, const QRectF &bounds, const Environment &) const override
    {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomRight());
        gradient.setColorAt(0, QColor(20, 90, 160));
        gradient.setColorAt(1, QColor(220, 160, 40));
        painter.fillRect(bounds, gradient);
    }
    // A still backdrop asks for no frames of its own, so the frames in these tests come from the
    // face or the owl.
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }
};

// A backdrop that animates at a pace of its own.
struct PacedBackdrop final : PainterItem
{
    std::chrono::milliseconds hold;
    explicit PacedBackdrop(std::chrono::milliseconds hold)
        : hold(hold)
    {}
    void paint(QPainter &painter, const QRectF &bounds, const Environment &) const override
    {
        painter.fillRect(bounds, QColor(20, 90, 160));
    }
    // It asks for another frame each time, with the hold as the wait between them. The fill does
    // not change, since the tests using it look at the timer and not at the picture.
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextFrame; }
    std::chrono::milliseconds frameHold(const QRectF &, qreal, const Environment &) const override
    {
        return hold;
    }
};

// Pixels that differ by more than a level: a gradient rounds by one level
// depending on where the clipped span it fills starts.
int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(FaceContainerView, aTickRepaintsOnlyWhatTurnsAndMatchesAWholeRepaint)
{
    struct Case
    {
        const char *name;
        QString face;
        QTime shown;
        qint64 laterMs; // when the tick comes
        bool partial;
        double share = 0.5; // of the window, at most
        // Zero means the number of rectangles is not checked. A count of 1 asks that the turning
        // parts come as a single rectangle instead of several small ones.
        int rects = 0;      // at most, when set
    };
    // The partial cases cross one turn: 7.4 s + 0.7 s gives 8.1 s. Going from 7.2 s to 9.1 s
    // crosses two seconds, and 59.2 s to 0.1 s crosses a minute, which the digital clock repaints
    // whole. The world clocks take one minute's turn in parts, but not two, as from 10:15:59.4 to
    // 10:17:00.1.
    const Case cases[] = {
        {"the digital clock's seconds", "digitalClock", QTime(10, 15, 7, 400), 700, true, 0.5, 1},
        {"the dial's hands", "analogClock", QTime(10, 15, 7, 900), 150, true, 0.1, 1},
        {"the minute turns", "digitalClock", QTime(10, 15, 59, 200), 900, false},
        {"two seconds passed", "digitalClock", QTime(10, 15, 7, 200), 1900, false},
        {"the world clocks' minute", "worldClocks", QTime(10, 15, 59, 400), 700, true},
        {"two minutes passed", "worldClocks", QTime(10, 15, 59, 400), 60'700, false},
        {"a board's ticking cards", "deck1", QTime(10, 15, 7, 400), 700, true, 0.35},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRig rig({"digitalClock", "analogClock", "worldClocks", "deck1"}, c.face);
        rig.defaults.setBool("clockSeconds", true);
        Environment env;
        env.theme = Theme::light();
        env.isCurrentFace = true;
        rig.host.setEnvironment(env);
        rig.host.setBackdrop(std::make_unique<GradientBackdrop>());
        rig.addOwl();
        // Fractions of a point in the target put the rounding of positions to the test: a region
        // that is rounded inwards would leave old pixels along its edges.
        rig.host.setDrift({3.5, -2.25});
        rig.advance(3s);

        const QDateTime shown(QDate(2024, 3, 1), c.shown, QTimeZone("Europe/London"));
        const QDateTime later = shown.addMSecs(c.laterMs);
        rig.clock.set(shown);
        QImage partial(HostSize, QImage::Format_ARGB32_Premultiplied);
        partial.fill(Qt::black);
        // The picture as it stood before the tick. The later repaint goes over this same image, so
        // whatever the region leaves out keeps its old pixels and shows in the comparison.
        rig.host.render(&partial, QPoint(), QRegion(), QWidget::DrawChildren);

        rig.clock.set(later);
        // The region is asked for the two moments alone. No value means that parts are not enough
        // and the whole has to be repainted, so those cases end here.
        const std::optional<QRegion> region = rig.host.tickRegion(shown, later);
        ASSERT_EQ(region.has_value(), c.partial);
        if (!region)
            continue;
        // The turning parts that lie close, the owl with them, go as one.
        if (c.rects > 0) {
            EXPECT_LE(region->rectCount(), c.rects);
        }
        qint64 area = 0;
        // The rectangles of a region do not overlap, so their areas can be added up. The limit
        // keeps the region from passing merely because it covers nearly everything.
        for (const QRect &part : *region)
            area += qint64(part.width()) * part.height();
        EXPECT_LT(double(area), c.share * HostSize.width() * HostSize.height());
        // The region's corner lands at the offset.
        rig.host.render(&partial, region->boundingRect().topLeft(), *region, QWidget::DrawChildren);
        QImage whole(HostSize, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        rig.host.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(differingPixels(partial, whole), 0) << "the repainted rect holds every change";
    }
}

namespace {

// Collects the regions a widget is asked to paint.
struct PaintSpy final : QObject
{
    QList<QRegion> regions;
    // The filter sees the paint event before the widget does and returns false, so the widget
    // still paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent *>(event)->region());
        return false;
    }
};

// A frame put on the window past the backing store, and where.
struct Put
{
    QImage frame;
    QPoint at;
};

// What the widget is asked to paint for the frame the timer brings now.
QRegion paintedByFrame(FaceContainerView &host, RedrawTimer &timer)
{
    // The frame is triggered by hand in place of the timer's timeout. The update it asks for
    // becomes a paint event once events are handled, and the filter is there for just that
    // stretch. An empty result means the backing store was not painted.
    PaintSpy spy;
    host.installEventFilter(&spy);
    emit timer.frameDue();
    QCoreApplication::processEvents();
    host.removeEventFilter(&spy);
    QRegion painted;
    for (const QRegion &region : spy.regions)
        painted += region;
    return painted;
}

} // namespace

TEST(FaceContainerView, theSecondsTurnWhileTheOwlMoves)
{
    HostRig rig({"digitalClock", "analogClock"}, "digitalClock");
    rig.defaults.setBool("clockSeconds", true);
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    rig.addOwl();
    // The frame comes 800 ms on, at 10:15:08.1, so it falls due for the owl and for the turn of
    // the second together. A frame that painted just the owl would leave the old second standing.
    const QDateTime shown(QDate(2024, 3, 1), QTime(10, 15, 7, 300), QTimeZone("Europe/London"));
    rig.clock.set(shown);
    PaintSpy spy;
    rig.host.installEventFilter(&spy);
    rig.host.show();
    QCoreApplication::processEvents();
    ASSERT_FALSE(spy.regions.isEmpty());
    auto *timer = rig.host.findChild<RedrawTimer *>();
    ASSERT_NE(timer, nullptr);
    ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";

    const QDateTime later = shown.addMSecs(800);
    // The expected region is worked out before the frame runs, from the same two moments.
    // Subtracting what was painted from it has to leave nothing; painting more than that is
    // allowed.
    const std::optional<QRegion> seconds = rig.host.tickRegion(shown, later);
    ASSERT_TRUE(seconds);
    rig.clock.set(later);
    spy.regions.clear();
    emit timer->frameDue();
    QCoreApplication::processEvents();
    QRegion painted;
    for (const QRegion &region : spy.regions)
        painted += region;
    EXPECT_TRUE((*seconds - painted).isEmpty()) << "a frame after the turn repaints the seconds";
    rig.host.hide();
}

TEST(FaceContainerView, theOwlsFramesWaitForNoTurnOfTheSecond)
{
    HostRig rig({"digitalClock"}, "digitalClock");
    rig.defaults.setBool("clockSeconds", true);
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 7), QTimeZone::utc());
    RedrawTimer *timer = rig.showOwlAt(start);
    ASSERT_NE(timer, nullptr);

    // A calm owl waits hundreds of milliseconds between frames; the frame
    // after each moment comes by the next turn, and no sooner than an owl frame.
    bool capped = false;
    // Steps of 97 ms do not divide a second evenly, so the moments fall at many different
    // distances from the next turn over the three seconds.
    for (qint64 ms = 0; ms < 3000; ms += 97) {
        const QDateTime moment = start.addMSecs(ms);
        rig.clock.set(moment);
        emit timer->frameDue();
        QCoreApplication::processEvents();
        ASSERT_EQ(timer->scheduled(), Redraw::NextFrame);
        // One millisecond past the turn, so the frame finds the new second: at 97 ms into a second
        // this is 904. Close to the turn, as at 970 ms with 31 left, the least owl interval is the
        // upper limit if it is longer.
        const qint64 toTurn = 1000 - moment.time().msec() + 1;
        const qint64 interval = timer->frameInterval().count();
        SCOPED_TRACE(ms);
        EXPECT_LE(interval, std::max<qint64>(toTurn, FaceContainerView::OwlFrame.count()));
        EXPECT_GE(interval, FaceContainerView::OwlFrame.count());
        // The limits above would also hold if the owl's own frames happened to be short. At least
        // one interval has to equal the time to the turn to show that the turn is taken into
        // account.
        capped = capped || interval == toTurn;
    }
    EXPECT_TRUE(capped) << "some frame was brought forward to the turn";
    rig.host.hide();
}

TEST(FaceContainerView, theDriftMovesWhatIsDrawnByWholePointsAndPaintsOnlyTheStripItUncovers)
{
    HostRig rig({"away", "digitalClock", "analogClock"}, "digitalClock");
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    rig.host.setBackdrop(std::make_unique<GradientBackdrop>());
    rig.clock.set(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 7, 300), QTimeZone::utc()));
    rig.host.show();
    // The first paint of the whole widget is over before the spy is installed, so the regions it
    // collects belong to the drift.
    QCoreApplication::processEvents();
    PaintSpy spy;
    rig.host.installEventFilter(&spy);

    rig.host.setDrift({2, -1});
    QCoreApplication::processEvents();
    EXPECT_TRUE(spy.regions.isEmpty()) << "nothing moves before the glide has come a whole point";
    QList<QPointF> stops = {rig.host.shownDrift()};
    for (int ms = 0; ms < 2200; ms += 10) {
        // The glide gets 2200 ms in steps of 10 ms. Steps this small do not let two whole points
        // pass between looks, so each stop is seen on its own.
        rig.advance(10ms);
        rig.host.stepDrift();
        QCoreApplication::processEvents();
        if (rig.host.shownDrift() != stops.last())
            stops.append(rig.host.shownDrift());
    }
    // Two points across and one up make three steps of one point, and with the starting place that
    // gives four stops. The sum of both distances being 1 rules out a diagonal step.
    ASSERT_EQ(stops.size(), 4) << "a step for each whole point of the glide";
    EXPECT_EQ(stops.last(), QPointF(2, -1));
    for (qsizetype i = 1; i < stops.size(); ++i) {
        const QPointF by = stops[i] - stops[i - 1];
        EXPECT_EQ(std::abs(by.x()) + std::abs(by.y()), 1);
    }
    ASSERT_FALSE(spy.regions.isEmpty());
    // Moving the picture by one point uncovers a strip one point wide along one edge. The widget
    // without its outermost points must therefore not be touched by a paint.
    const QRect inside = rig.host.rect().adjusted(1, 1, -1, -1);
    for (const QRegion &region : spy.regions)
        EXPECT_FALSE(region.intersects(inside)) << "only the uncovered strip is painted";

    // What is on screen is the picture drawn whole where the drift ended.
    const QImage shown = rig.host.screen()->grabWindow(rig.host.winId()).toImage();
    const QImage whole = rig.host.grab().toImage();
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_EQ(differingPixels(shown, whole), 0);
    rig.host.hide();
}

TEST(FaceContainerView, aCalmOwlSkipsTheFramesThatLookTheSame)
{
    HostRig rig({"digitalClock"}, "digitalClock");
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    rig.addOwl();
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 7), QTimeZone::utc());
    rig.clock.set(start);
    rig.host.show();
    QCoreApplication::processEvents();
    auto *timer = rig.host.findChild<RedrawTimer *>();
    ASSERT_NE(timer, nullptr);

    // Over one breath of the idle owl, frame by frame as the timer asks.
    using std::chrono::milliseconds;
    milliseconds waited{0};
    int frames = 0;
    while (waited < milliseconds(3400)) {
        ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";
        // The clock is moved by exactly the interval the timer asks for, so the test sees the
        // frames the display would really draw and not a fixed rate.
        const milliseconds interval = timer->frameInterval();
        ASSERT_GE(interval, FaceContainerView::OwlFrame) << "never above 30 frames a second";
        waited += interval;
        ++frames;
        rig.clock.set(start.addMSecs(waited.count()));
        emit timer->frameDue();
        QCoreApplication::processEvents();
    }
    // At 30 frames a second 3.4 seconds would hold 102 frames, so fewer than 51 have to do.
    EXPECT_LT(frames, 3.4 * 30 / 2) << "most frames of a calm owl are skipped";
    rig.host.hide();
}

TEST(FaceContainerView, everyFaceKeepsItsInkOnScreenAtEveryTypeScaleAndShift)
{
    // The pages reach Overscan past the screen and drift up to BurnIn::Reach
    // with it: a face laid out to its page's edge loses its outer lines.
    const QSize screen(1280, 720);
    // The two opposite corners of the drift's reach are enough: one pushes the ink against the top
    // and left edges, the other against the bottom and right.
    const QPointF shifts[] = {{-BurnIn::Reach, -BurnIn::Reach}, {BurnIn::Reach, BurnIn::Reach}};
    const qreal scales[] = {FaceView::MinimumTypeScale, 1.0, FaceView::MaximumTypeScale};
    // A long date and wide digits.
    const QDateTime moment(QDate(2024, 9, 25), QTime(10, 58, 48), QTimeZone("Europe/London"));
    int checked = 0;
    for (Face face : allFaces()) {
        // The empty entry leaves the look unset, so a face is also drawn with what it takes by
        // default and faces without styles are covered too.
        QList<std::optional<FaceStyle>> looks = {std::nullopt};
        for (FaceStyle style : styles(face))
            looks.append(style);
        for (const std::optional<FaceStyle> &look : looks) {
            for (bool seconds : {false, true}) {
                HostRig rig({storedName(face)}, storedName(face));
                rig.clock.set(moment);
                rig.defaults.setBool("clockSeconds", seconds);
                if (look)
                    rig.defaults.setString(SettingKey::style(face), storedName(*look));
                rig.host.resize(screen);
                FaceView *view = rig.host.page(face);
                ASSERT_NE(view, nullptr);
                // Faces that are not built are passed over, and so are looks the page did not take
                // from the setting. The count at the end keeps these skips from emptying the test.
                if (!FaceView::isBuilt(view->kind()) || (look && view->look() != look))
                    continue;
                Environment env;
                env.isCurrentFace = true;
                rig.host.setEnvironment(env);
                const QColor background = env.theme.background.toColor();
                // Scales outermost: every stored setting is a write to disk.
                for (qreal scale : scales) {
                    rig.defaults.setDouble(SettingKey::typeScale, scale);
                    for (const QPointF &shift : shifts) {
                        rig.host.setDrift(shift);
                        // Time for the glide to reach the shift. Measured sooner, the ink would
                        // stand somewhere on the way and the reach would go untested.
                        rig.advance(std::chrono::seconds(3));
                        SCOPED_TRACE(QStringLiteral("%1 %2 seconds %3 shift %4,%5 scale %6")
                                         .arg(storedName(face),
                                              look ? storedName(*look) : QStringLiteral("-"))
                                         .arg(seconds)
                                         .arg(shift.x())
                                         .arg(shift.y())
                                         .arg(scale)
                                         .toStdString());
                        QImage image(screen, QImage::Format_ARGB32_Premultiplied);
                        QPainter painter(&image);
                        rig.host.paint(painter, QRectF(QPointF(), screen));
                        painter.end();
                        const QRect ink = inkBounds(image, background);
                        // An empty picture would fit inside any bounds, so it is ruled out before
                        // the position of the ink is checked.
                        ASSERT_FALSE(ink.isEmpty()) << "nothing drawn";
                        // Ink on the screen's last pixel was cut there.
                        EXPECT_TRUE(QRect(QPoint(), screen).adjusted(1, 1, -1, -1).contains(ink))
                            << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "×"
                            << ink.height();
                        ++checked;
                    }
                }
            }
        }
    }
    // Four combinations of face and look, with and without seconds, at two shifts and three scales
    // make 48 pictures.
    EXPECT_GE(checked, 4 * 2 * 2 * 3) << "the clock faces and the buddy at the least";
}

TEST(FaceContainerView, framesComeNoFasterThanEveryAnimatedItemAsks)
{
    using std::chrono::milliseconds;
    struct Case
    {
        const char *name;
        QString face;
        bool sweep;
        std::optional<milliseconds> backdrop;
        milliseconds expected; // before the screen's own limit
    };
    // At 15 frames a second one frame lasts 1000 / 15 = 66.7 ms, held here as 67. With the second
    // hand sweeping over it the shorter wait counts, or the hand would move in steps of the
    // backdrop's pace.
    const Case cases[] = {
        {"a sweeping second hand", "analogClock", true, std::nullopt, ClockTimeline::FrameInterval},
        {"an ambient backdrop at 15 a second",
         "digitalClock",
         false,
         milliseconds(67),
         milliseconds(67)},
        {"both: the faster of the two",
         "analogClock",
         true,
         milliseconds(67),
         ClockTimeline::FrameInterval},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRig rig({c.face}, c.face);
        // The sweep is set before the widget shows, because the first schedule is already the one
        // that is read.
        rig.defaults.setBool(SettingKey::analogSweep, c.sweep);
        Environment env;
        env.isCurrentFace = true;
        rig.host.setEnvironment(env);
        if (c.backdrop)
            rig.host.setBackdrop(std::make_unique<PacedBackdrop>(*c.backdrop));
        rig.host.show();
        QCoreApplication::processEvents();
        const auto *timer = rig.host.findChild<RedrawTimer *>();
        ASSERT_NE(timer, nullptr);
        ASSERT_EQ(timer->scheduled(), Redraw::NextFrame);
        const milliseconds screen(RedrawTimer::frameIntervalMs(rig.host.screen()));
        // The screen sets a floor: on one whose frames last longer than an item asks for, the
        // timer keeps to the screen's interval.
        EXPECT_EQ(timer->frameInterval(), std::max(screen, c.expected));
        rig.host.hide();
    }
}

namespace {

// A still backdrop that counts how often it is painted.
struct CountingBackdrop final : PainterItem
{
    // Mutable because painting is const, and the count is the one thing a paint changes here.
    mutable int paints = 0;
    void paint(QPainter &painter, const QRectF &bounds, const Environment &) const override
    {
        ++paints;
        painter.fillRect(bounds, QColor(40, 70, 120));
    }
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }
};

} // namespace

TEST(FaceContainerView, owlFramesCopyWhatLiesUnderTheOwlInsteadOfPaintingItAgain)
{
    HostRig rig({"digitalClock"}, "digitalClock");
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    auto backdrop = std::make_unique<CountingBackdrop>();
    // Taken before ownership moves to the host. The pointer stays usable as long as the host keeps
    // this backdrop, which it does until the end of the test.
    const CountingBackdrop *counter = backdrop.get();
    rig.host.setBackdrop(std::move(backdrop));
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 7, 100), QTimeZone::utc());
    RedrawTimer *timer = rig.showOwlAt(start);
    ASSERT_NE(timer, nullptr);
    ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";

    const QRect owl = MascotCorner::owlRect(QRectF(rig.host.rect()), rig.host.corner()->place())
                          .toAlignedRect();
    const auto frame = [&](int ms) {
        rig.clock.set(start.addMSecs(ms));
        QImage image(owl.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        // Rendering the owl's square alone stands in for an owl frame. The region's top left lands
        // at the image's origin, so the image needs just the size of the square.
        rig.host.render(&image, QPoint(), QRegion(owl), QWidget::DrawChildren);
        return image;
    };
    // The first owl frame may still have to paint what lies underneath in order to copy it. The
    // count is read after it, so the later frame is measured with the copy in place.
    frame(0);
    const int painted = counter->paints;
    const QImage later = frame(400);
    EXPECT_EQ(counter->paints, painted) << "a frame of the owl alone paints nothing under it";

    QImage whole(rig.host.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&whole);
    rig.host.paint(painter, QRectF(rig.host.rect()));
    painter.end();
    EXPECT_EQ(differingPixels(later, whole.copy(owl)), 0) << "and looks as a whole repaint does";

    // Anything else that changes drops the copy.
    env.theme = Theme::light();
    rig.host.setEnvironment(env);
    QCoreApplication::processEvents();
    frame(500);
    // The whole repaint for the comparison has painted the backdrop once more already, hence the
    // 1. The new theme has to cause at least one further paint, which a copy kept from the dark
    // palette would not.
    EXPECT_GT(counter->paints, painted + 1);
    rig.host.hide();
}

TEST(FaceContainerView, aFrameOfTheOwlAloneIsPutOnTheWindowAsAWholeRepaintDrawsIt)
{
    HostRig rig({"digitalClock"}, "digitalClock");
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    QList<Put> puts;
    bool takes = true;
    // The callback stands in for putting a frame on the window and says whether it took it. The
    // frame is copied deeply, so later drawing into the same image cannot change what was
    // recorded.
    rig.host.setFramePut([&](QWindow &, const QImage &frame, const QPoint &at) {
        if (takes)
            puts.append({frame.copy(), at});
        return takes;
    });
    // The times are chosen around a minute: frames up to 800 ms stay within 10:15:59, 950 ms is
    // 10:16:00.05 and crosses into the next minute, and 1400 ms lies past it with only the owl
    // moving again.
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 59, 100), QTimeZone::utc());
    RedrawTimer *timer = rig.showOwlAt(start);
    ASSERT_NE(timer, nullptr);
    ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";
    // A frame at `ms` after the start, with what the widget was asked to paint.
    const auto frame = [&](int ms) {
        rig.clock.set(start.addMSecs(ms));
        return paintedByFrame(rig.host, *timer);
    };
    const auto whole = [&] {
        QImage image(rig.host.size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        rig.host.paint(painter, QRectF(rig.host.rect()));
        return image;
    };

    EXPECT_TRUE(frame(400).isEmpty()) << "the backing store is left alone";
    ASSERT_EQ(puts.size(), 1);
    // The first put covers the full square and sets the bounds for the rest of the test. Later
    // ones may be smaller, and each has to lie inside it.
    const QRect owl(puts[0].at, puts[0].frame.size());
    EXPECT_TRUE(owl.intersects(
        MascotCorner::owlRect(QRectF(rig.host.rect()), rig.host.corner()->place()).toAlignedRect()));
    // The window's square as the puts leave it.
    QImage shown(owl.size(), QImage::Format_ARGB32_Premultiplied);
    // Draws the puts from the given index onwards, in the order they came. The square keeps what
    // earlier puts left, as the window does, so a change that was not sent stays visible as old
    // pixels.
    const auto lay = [&](qsizetype from) {
        QPainter painter(&shown);
        for (qsizetype i = from; i < puts.size(); ++i) {
            EXPECT_TRUE(owl.contains(QRect(puts[i].at, puts[i].frame.size())));
            painter.drawImage(puts[i].at - owl.topLeft(), puts[i].frame);
        }
    };
    lay(0);
    EXPECT_EQ(differingPixels(shown, whole().copy(owl)), 0);
    // Later frames send only what changed, and the square still looks as a
    // whole repaint draws it.
    for (int ms = 500; ms <= 800; ms += 100) {
        const qsizetype before = puts.size();
        EXPECT_TRUE(frame(ms).isEmpty());
        lay(before);
        EXPECT_EQ(differingPixels(shown, whole().copy(owl)), 0) << ms << " ms";
    }
    const qsizetype putBefore = puts.size();

    // The turn of the minute is painted with the owl, as before.
    EXPECT_TRUE(frame(950).contains(owl));
    ASSERT_EQ(puts.size(), putBefore);

    // A window that cannot take the put gets the frame painted.
    takes = false;
    // Refusing the put must not lose the frame. The widget is asked to paint exactly the owl's
    // square instead.
    EXPECT_EQ(frame(1400), QRegion(owl));
    rig.host.hide();
}

TEST(FaceContainerView, aTurnClearOfTheOwlLeavesItsFrameToThePutAndPaintsOnlyTheHands)
{
    struct Case
    {
        const char *name;
        qint64 lastFrameMs; // the owl's frame before the turn, after 10:15:07
        bool owlChanged;    // by the turn at 10:15:08.020
    };
    // Both turns are seen at 1020 ms, so the owl's last frame is 720 ms old in the first case and
    // 35 ms in the second. After 35 ms the owl still looks the same and nothing needs to go on the
    // window.
    const Case cases[] = {
        {"the owl moved since its last frame", 300, true},
        {"the owl looks as in its frame a moment ago", 985, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRig rig({"analogClock"}, "analogClock");
        Environment env;
        env.isCurrentFace = true;
        rig.host.setEnvironment(env);
        QList<Put> puts;
        rig.host.setFramePut([&](QWindow &, const QImage &frame, const QPoint &at) {
            puts.append({frame.copy(), at});
            return true;
        });
        // The second hand points up and right, away from the owl's corner.
        const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 7, 0), QTimeZone::utc());
        // The display is first shown 34 ms before the owl's last frame, at 266 or 951 ms, so that
        // frame comes as one of its own after the first paint. Both moments lie within the same
        // second.
        RedrawTimer *timer = rig.showOwlAt(start.addMSecs(c.lastFrameMs - 34));
        ASSERT_NE(timer, nullptr);
        ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";
        rig.clock.set(start.addMSecs(c.lastFrameMs));
        paintedByFrame(rig.host, *timer);
        QImage screen(HostSize, QImage::Format_ARGB32_Premultiplied);
        screen.fill(Qt::black);
        rig.host.render(&screen, QPoint(), QRegion(), QWidget::DrawChildren);

        // The frame that comes with the turn of the second.
        rig.clock.set(start.addMSecs(1020));
        // Puts made up to here belong to earlier frames. Just those after this index count as part
        // of the turn.
        const qsizetype putBefore = puts.size();
        const QRegion painted = paintedByFrame(rig.host, *timer);
        ASSERT_FALSE(painted.isEmpty()) << "the hands turn";
        const QRect owl = MascotCorner::owlRect(QRectF(rig.host.rect()), rig.host.corner()->place())
                              .toAlignedRect();
        EXPECT_FALSE(painted.intersects(owl)) << "the owl's frame is not painted with the hands";
        // The middle 584 of the 984 points across. The painted rectangles have to stay within it,
        // so they cannot stretch towards the owl's corner to take it in.
        const QRect dial = QRect(QPoint(), HostSize).adjusted(200, 0, -200, 0);
        EXPECT_TRUE(dial.contains(painted.boundingRect()))
            << "nothing between the dial and the owl";
        EXPECT_EQ(puts.size() > putBefore, c.owlChanged) << "the owl's frame went on the window";

        // The window as the paint and the puts leave it is what a whole repaint draws.
        rig.host.render(&screen, painted.boundingRect().topLeft(), painted, QWidget::DrawChildren);
        {
            QPainter painter(&screen);
            for (qsizetype i = putBefore; i < puts.size(); ++i)
                painter.drawImage(puts[i].at, puts[i].frame);
        }
        QImage whole(HostSize, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        rig.host.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        EXPECT_EQ(differingPixels(screen, whole), 0);
        rig.host.hide();
    }
}

TEST(FaceContainerView, anOwlMovedToTheOtherCornerLeavesNothingBehind)
{
    HostRig rig({"digitalClock"}, "digitalClock");
    Environment env;
    env.isCurrentFace = true;
    rig.host.setEnvironment(env);
    const QDateTime start(QDate(2024, 3, 1), QTime(10, 15, 7, 100), QTimeZone::utc());
    RedrawTimer *timer = rig.showOwlAt(start);
    ASSERT_NE(timer, nullptr);
    ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";
    QImage before(HostSize, QImage::Format_ARGB32_Premultiplied);
    before.fill(Qt::black);
    rig.host.render(&before, QPoint(), QRegion(), QWidget::DrawChildren);

    // The setting alone moves the owl. The next frame has to clear the corner it left as well as
    // draw the one it now sits in.
    rig.defaults.setString(SettingKey::mascot, QStringLiteral("bottomLeading"));
    rig.clock.set(start.addMSecs(40));
    const QRegion painted = paintedByFrame(rig.host, *timer);
    ASSERT_FALSE(painted.isEmpty());
    // A whole repaint would also leave no trace behind, so the region must be smaller than the
    // widget for the comparison below to mean something.
    EXPECT_NE(painted, QRegion(rig.host.rect())) << "a frame of the owl alone";

    // Starting from the picture with the owl in its old corner, a region that covered just the new
    // corner would leave two owls here.
    QImage partial = before;
    rig.host.render(&partial, painted.boundingRect().topLeft(), painted, QWidget::DrawChildren);
    QImage whole(HostSize, QImage::Format_ARGB32_Premultiplied);
    whole.fill(Qt::black);
    rig.host.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(differingPixels(partial, whole), 0) << "no owl is left in the old corner";
    rig.host.hide();
}

TEST(FaceContainerView, lessMotionReachesEveryPageTheOwlAndPagesBuiltLater)
{
    HostRig rig({"away", "digitalClock", "analogClock", "weather", "calendar"}, "away");
    rig.addOwl();
    const QList<Face> before = rig.host.builtPages();
    ASSERT_FALSE(before.isEmpty());
    // The setting is made once on the host. The pages that exist take it now, and the host has to
    // remember it for pages it builds afterwards.
    rig.host.setReduceMotion(true);
    for (Face face : before) {
        SCOPED_TRACE(storedName(face).toStdString());
        EXPECT_TRUE(rig.host.page(face)->reduceMotion());
    }
    // The calendar is the last of five faces and the first is on screen, so its page was not among
    // those built when the setting was made.
    rig.faces->show(Face::Calendar);
    ASSERT_TRUE(rig.host.page(Face::Calendar));
    EXPECT_TRUE(rig.host.page(Face::Calendar)->reduceMotion()) << "a page built afterwards";
    rig.host.setReduceMotion(false);
    EXPECT_FALSE(rig.host.page(Face::Calendar)->reduceMotion());
}

namespace {

// A song playing since long ago, with a two-colour cover.
class PlayingSource final : public NowPlayingSource
{
public:
    void start(std::function<void(const NowPlayingState &)> report) override
    {
        QImage art(64, 64, QImage::Format_RGB32);
        art.fill(QColor(40, 90, 200));
        // The temporary painter ends with this statement, so the image is no longer being painted
        // on when it is saved. The left half is orange and the right half blue, so a turn of the
        // cover changes its pixels.
        QPainter(&art).fillRect(0, 0, 32, 64, QColor(220, 120, 40));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        art.save(&buffer, "PNG");
        // The report is made at once, within start, so the model has its song as soon as it asks
        // for one.
        report(NowPlayingState::playing(NowPlayingInfo{
            "A Song", "An Artist", "", true, "rhythmbox", bytes, 240.0, 10.0, 1'700'000'000.0, true}));
    }
    void stop() override {}
    void send(NowPlayingCommand) override {}
};

// A display of 1000 × 600 whose Now Playing face and boards show the song
// `source` plays, made once the rig is set up.
struct PlayingHost
{
    explicit PlayingHost(DisplayRig &rig)
    {
        // Made in the body, when the source and the model exist. The lambda holds this object's
        // address, so a PlayingHost must not be moved or copied once built. The view is declared
        // last and thus destroyed before the model its pages read.
        display = std::make_unique<FaceContainerView>(
            *rig.faces,
            [&rig, this](Face face) {
                FacePageContext context{rig.jobs, rig.defaults, rig.clock};
                context.nowPlaying = &model;
                return makeFace(face, context);
            },
            &rig.foley,
            rig.clock,
            rig.motion);
        display->resize(HostSize);
    }

    PlayingSource source;
    NowPlayingModel model{source};
    std::unique_ptr<FaceContainerView> display;
};

// Shows `host` as the current face, its song playing for a while: the
// moment it shows.
QDateTime showPlaying(DisplayRig &rig, FaceContainerView &host, const Theme &theme = Theme::dark())
{
    Environment env;
    env.isCurrentFace = true;
    env.theme = theme;
    host.setEnvironment(env);
    // Motions left from setting up end before the widget shows, so later frames differ through the
    // clock alone.
    rig.advance(3s);
    // This is 20 seconds after the time the source stamps on its song, which stood at 10 seconds
    // then, so about 30 of its 240 seconds have played.
    const QDateTime start = QDateTime::fromSecsSinceEpoch(1'700'000'020, QTimeZone::utc());
    rig.clock.set(start);
    host.show();
    QCoreApplication::processEvents();
    return start;
}

// `host` painted whole at `moment`.
QImage paintedAt(DisplayRig &rig, FaceContainerView &host, const QDateTime &moment)
{
    rig.clock.set(moment);
    QImage image(HostSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Painted whole at `shown`, then a frame at `next` over it: the frame's
// region and the picture it leaves.
struct Frame
{
    std::optional<QRegion> region;
    QImage picture;
};

Frame frameAfter(DisplayRig &rig,
                 FaceContainerView &host,
                 const QDateTime &shown,
                 const QDateTime &next)
{
    // The clock is moved on only after the first picture is taken. When no region comes back the
    // picture stays as it was at the first moment, and callers have to check the region before
    // they compare.
    Frame frame{std::nullopt, paintedAt(rig, host, shown)};
    rig.clock.set(next);
    frame.region = host.frameRegion(shown, next);
    if (frame.region) {
        host.render(&frame.picture,
                    frame.region->boundingRect().topLeft(),
                    *frame.region,
                    QWidget::DrawChildren);
    }
    return frame;
}

} // namespace

TEST(FaceContainerView, aTurningDiscsFramesRepaintOnlyItsRingAndMatchAWholeRepaint)
{
    // At night the disc's backdrop lies faintly over the palette's fill, and
    // the frames lay back both as the whole paint left them.
    for (const Theme &theme : {Theme::dark(), Theme::night()}) {
        SCOPED_TRACE(theme.isNight ? "at night" : "by day");
        DisplayRig rig({"nowPlaying"}, "nowPlaying");
        rig.defaults.setString(SettingKey::style(Face::NowPlaying), "disc");
        PlayingHost playing(rig);
        FaceContainerView &host = *playing.display;
        const QDateTime start = showPlaying(rig, host, theme);
        ASSERT_EQ(host.findChild<RedrawTimer *>()->scheduled(), Redraw::NextFrame)
            << "the disc turns";

        // Past the cover's blend, inside one backdrop frame of a turning
        // disc, frame after frame, then in the next backdrop frame.
        const qint64 backdropFrame = 1000
                                     / (theme.isNight ? ArtBackdrop::NightTurningFramesPerSecond
                                                      : ArtBackdrop::TurningFramesPerSecond);
        // The first picture lies just after a backdrop frame begins, which leaves room for the
        // steps below: 140 + 40 + 80 = 260 ms in all. The later moment is exactly one backdrop
        // frame on.
        const QDateTime shown = start.addMSecs(3'005), later = shown.addMSecs(backdropFrame);
        QImage picture = paintedAt(rig, host, shown);
        QDateTime at = shown;
        // The frames go over one and the same picture with no whole repaint between them. An error
        // in one of them stays and is still there at the comparison after the last.
        for (const qint64 ms : {140, 40, 80}) {
            SCOPED_TRACE(ms);
            const QDateTime next = at.addMSecs(ms);
            rig.clock.set(next);
            const std::optional<QRegion> region = host.frameRegion(at, next);
            ASSERT_TRUE(region.has_value());
            qint64 area = 0;
            for (const QRect &part : *region)
                area += qint64(part.width()) * part.height();
            // A third of 984 × 584 is 191,552 points, which the ring has to stay below.
            EXPECT_LT(area, HostSize.width() * HostSize.height() / 3);
            host.render(&picture, region->boundingRect().topLeft(), *region, QWidget::DrawChildren);
            at = next;
        }
        const QImage whole = paintedAt(rig, host, at);
        EXPECT_EQ(differingPixels(picture, whole), 0) << "the repainted ring holds every change";

        rig.clock.set(later);
        // Both pictures would be right if the backdrop were repainted each time. Having no region
        // exactly when its step falls due shows that the frames before it left it alone.
        EXPECT_FALSE(host.frameRegion(at, later)) << "the backdrop's next frame repaints the whole";
        host.hide();
    }
}

TEST(FaceContainerView, aStillCoversFramesRepaintOnlyWhatItsBackdropStepChanges)
{
    DisplayRig rig({"nowPlaying"}, "nowPlaying");
    rig.defaults.setString(SettingKey::style(Face::NowPlaying), "cover");
    PlayingHost playing(rig);
    FaceContainerView &host = *playing.display;
    const QDateTime start = showPlaying(rig, host);
    ASSERT_EQ(host.findChild<RedrawTimer *>()->scheduled(), Redraw::NextFrame) << "the mesh drifts";

    // The middle of the cover, wherever the drift moves the picture.
    const QPoint cover = NowPlayingFace::layout(QRectF(QPointF(), QSizeF(HostSize)),
                                                1.0,
                                                NowPlayingInfo{"A Song", "An Artist"})
                             .art.center()
                             .toPoint();
    // Past the cover's blend, step after step of the backdrop.
    const qint64 step = 1000 / ArtBackdrop::StillFramesPerSecond;
    qint64 area = 0;
    constexpr int Steps = 10;
    for (int i = 0; i < Steps; ++i) {
        SCOPED_TRACE(i);
        const QDateTime shown = start.addMSecs(3'005 + i * step), next = shown.addMSecs(step);
        // Each step starts from a whole repaint of its own, unlike the turning disc's frames, so a
        // failure points at the one step named in the trace.
        const Frame frame = frameAfter(rig, host, shown, next);
        ASSERT_TRUE(frame.region.has_value()) << "the whole is repainted";
        EXPECT_FALSE(frame.region->intersects(QRect(cover, QSize(1, 1)).adjusted(-50, -50, 50, 50)))
            << "the still cover is repainted";
        for (const QRect &part : *frame.region)
            area += qint64(part.width()) * part.height();
        EXPECT_EQ(differingPixels(frame.picture, paintedAt(rig, host, next)), 0)
            << "the repainted parts hold every change";
    }
    // Stark artwork changes nearly everywhere the cover leaves free.
    EXPECT_LT(area, Steps * HostSize.width() * HostSize.height() * 4 / 5);
    host.hide();
}

TEST(FaceContainerView, aTurningDiscsFramesLeaveTheOwlAloneUntilItsPictureChanges)
{
    enum class Next { Soon, OwlsFrame, NewMood, OtherCorner };
    struct Case
    {
        const char *name;
        Next next;
        bool corner; // the frame repaints the owl's corner
    };
    const Case cases[] = {
        {"between the owl's frames", Next::Soon, false},
        {"the owl's own next frame", Next::OwlsFrame, true},
        {"a job starts a new mood", Next::NewMood, true},
        {"the owl is moved to the other corner", Next::OtherCorner, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig({"nowPlaying"}, "nowPlaying");
        rig.defaults.setString(SettingKey::style(Face::NowPlaying), "disc");
        PlayingHost playing(rig);
        FaceContainerView &host = *playing.display;
        host.setCorner(owlWithoutBuddy(rig.jobs, rig.defaults));
        const QDateTime start = showPlaying(rig, host);
        Environment env;
        env.isCurrentFace = true;
        const auto paintWhole = [&] {
            QImage image(HostSize, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };

        // Inside one backdrop frame of the turning disc, which ends here.
        const QDateTime backdropFrame = start.addMSecs(
            3'000 + 1000 / ArtBackdrop::TurningFramesPerSecond);
        QDateTime shown = start.addMSecs(3'005);
        rig.clock.set(shown);
        paintWhole();
        const MascotCorner &owl = *host.corner();
        // Asks the owl when its picture next changes, for the bounds and pixel ratio it is drawn
        // with. A different ratio could make another change visible and give another moment.
        const auto owlsNext = [&](const QDateTime &at) {
            return owl.nextChange(QRectF(host.rect()), host.devicePixelRatioF(), env.at(at));
        };
        QDateTime at = shown.addMSecs(20);
        if (c.next == Next::OwlsFrame) {
            // The owl's hold varies with its pose: a moment whose next frame
            // comes before the backdrop's.
            while (owlsNext(shown) >= backdropFrame.addMSecs(-40) && shown < backdropFrame)
                shown = shown.addMSecs(10);
            ASSERT_LT(owlsNext(shown), backdropFrame.addMSecs(-40));
            at = owlsNext(shown);
        }
        rig.clock.set(shown);
        const QImage before = paintWhole();
        if (c.next == Next::NewMood) {
            // A running job is what gives the owl a new mood. It arrives between the two moments,
            // so the picture changes although the owl's own next frame is not due yet.
            Job job;
            job.id = job.title = QStringLiteral("build");
            job.state = JobState::Running;
            rig.jobs.update(job);
        }
        if (c.next == Next::OtherCorner)
            rig.defaults.setString(SettingKey::mascot, QStringLiteral("bottomLeading"));

        rig.clock.set(at);
        const std::optional<QRegion> region = host.frameRegion(shown, at);
        // Faces keep their text clear of the owl's corner: a moved owl
        // lays the face out anew, whole.
        if (c.next == Next::OtherCorner && !region)
            continue;
        ASSERT_TRUE(region.has_value());
        // The place is read after the change, so for a moved owl this is the new corner. That the
        // old one was cleared is left to the comparison of pixels.
        const QRect corner = MascotCorner::owlRect(QRectF(host.rect()), owl.place()).toAlignedRect();
        EXPECT_EQ(region->intersects(corner), c.corner);
        QImage partial = before;
        host.render(&partial, region->boundingRect().topLeft(), *region, QWidget::DrawChildren);
        const QImage whole = paintWhole();
        EXPECT_EQ(differingPixels(partial, whole), 0) << "the frame holds every change";
        if (c.next == Next::OwlsFrame) {
            // Without a visible change in the corner, this case would pass even if the owl were
            // not repainted at all.
            EXPECT_GT(differingPixels(before.copy(corner), whole.copy(corner)), 0)
                << "the owl moved";
        }
        host.hide();
    }
}

TEST(FaceContainerView, aBoardsModelChangeRepaintsOnlyItsCardsAndMatchesAWholeRepaint)
{
    // An album-tinted card where the owl sits, and a card of its own tint.
    WidgetBoard board = BoardDocument::standard().board(Face::Board1);
    board.glass = WidgetGlass::Tinted;
    board.tint = WidgetTint::Album;
    // Both cards show the same kind of widget and neither is a player. The first has no tint of
    // its own and takes the board's album tint, so it depends on the song through its colour
    // alone; the second keeps its own tint whatever plays.
    const WidgetInstance album{QUuid::createUuid(), WidgetKind::Status, {8, 4, 4, 4}, {}, {}, {}};
    const WidgetInstance ocean{QUuid::createUuid(),
                               WidgetKind::Status,
                               {0, 0, 4, 4},
                               {},
                               {},
                               WidgetTint::Ocean};
    board.widgets = {album, ocean};
    BoardDocument document = BoardDocument::standard();
    document.set(board);
    const std::optional<QString> stored = document.json();
    ASSERT_TRUE(stored);

    struct Case
    {
        const char *name;
        std::function<void(NowPlayingModel &, Defaults &)> change;
        bool partial;
    };
    const Case cases[] = {
        {"playback stops: the album card alone",
         [](NowPlayingModel &music, Defaults &) { music.setState(NowPlayingState::nothing()); },
         true},
        {"a setting every card may read: the whole",
         [](NowPlayingModel &, Defaults &defaults) {
             // The text is read by status cards, but a changed setting does not say which cards
             // depend on it, so the whole widget is repainted.
             defaults.setString(QString::fromLatin1(SettingKey::statusText), QStringLiteral("Out"));
         },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig rig({"deck1"}, "deck1");
        rig.defaults.setString(QString::fromLatin1(SettingKey::widgetBoards), *stored);
        PlayingHost playing(rig);
        FaceContainerView &host = *playing.display;
        NowPlayingModel &music = playing.model;
        host.setCorner(owlWithoutBuddy(rig.jobs, rig.defaults));
        Environment env;
        env.theme = Theme::dark();
        env.isCurrentFace = true;
        host.setEnvironment(env);
        rig.advance(3s);
        rig.clock.set(QDateTime(QDate(2024, 3, 1), QTime(10, 15, 7), QTimeZone::utc()));
        host.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(music.state().isPlaying()) << "the album-tinted board follows what plays";
        // A frame of the owl alone keeps a copy of what lies under it.
        auto *timer = host.findChild<RedrawTimer *>();
        ASSERT_EQ(timer->scheduled(), Redraw::NextFrame) << "the owl moves";
        rig.clock.set(rig.clock.now().addMSecs(40));
        // This frame comes before the change, so the copy under the owl holds the album card in
        // its old tint. If the change did not drop it, later owl frames would bring the old colour
        // back.
        emit timer->frameDue();
        QCoreApplication::processEvents();

        QImage before(HostSize, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::black);
        host.render(&before, QPoint(), QRegion(), QWidget::DrawChildren);
        // Installed after the owl's frame and the first picture, so the regions collected are
        // those the change causes.
        PaintSpy spy;
        host.installEventFilter(&spy);
        c.change(music, rig.defaults);
        QCoreApplication::processEvents();
        QRegion painted;
        for (const QRegion &region : spy.regions)
            painted += region;
        host.removeEventFilter(&spy);
        ASSERT_FALSE(painted.isEmpty());
        if (!c.partial) {
            // The other case has to repaint all of the widget, and there is nothing partial to
            // compare, so it ends here.
            EXPECT_EQ(painted, QRegion(host.rect()));
            host.hide();
            continue;
        }

        // Cards in the widget's coordinates: the page reaches past every edge.
        const QPointF page(-FaceContainerView::Overscan, -FaceContainerView::Overscan);
        const QSizeF pageSize(HostSize.width() + 16, HostSize.height() + 16);
        // The grid is worked out on the full page of 1000 × 600 and then moved by the overscan,
        // since the page's corner lies at (-8, -8) in the widget. Without the move both frames
        // would be 8 points too far right and down.
        const QRectF albumFrame = WidgetGrid::frame(album.rect, pageSize, true).translated(page);
        const QRectF oceanFrame = WidgetGrid::frame(ocean.rect, pageSize, true).translated(page);
        EXPECT_TRUE(painted.contains(albumFrame.center().toPoint()));
        EXPECT_FALSE(painted.intersects(oceanFrame.toAlignedRect()));
        qint64 area = 0;
        for (const QRect &part : painted)
            area += qint64(part.width()) * part.height();
        EXPECT_LT(area, HostSize.width() * HostSize.height() / 3);

        QImage partial = before;
        host.render(&partial, painted.boundingRect().topLeft(), painted, QWidget::DrawChildren);
        QImage whole(HostSize, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::black);
        host.render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        // Comparing the picture before with the one after makes sure the change can be seen.
        // Otherwise an untouched picture would pass the next check as well.
        EXPECT_GT(differingPixels(before, whole), 0) << "the card lost its tint";
        EXPECT_EQ(differingPixels(partial, whole), 0) << "the repainted cards hold every change";
        host.hide();
    }
}

TEST(FaceContainerView, nothingIsPaintedUnderAFaceThatFillsTheWindowButAPulledRowShowsItAll)
{
    DisplayRig rig({"nowPlaying", "digitalClock"}, "nowPlaying");
    rig.defaults.setString(SettingKey::style(Face::NowPlaying), "disc");
    PlayingHost playing(rig);
    FaceContainerView &host = *playing.display;
    Environment env;
    env.theme = Theme::light();
    env.isCurrentFace = true;
    host.setEnvironment(env);
    auto backdrop = std::make_unique<CountingBackdrop>();
    const CountingBackdrop *counter = backdrop.get();
    host.setBackdrop(std::move(backdrop));
    rig.clock.set(QDateTime::fromSecsSinceEpoch(1'700'000'025, QTimeZone::utc()));
    rig.advance(3s);
    // A first paint lets the face learn what it shows.
    QImage image(HostSize, QImage::Format_ARGB32_Premultiplied);
    // This render does not count: the counter and the image are reset below. The page is asked
    // whether it is opaque only after it has drawn once, as its answer depends on what it shows.
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const FaceView *page = host.page(Face::NowPlaying);
    ASSERT_NE(page, nullptr);
    if (!page->isOpaque(host.pageEnvironment(Face::NowPlaying)))
        GTEST_SKIP() << "the Now Playing face does not say it is opaque";

    // Magenta anywhere afterwards is a pixel nothing painted.
    const auto magenta = [](const QImage &picture) {
        int count = 0;
        // Every pixel is compared with the exact colour the image is filled with beforehand. A
        // pixel painted only in part mixes with it and is not counted.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                count += picture.pixel(x, y) == qRgb(255, 0, 255);
        return count;
    };
    // Both are reset before the render: the counter shows whether the backdrop was painted, the
    // magenta whether leaving it out opened a gap.
    counter->paints = 0;
    image.fill(QColor(255, 0, 255));
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(counter->paints, 0) << "nothing under the face is painted";
    EXPECT_EQ(magenta(image), 0) << "and the face alone fills every pixel";

    // Pulled aside, the backdrop shows beside the page.
    sendMouse(host, QEvent::MouseButtonPress, QPointF(500, 300));
    rig.advance(16ms);
    // The pointer goes 80 points to the left and is not released, so the row stays pulled towards
    // the digital clock. The page no longer covers the widget alone, and the backdrop has to be
    // painted again.
    sendMouse(host, QEvent::MouseMove, QPointF(420, 300));
    image.fill(QColor(255, 0, 255));
    host.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_GT(counter->paints, 0);
    EXPECT_EQ(magenta(image), 0);
}
