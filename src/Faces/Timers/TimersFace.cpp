/*
 * Lays out, draws and hit-tests a timer whose run lives in a shared store. layout() turns the run,
 * a moment and the bounds into a clock band, a line band and buttons; paint() draws that result,
 * tap() tests a point against it and accessibleParts() describes its buttons. flashLevel() and
 * controlsLevel() derive the two fades from the moment passed in and remember the last level in
 * mutable members. Asked twice about one moment they give the same answer, which paint(),
 * isMoving() and frameDirtyRegion() depend on. paint() also records what it drew, and
 * frameDirtyRegion() compares the next texts with that record.
 */
#include "Faces/Timers/TimersFace.h"

#include "Core/Timers/TimerStore.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    font.setWeight(weight);
    // The floor of 1 covers tiny or empty bounds, since Qt rejects a pixel size of zero or less.
    font.setPixelSize(qMax(1, qRound(pixels)));
    return font;
}

// Negative when `to` lies before `from`, so the fades bound the shares they build from it.
// QDateTime counts 0 ms when either side is invalid.
static double secondsFrom(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

// Mixes each channel linearly, alpha included: alpha 1 and 0.75 at a share of 0.5 give 0.875. The
// share is not clamped here.
static QColor blend(const QColor &from, const QColor &to, qreal share)
{
    const auto mix = [share](float a, float b) { return float(a + (b - a) * share); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()),
                            mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()),
                            mix(from.alphaF(), to.alphaF()));
}

static qreal buttonHeight(qreal size)
{
    // Type of 20 would give 44, so the floor makes it 56; type of 30 gives 66. layout() and
    // placeRow() must both take the height from here, or the rows and the space reserved for them
    // would disagree.
    return qMax(2.2 * size, 56.0);
}

// A button title's advance at a type size. Every paint lays the rows out,
// and shaping the titles each time cost more than the clock's digits, so
// the few answers are kept.
static qreal titleWidth(const QString &title, qreal unit)
{
    // One table per thread, so no lock is needed. The weight is not in the key because each width
    // here is measured in DemiBold, the weight paint() draws the titles with.
    thread_local QHash<std::pair<qreal, QString>, qreal> widths;
    const std::pair<qreal, QString> key(unit, title);
    if (const auto found = widths.constFind(key); found != widths.constEnd())
        return *found;
    // Sizes change only with the window or the type scale.
    if (widths.size() > 64)
        widths.clear();
    return widths[key] = QFontMetricsF(rounded(unit, QFont::DemiBold)).horizontalAdvance(title);
}

// Lays a row of buttons centred on the width at y.
static void placeRow(QList<TimersFace::Button> &row, qreal centreX, qreal y, qreal unit)
{
    const qreal spacing = 0.8 * unit;
    // Starting one spacing short cancels the one added after the last button. At unit 20 the
    // spacing is 16, and titles 50 and 70 wide make capsules of 86 and 106: the total is 208, so
    // the row runs from 104 left of the centre to 104 right of it.
    qreal total = -spacing;
    for (const TimersFace::Button &button : row)
        total += titleWidth(button.title, unit) + 1.8 * unit + spacing;
    qreal x = centreX - total / 2;
    for (TimersFace::Button &button : row) {
        const qreal width = titleWidth(button.title, unit) + 1.8 * unit;
        button.rect = QRectF(x, y, width, buttonHeight(unit));
        x += width + spacing;
    }
}

// Whether the painter's clip lets the whole of `rect` through, as far as
// the rect lies on its device.
static bool paintsAll(const QPainter &painter, const QRectF &rect)
{
    if (!painter.hasClipping())
        return true;
    const QPaintDevice *device = painter.device();
    // Takes the device's area back into the painter's own coordinates, the ones `rect` and
    // clipRegion() use. A part of the rect beyond the device cannot be drawn, so it is not asked
    // of the clip.
    const QRectF onDevice = painter.deviceTransform().inverted().mapRect(
        QRectF(0, 0, device->width(), device->height()));
    const QRegion needed(rect.intersected(onDevice).toAlignedRect());
    // Subtracting regions handles a clip of several pieces, where a test against its bounding box
    // would miss the gaps.
    return (needed - painter.clipRegion()).isEmpty();
}

// Whether a line of pieces keeps every piece where the other has it: the
// same runs between digits, as many digits, each digit in its own cell.
static bool sameShape(const QList<FixedDigits::Piece> &drawn, const QList<FixedDigits::Piece> &next)
{
    if (drawn.size() != next.size())
        return false;
    for (qsizetype i = 0; i < drawn.size(); ++i) {
        const FixedDigits::Piece &a = drawn.at(i);
        const FixedDigits::Piece &b = next.at(i);
        // Digits may differ in text, since that is what a turn changes; other runs must match
        // exactly. So 12:04 and 12:05 have the same shape, while 9:59 and 10:00 do not.
        if (a.digit != b.digit || (!a.digit && a.text != b.text))
            return false;
    }
    return true;
}

// What a clock digit's paint may reach: its cell out to the band's height,
// and a little past its sides for glyphs wider than their advance.
static QRectF cellOf(const FixedDigits::Piece &piece, const QRectF &band)
{
    // For a piece 100 high this adds 10 on either side. paint() and frameDirtyRegion() share this
    // rectangle: the region asked for must cover the cell that paint() later tests before
    // recording it as redrawn.
    const qreal slack = 0.08 * piece.rect.height() + 2;
    return QRectF(piece.rect.left() - slack,
                  band.top(),
                  piece.rect.width() + 2 * slack,
                  band.height());
}

// Both levels start at the resting value for the given visibility, and with no start time set
// controlsLevel() returns its target at once, so a new face shows no fade.
TimersFace::TimersFace(TimerStore &store, bool controlsVisible)
    : m_store(store)
    , m_controlsVisible(controlsVisible)
    , m_controlsFrom(controlsVisible ? 1 : 0)
    , m_lastControlsLevel(controlsVisible ? 1 : 0)
{
    Fonts::registerAll();
}

void TimersFace::setControlsVisible(bool visible)
{
    // Repeating the current value must not restart a fade that is under way.
    if (visible == m_controlsVisible)
        return;
    // The fade starts from where the last one stood when last drawn, at the
    // next moment drawn.
    m_controlsFrom = m_lastControlsLevel;
    m_controlsVisible = visible;
    // No clock is read here. controlsLevel() takes the first valid moment it is asked about as the
    // start, so time spent undrawn does not eat into the fade.
    m_controlsPending = true;
}

// Const for its callers, yet it moves the fade's state on: it settles a pending start and stores
// the level it returns, from which setControlsVisible() begins a reversal.
qreal TimersFace::controlsLevel(const QDateTime &at) const
{
    const qreal target = m_controlsVisible ? 1 : 0;
    if (m_controlsPending && at.isValid()) {
        m_controlsPending = false;
        m_controlsSince = at;
    }
    if (m_reduceMotion || !m_controlsSince || !at.isValid())
        return m_lastControlsLevel = target;
    // With a fade of 0.3 s, a moment 0.15 s after the start gives a share of 0.5. A fade reversed
    // halfway still takes the full time, over a shorter distance.
    const double share = secondsFrom(*m_controlsSince, at) / ControlsSeconds;
    // Returns the target itself rather than a computed value near it, because isMoving() compares
    // the two for equality to know the fade is over.
    if (share >= 1)
        return m_lastControlsLevel = target;
    return m_lastControlsLevel = m_controlsFrom
                                 + (target - m_controlsFrom)
                                       * Easing::easeInOut(std::max(0.0, share));
}

// When the shout going on at `at` began: a countdown's end, or the start
// of the pomodoro phase.
static QDateTime shoutStart(const TimerRun &run, const TimerRun::Pomodoro &plan, const QDateTime &at)
{
    if (const std::optional<QDateTime> end = run.end())
        return *end;
    const TimerRun::Phase phase = TimerRun::pomodoro(run.elapsed(at), plan);
    // Counts back from the moment by the time already spent in the phase: 3.2 s into it, the start
    // is 3200 ms before `at`.
    return at.addMSecs(-qint64(std::llround(phase.elapsed * 1000)));
}

// Tries three cases in order: a shout going on, a pomodoro shout that has just run out, and a
// shout that ended some other way. The first two follow from the run alone; the last needs the
// remembered level, as the run no longer tells when the shout stopped.
qreal TimersFace::flashLevel(const QDateTime &at) const
{
    const TimerRun &run = m_store.run();
    const TimerRun::Pomodoro &plan = m_store.plan();
    const auto eased = [](double share) { return Easing::easeInOut(std::clamp(share, 0.0, 1.0)); };
    if (run.shouts(at, plan)) {
        // A new shout drops any fade-out left from an earlier one, which would otherwise resume
        // once this shout ends.
        m_stoppedAt.reset();
        m_lastLevel = m_reduceMotion
                          ? 1.0
                          : eased(secondsFrom(shoutStart(run, plan, at), at) / FlashSeconds);
        return m_lastLevel;
    }
    // A pomodoro's ten seconds run out on their own.
    if (run.mode == TimerRun::Mode::Pomodoro && run.isRunning() && run.elapsed(at) >= 10) {
        // Seconds since the phase's shout ran out: at 10.4 s into the phase this is 0.4, half of
        // the 0.8 s fade.
        const double into = TimerRun::pomodoro(run.elapsed(at), plan).elapsed - 10;
        if (!m_reduceMotion && into >= 0 && into < FlashSeconds) {
            // Clearing the remembered level keeps the branch below from starting a second fade-out
            // once this one is done.
            m_lastLevel = 0;
            return 1 - eased(into / FlashSeconds);
        }
    }
    // Anything else that ends a shout (a reset) is seen when it is drawn.
    if (m_lastLevel > 0) {
        // The first call after the shout marks the start of the fade and keeps the level reached,
        // so a shout reset while still coming in fades from there and not from full green. Zeroing
        // m_lastLevel makes this happen once per shout.
        m_stoppedAt = at;
        m_stoppedFrom = m_lastLevel;
        m_lastLevel = 0;
    }
    if (m_reduceMotion || !m_stoppedAt)
        return 0;
    const double share = secondsFrom(*m_stoppedAt, at) / FlashSeconds;
    if (share >= 1) {
        // Forgetting the start ends the fade, and later calls return 0 without computing a share.
        m_stoppedAt.reset();
        return 0;
    }
    return m_stoppedFrom * (1 - eased(share));
}

std::chrono::milliseconds TimersFace::untilNextTick(const TimerRun &run, const QDateTime &at)
{
    if (!run.since || !at.isValid())
        return std::chrono::milliseconds(1000);
    // The run's count in milliseconds: what was banked before plus the stretch since it last
    // started. With 1.5 s banked and a start 2300 ms ago it is 3800, so the next whole second is
    // 200 ms away.
    const qint64 counted = run.since->msecsTo(at) + qint64(std::llround(run.banked * 1000));
    // The second modulo keeps the remainder from going negative when `at` lies before the start:
    // -300 becomes 700. The wait is therefore 1 to 1000 ms and never 0, even exactly on a second.
    const qint64 into = ((counted % 1000) + 1000) % 1000;
    return std::chrono::milliseconds(1000 - into);
}

bool TimersFace::isMoving(const QDateTime &at) const
{
    const qreal flash = flashLevel(at);
    // A shout rests at 1 and silence rests at 0, so the level alone cannot tell whether the flash
    // is still changing.
    const bool flashing = m_store.run().shouts(at, m_store.plan()) ? flash < 1 : flash > 0;
    const qreal controls = controlsLevel(at);
    const bool fading = controls != (m_controlsVisible ? 1 : 0);
    const bool pressed = m_pressed && at.isValid()
                         && secondsFrom(m_pressed->second, at) < PressedSeconds;
    return flashing || fading || pressed;
}

std::optional<QColor> TimersFace::ink(const Environment &env) const
{
    // Follows the shout itself, not the flash level: the ink is given from the shout's first
    // moment and withdrawn while the green is still fading out.
    if (!m_store.run().shouts(env.moment(), m_store.plan()))
        return std::nullopt;
    return flash(env.theme.isNight).ink;
}

TimersFace::Flash TimersFace::flash(bool night)
{
    if (night)
        return {QColor::fromRgbF(0.35f, 0.7f, 0.45f), QColor::fromRgbF(0.04f, 0.24f, 0.1f)};
    return {QColor::fromRgbF(0, 0, 0), QColor::fromRgbF(0.2f, 0.78f, 0.35f)};
}

TimersFace::Layout TimersFace::layout(const TimerRun &run,
                                      const QDateTime &at,
                                      const QRectF &bounds,
                                      qreal typeScale,
                                      bool controlsVisible,
                                      std::optional<qreal> controlsShown)
{
    Layout out;
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    // Sizes hang on the height. At 1600 by 1000 and type scale 1 the unit is 34, a row 74.8 high,
    // the spacing 27.2 and the padding 70.
    const qreal u = 0.034 * h * typeScale;
    out.unit = u;
    const qreal pad = 0.07 * h;
    const qreal rowHeight = buttonHeight(u);
    const qreal spacing = 0.8 * u;
    const qreal cx = bounds.center().x();

    // The rows keep their places while hidden; they only turn transparent.
    const qreal shown = controlsShown.value_or(controlsVisible ? 1 : 0);
    QList<Button> modes;
    const std::pair<TimerRun::Mode, QString> modeTitles[] = {
        {TimerRun::Mode::Timer, QStringLiteral("Timer")},
        {TimerRun::Mode::Stopwatch, QStringLiteral("Stopwatch")},
        {TimerRun::Mode::Pomodoro, QStringLiteral("Pomodoro")},
    };
    for (const auto &[mode, title] : modeTitles) {
        const bool selected = mode == run.mode;
        // Other modes dim to 0.35 once a run has begun, and no mode takes clicks until it is
        // reset.
        modes.append({title,
                      {},
                      selected,
                      shown * (selected || run.isReset() ? 1 : 0.35),
                      controlsVisible && run.isReset(),
                      [mode](TimerStore &store) { store.choose(mode); },
                      true});
    }
    placeRow(modes, cx, bounds.top() + pad, u);

    // Outside a reset countdown the lengths get opacity 0 and take no clicks, but they are still
    // added. That keeps the indices of the action buttons steady, which m_pressed refers to.
    const bool lengthsShown = run.mode == TimerRun::Mode::Timer && run.isReset();
    QList<Button> lengths;
    for (int minutes : TimerRun::presets) {
        lengths.append({QStringLiteral("%1 min").arg(minutes),
                        {},
                        minutes == run.minutes,
                        lengthsShown ? shown : 0,
                        controlsVisible && lengthsShown,
                        [minutes](TimerStore &store) { store.chooseMinutes(minutes); },
                        true});
    }
    const qreal actionsTop = bounds.bottom() - pad - rowHeight;
    placeRow(lengths, cx, actionsTop - spacing - rowHeight, u);

    QList<Button> actions;
    if (!run.isFinished(at)) {
        const bool running = run.isRunning();
        const QString title = running         ? QStringLiteral("Pause")
                              : run.isReset() ? QStringLiteral("Start")
                                              : QStringLiteral("Resume");
        // The action is fixed by the run as it was laid out, so a layout must not be kept across a
        // change of the store; tap() makes a new one for each click.
        actions.append({title, {}, true, shown, controlsVisible, [running](TimerStore &store) {
                            if (running)
                                store.pause();
                            else
                                store.start();
                        }});
    }
    if (!run.isReset())
        actions.append(
            {QStringLiteral("Reset"), {}, false, shown, controlsVisible, [](TimerStore &store) {
                 store.reset();
             }});
    placeRow(actions, cx, actionsTop, u);

    // This order gives the buttons their indices. tap() stores one and paint() looks it up in a
    // later layout, so both depend on it staying the same.
    out.buttons = modes + lengths + actions;

    // The clock and its line sit centred in what the rows leave.
    const qreal top = bounds.top() + pad + rowHeight;
    // The top of the length row, shown or not, so the clock does not jump when the lengths
    // disappear. In the 1600 by 1000 example the space runs from 144.8 to 753.2; a clock of 384
    // and a line of 78 centred in it start at 218.
    const qreal bottom = actionsTop - spacing - rowHeight;
    const qreal clockSize = qMin(0.34 * h, 0.2 * w) * typeScale;
    const qreal lineSize = 0.06 * h * typeScale;
    const qreal clockHeight = clockSize * 1.2;
    const qreal lineHeight = lineSize * 1.3;
    const qreal y = (top + bottom) / 2 - (clockHeight + lineHeight) / 2;
    out.clock = QRectF(bounds.left(), y, w, clockHeight);
    out.line = QRectF(bounds.left(), y + clockHeight, w, lineHeight);
    return out;
}

bool TimersFace::tap(const QPointF &at, const QRectF &bounds, const Environment &env)
{
    const Layout laid = layout(m_store.run(),
                               env.moment(),
                               bounds,
                               env.faceTypeScale,
                               m_controlsVisible || env.controlsVisible);
    for (qsizetype i = 0; i < laid.buttons.size(); ++i) {
        const Button &button = laid.buttons[i];
        QPainterPath capsule;
        capsule.addRoundedRect(button.rect, button.rect.height() / 2, button.rect.height() / 2);
        // Tests the rounded outline, so a click in a corner outside the curve misses.
        if (button.enabled && capsule.contains(at)) {
            // The button belongs to the local layout, so it stays valid while its action changes
            // the store.
            button.act(m_store);
            m_pressed = std::make_pair(i, env.moment());
            return true;
        }
    }
    return false;
}

QString TimersFace::accessibleName(const Environment &env) const
{
    const QDateTime now = env.moment();
    if (!now.isValid())
        return {};
    const TimerRun &run = m_store.run();
    return run.label(now, m_store.plan()) + QStringLiteral(", ") + run.time(now, m_store.plan());
}

std::vector<AccessiblePart> TimersFace::accessibleParts(const QRectF &bounds,
                                                        const Environment &env) const
{
    const QDateTime now = env.moment();
    if (!now.isValid())
        return {};
    // Laid out as showing: what a press would take, whether drawn or not.
    const Layout laid = layout(m_store.run(), now, bounds, env.faceTypeScale, true);
    std::vector<AccessiblePart> parts;
    for (const Button &button : laid.buttons) {
        // The length row keeps its place but is gone outside a reset countdown.
        if (button.opacity <= 0)
            continue;
        AccessiblePart part{button.rect, button.title, {}, AccessibleRole::Button, {}};
        part.hidden = !m_controlsVisible;
        part.enabled = button.enabled;
        if (button.choice)
            part.selected = button.selected;
        parts.push_back(std::move(part));
    }
    return parts;
}

void TimersFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const TimerRun &run = m_store.run();
    const TimerRun::Pomodoro &plan = m_store.plan();
    const QDateTime at = env.moment();
    // coversBackdrop() reports this value, so its answer is as old as the last paint.
    m_shouting = run.shouts(at, plan);
    const qreal level = flashLevel(at);

    QColor ink = env.theme.primary.toColor();
    QColor secondary = env.theme.secondary.toColor();
    painter.save();
    if (level > 0) {
        const Flash colours = flash(env.theme.isNight);
        QColor shoutSecondary = colours.ink;
        shoutSecondary.setAlphaF(0.75f);
        ink = blend(ink, colours.ink, level);
        secondary = blend(secondary, shoutSecondary, level);
        QColor background = colours.background;
        background.setAlphaF(float(level));
        // Past every edge, so a drifting picture never shows a seam.
        painter.fillRect(bounds.adjusted(-64, -64, 64, 64), background);
    }

    const Layout laid
        = layout(run, at, bounds, env.faceTypeScale, m_controlsVisible, controlsLevel(at));

    const QString time = run.time(at, plan);
    const QString label = run.label(at, plan);
    // layout() made the band 1.2 times the type size, and dividing gets the size back. The line
    // below does the same with 1.3.
    const QFont clockFont = rounded(laid.clock.height() / 1.2, QFont::DemiBold);
    painter.setPen(ink);
    painter.setFont(clockFont);
    QList<FixedDigits::Piece> pieces;
    FitText::draw(painter, laid.clock, Qt::AlignCenter, time, 0.5, FitText::Digits::Fixed, &pieces);

    // A turn of the clock's digits leaves the line out of the clip.
    if (!painter.hasClipping() || painter.clipBoundingRect().intersects(laid.line)) {
        painter.setPen(secondary);
        painter.setFont(rounded(laid.line.height() / 1.3, QFont::Medium));
        FitText::draw(painter, laid.line, Qt::AlignCenter, label, 0.5);
    }

    const qreal controls = controlsLevel(at);
    // A full paint replaces the whole record. A clipped one may update it only where the geometry
    // and both levels match; otherwise the record stays as it was, and the mismatch makes
    // frameDirtyRegion() ask for the whole face.
    if (paintsAll(painter, laid.clock.united(laid.line))) {
        m_drawn = Drawn{bounds,
                        laid.clock,
                        laid.line,
                        env.faceTypeScale,
                        level,
                        controls,
                        pieces,
                        label};
    } else if (m_drawn && m_drawn->bounds == bounds && m_drawn->clock == laid.clock
               && m_drawn->flash == level && m_drawn->controls == controls
               && m_drawn->typeScale == env.faceTypeScale) {
        // A turn's repaint: what it reached now stands as drawn.
        if (paintsAll(painter, laid.clock)) {
            m_drawn->time = pieces;
        } else if (sameShape(m_drawn->time, pieces)) {
            // A digit whose cell was only partly inside the clip keeps its old record, so it still
            // counts as changed and is asked for again.
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (paintsAll(painter, cellOf(pieces.at(i), laid.clock)))
                    m_drawn->time[i] = pieces.at(i);
            }
        }
        if (paintsAll(painter, laid.line))
            m_drawn->label = label;
    }

    const bool recentlyPressed = m_pressed && at.isValid()
                                 && secondsFrom(m_pressed->second, at) < PressedSeconds;
    painter.setFont(rounded(laid.unit, QFont::DemiBold));
    for (qsizetype i = 0; i < laid.buttons.size(); ++i) {
        const Button &button = laid.buttons[i];
        if (button.opacity <= 0)
            continue;
        painter.save();
        // Multiplies instead of setting, so an opacity already on the painter still applies to the
        // buttons.
        painter.setOpacity(painter.opacity() * button.opacity);
        QPainterPath capsule;
        capsule.addRoundedRect(button.rect, button.rect.height() / 2, button.rect.height() / 2);
        // The button in the clicked one's place: Start becomes Pause under the finger.
        const bool pressed = recentlyPressed && m_pressed->first == i;
        QColor fill = ink;
        fill.setAlphaF(pressed ? 0.45f : button.selected ? 0.3f : 0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawPath(capsule);
        painter.setPen(ink);
        painter.drawText(button.rect, Qt::AlignCenter, button.title);
        painter.restore();
    }
    painter.restore();
}

Redraw TimersFace::nextRedraw(const Environment &env) const
{
    const QDateTime at = env.moment();
    if (isMoving(at))
        return Redraw::NextFrame;
    if (!m_store.run().isRunning())
        return Redraw::Never;
    // On the run's own seconds, which are not the wall clock's.
    return env.isCurrentFace ? Redraw::NextFrame : Redraw::NextMinute;
}

QRegion TimersFace::frameDirtyRegion(const QRectF &bounds, const Environment &env) const
{
    const QRegion whole(bounds.toAlignedRect());
    const QDateTime at = env.moment();
    // The levels are compared exactly, which works because isMoving() has already ruled out a fade
    // in progress.
    if (!m_drawn || !at.isValid() || isMoving(at) || m_drawn->bounds != bounds
        || m_drawn->typeScale != env.faceTypeScale || m_drawn->flash != flashLevel(at)
        || m_drawn->controls != controlsLevel(at))
        return whole;
    // The rows of buttons keep the clock and the line where they were drawn.
    const TimerRun &run = m_store.run();
    QRegion region;
    // These pieces serve for their texts alone; the cells to repaint come from the record, which
    // knows where the digits were drawn. From 12:09 to 12:10 two cells are added, and if no text
    // changed the region is empty.
    const QList<FixedDigits::Piece> time = FixedDigits::pieces(run.time(at, m_store.plan()));
    if (!sameShape(m_drawn->time, time)) {
        region += m_drawn->clock.toAlignedRect();
    } else {
        for (qsizetype i = 0; i < time.size(); ++i) {
            if (time.at(i).text != m_drawn->time.at(i).text)
                region += cellOf(m_drawn->time.at(i), m_drawn->clock).toAlignedRect();
        }
    }
    if (run.label(at, m_store.plan()) != m_drawn->label)
        region += m_drawn->line.toAlignedRect();
    return region & whole;
}

std::chrono::milliseconds TimersFace::frameHold(const QRectF &, qreal, const Environment &env) const
{
    const QDateTime at = env.moment();
    // No hold while something moves; otherwise the wait is up to a second, and exactly one second
    // for a run that is not counting.
    if (isMoving(at))
        return std::chrono::milliseconds(0);
    return untilNextTick(m_store.run(), at);
}
