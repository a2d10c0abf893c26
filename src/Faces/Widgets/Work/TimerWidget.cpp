/*
 * Draws the state of the shared timer store and turns taps into start, pause and reset calls on
 * it; the run itself lives in the store, not here. The widget's own state is the fade of its
 * buttons, which const calls such as paint and nextRedraw update through follow() before they read
 * level(). Drawing uses place(), which ignores whether the controls show, so that buttons can fade
 * out, while taps and accessibility use buttons(), which is empty as soon as they are hidden.
 * Sizes are shares of the layout unit u, and several of them must agree between place() and
 * paint().
 */
#include "Faces/Widgets/Work/TimerWidget.h"

#include "Core/Timers/TimerStore.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

TimerWidget::TimerWidget(TimerStore &store)
    : m_store(store)
{}

// The meaning of the fill depends on the mode: the share still to go for a countdown or a pomodoro
// phase, the share of the current minute for a stopwatch.
double TimerWidget::left(const TimerRun &run, const TimerRun::Pomodoro &plan, const QDateTime &now)
{
    const double elapsed = run.elapsed(now);
    switch (run.mode) {
    case TimerRun::Mode::Timer: {
        const double total = double(run.minutes) * 60;
        // A countdown of zero minutes has no share to show and would divide by zero below.
        if (!(total > 0))
            return 0;
        // A 25 minute timer lasts 1500 s; after 375 s the ring shows 1125 / 1500 = 0.75. Past the
        // end it stays at 0.
        return std::max(0.0, total - elapsed) / total;
    }
    case TimerRun::Mode::Stopwatch:
        // The ring fills once a minute and starts over: 75 s gives 15 / 60 = 0.25.
        return std::fmod(std::max(0.0, elapsed), 60.0) / 60.0;
    case TimerRun::Mode::Pomodoro: {
        const TimerRun::Phase phase = TimerRun::pomodoro(elapsed, plan);
        // The phase carries no length of its own, so it is summed from its two parts: 300 s gone
        // and 1200 s to go make 1500 s and a fill of 0.8.
        const double length = phase.elapsed + phase.remaining;
        // A phase of no length draws an empty ring rather than dividing by 0.
        return length > 0 ? std::clamp(phase.remaining / length, 0.0, 1.0) : 0.0;
    }
    }
    return 0;
}

QString TimerWidget::accessibleLabel(const TimerRun &run,
                                     const TimerRun::Pomodoro &plan,
                                     const QDateTime &now)
{
    return run.label(now, plan) + QStringLiteral(", ") + run.time(now, plan);
}

// The accent colour holds until the run is finished. Then the night theme takes its primary colour
// instead of green, and a light theme takes a green adjusted to its background.
static QColor tintFor(const TimerRun &run, const QDateTime &now, const Theme &theme)
{
    if (!run.isFinished(now))
        return theme.accent.toColor();
    if (theme.isNight)
        return theme.primary.toColor();
    return (theme.isLight() ? Theme::signalGreen.readable(theme.background, 3.0)
                            : Theme::signalGreen)
        .toColor();
}

static QColor track(const Theme &theme)
{
    QColor colour = theme.secondary.toColor();
    colour.setAlphaF(0.22f);
    return colour;
}

// Picks between the two layouts, and place() and paint() must both ask here or the buttons would
// land in the wrong one. With u at 100, a 200 by 100 card puts the ring beside the time, while 200
// by 160 is too high and stacks.
static bool sideBySide(const WidgetLayout &l)
{
    return l.size.width() > 1.9 * l.unit && l.size.height() <= 1.5 * l.unit;
}

bool TimerWidget::setReduceMotion(bool reduce)
{
    // Stores the new value and compares it with the old one in a single step.
    return std::exchange(m_reduceMotion, reduce) != reduce;
}

// Compares the controls with what was last seen and starts a fade when they differ. The fade
// therefore begins at the moment a call first notices the change, and repeated calls with the same
// visibility do nothing.
void TimerWidget::follow(const Environment &env) const
{
    if (!m_controls) {
        // A card built while the controls show has its buttons at once.
        m_controls = Controls{env.controlsVisible, env.controlsVisible ? 1.0 : 0.0, {}};
        return;
    }
    if (m_controls->visible == env.controlsVisible)
        return;
    // A change in the middle of a fade turns back from where it is.
    m_controls->from = level(env);
    // The level has to be read before this line, because level() takes its target from this field;
    // the other way round, the fade would start from the new target's side.
    m_controls->visible = env.controlsVisible;
    m_controls->since = env.moment();
}

// A fade runs only while its start is known and less than ControlsFade old. A first build leaves
// the start invalid, so it doesn't fade, and reduced motion turns fading off altogether.
bool TimerWidget::isFading(const Environment &env) const
{
    if (m_reduceMotion || !m_controls || !m_controls->since.isValid() || !env.moment().isValid())
        return false;
    const qint64 elapsed = m_controls->since.msecsTo(env.moment());
    // A negative span, as when the moment moves backwards, counts as no fade, so the buttons go
    // straight to their target.
    return elapsed >= 0 && elapsed < ControlsFade.count();
}

qreal TimerWidget::level(const Environment &env) const
{
    // Before follow() has run there is no record, so the environment's own visibility is the
    // target.
    const qreal target = (m_controls ? m_controls->visible : env.controlsVisible) ? 1 : 0;
    if (!isFading(env))
        return target;
    // Halfway, 125 of 250 ms give a share of 0.5, which the easing then bends. Only a running fade
    // gets here, so the record exists and the share stays below 1.
    const qreal share = m_controls->since.msecsTo(env.moment()) / qreal(ControlsFade.count());
    return m_controls->from + (target - m_controls->from) * Easing::easeInOut(share);
}

qreal TimerWidget::controlsLevel(const Environment &env) const
{
    follow(env);
    return level(env);
}

// Goes by visibility, not by the fade: buttons that are fading out no longer take taps, and those
// fading in take them from the start.
TimerWidget::Buttons TimerWidget::buttons(const QRectF &bounds, const Environment &env) const
{
    return env.controlsVisible ? place(bounds, env) : Buttons{};
}

TimerWidget::Buttons TimerWidget::place(const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    if (u <= 0)
        return {};
    // A button never gets smaller than 44: with u at 200 the share would be 40.56, so 44 holds; at
    // 300 it is 60.84. paint() repeats this size when it reserves room.
    const qreal side = std::max<qreal>(44, 0.2028 * u);
    const qreal gap = 0.05 * u;
    const QRectF area = frame.content();
    if (sideBySide(l)) {
        // Under the time, in the column beside the ring.
        const qreal ring = std::max<qreal>(0, l.size.height() - 0.21 * u);
        // Ring size and gap repeat the sums in paint(), which keeps the buttons flush with the
        // left edge of the time. Change them together.
        const qreal x = area.left() + ring + 0.105 * u;
        const qreal y = area.bottom() - side;
        return {QRectF(x, y, side, side), QRectF(x + side + gap, y, side, side)};
    }
    // The same limit of 1.5 u decides in paint() whether the ring gives up height for the buttons.
    if (l.size.height() <= 1.5 * u)
        return {};
    const qreal y = bounds.bottom() - 0.105 * u - side;
    // Half the gap lies on each side of the centre line, so the pair is centred as one.
    const qreal x = bounds.center().x() - side - gap / 2;
    return {QRectF(x, y, side, side), QRectF(x + side + gap, y, side, side)};
}

void TimerWidget::drawButtons(QPainter &painter,
                              const Buttons &at,
                              qreal u,
                              const Environment &env) const
{
    // place() fills both rectangles or neither, so checking the first is enough.
    if (at.first.isEmpty())
        return;
    QColor disc = env.theme.primary.toColor();
    disc.setAlphaF(0.16f);
    const qreal symbol = 0.078 * u;
    const bool running = m_store.run().isRunning();
    const std::pair<QRectF, QString> items[]
        = {{at.first, running ? QStringLiteral("pause.fill") : QStringLiteral("play.fill")},
           {at.reset, QStringLiteral("arrow.counterclockwise")}};
    for (const auto &[rect, name] : items) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(disc);
        painter.drawEllipse(rect);
        Symbols::draw(painter,
                      QRectF(rect.center().x() - symbol / 2,
                             rect.center().y() - symbol / 2,
                             symbol,
                             symbol),
                      name,
                      env.theme.primary.toColor());
    }
}

std::vector<AccessiblePart> TimerWidget::accessibleParts(const QRectF &bounds,
                                                         const Environment &env) const
{
    const Buttons at = buttons(bounds, env);
    // Hidden controls or a card without room offer no parts, matching what tap() accepts.
    if (at.first.isEmpty())
        return {};
    const QString first = m_store.run().isRunning() ? QStringLiteral("Pause")
                                                    : QStringLiteral("Start");
    return {{at.first, first, {}, AccessibleRole::Button, {}},
            {at.reset, QStringLiteral("Reset"), {}, AccessibleRole::Button, {}}};
}

QString TimerWidget::accessibleName(const Environment &env) const
{
    const QDateTime now = env.moment();
    return now.isValid() ? accessibleLabel(m_store.run(), m_store.plan(), now) : QString();
}

void TimerWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    const QDateTime now = env.moment();
    if (u <= 0 || !now.isValid())
        return;
    const TimerRun &run = m_store.run();
    const TimerRun::Pomodoro &plan = m_store.plan();
    const QColor tint = tintFor(run, now, env.theme);
    const double fill = left(run, plan, now);
    const QString time = run.time(now, plan);
    const QString label = run.label(now, plan);
    const QRectF area = frame.content();
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    // Runs follow() as well, so a change of visibility first seen here starts its fade with this
    // paint.
    const qreal controls = controlsLevel(env);

    painter.save();
    if (sideBySide(l)) {
        const qreal side = std::max<qreal>(0, l.size.height() - 0.21 * u);
        const QRectF square(area.left(), area.center().y() - side / 2, side, side);
        if (side > 0) {
            const QRectF inner = WidgetRing::draw(painter, square, fill, tint, track(env.theme));
            const qreal symbol = 0.3 * side;
            Symbols::draw(painter,
                          QRectF(inner.center().x() - symbol / 2,
                                 inner.center().y() - symbol / 2,
                                 symbol,
                                 symbol),
                          run.mode == TimerRun::Mode::Stopwatch ? QStringLiteral("stopwatch")
                                                                : QStringLiteral("timer"),
                          tint);
        }
        const qreal x = square.right() + 0.105 * u;
        qreal right = area.right();
        // The end of a running countdown, on very wide cards.
        if (l.size.width() > 3.2 * u && run.isRunning() && run.end()) {
            const QFont endFont = WidgetText::rounded(0.16 * u, QFont::DemiBold);
            const QLocale locale;
            QString format = locale.timeFormat(QLocale::ShortFormat);
            // Drops the seconds where the locale's short format has them.
            format.remove(QLatin1String(":ss"));
            const QString end = locale.toString(run.end()->toLocalTime().time(), format);
            const qreal width = FixedDigits::width(endFont, QFontMetricsF(endFont), end);
            const qreal caps = 1.25 * 0.066 * u;
            const qreal block = caps + WidgetText::lineHeight(endFont);
            const qreal y = area.center().y() - block / 2;
            WidgetCaps::draw(painter,
                             QRectF(right - width, y, width, caps),
                             QStringLiteral("Ends"),
                             0.066 * u,
                             secondary,
                             Qt::AlignRight | Qt::AlignVCenter);
            WidgetText::line(painter,
                             QRectF(right - width, y + caps, width, WidgetText::lineHeight(endFont)),
                             end,
                             endFont,
                             primary,
                             Qt::AlignRight | Qt::AlignVCenter,
                             1.0,
                             WidgetText::Digits::Fixed);
            right -= width + 0.105 * u;
        }
        const qreal width = std::max<qreal>(0, right - x);
        const QFont timeFont = WidgetText::rounded(0.42 * u, QFont::DemiBold);
        const qreal caps = 1.25 * 0.066 * u;
        const qreal timeLine = WidgetText::lineHeight(timeFont);
        // The column makes room for the buttons as they fade in.
        const qreal buttonBlock = controls * (0.05 * u + std::max<qreal>(44, 0.2028 * u));
        const qreal block = caps + timeLine + buttonBlock;
        // On a low card the text starts at the top of the area rather than above it.
        const qreal y = std::max(area.top(), area.center().y() - block / 2);
        WidgetCaps::draw(painter, QRectF(x, y, width, caps), label, 0.066 * u, tint);
        // The time gives up height when the buttons need it, so the line ends above them.
        WidgetText::line(painter,
                         QRectF(x,
                                y + caps,
                                width,
                                std::min(timeLine, area.bottom() - y - caps - buttonBlock)),
                         time,
                         timeFont,
                         primary,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
    } else {
        // Stacked cards higher than 1.5 u give up 0.5 u for the buttons. The ring stays centred,
        // so half of that falls below it: a card 2 u high has a ring of at most 1.29 u.
        const qreal free = std::max<qreal>(0, l.size.height() - 0.21 * u)
                           - (l.size.height() > 1.5 * u ? 0.5 * u : 0);
        const qreal side = std::max<qreal>(0,
                                           std::min(free,
                                                    std::max<qreal>(0, l.size.width() - 0.21 * u)));
        const QRectF square(bounds.center().x() - side / 2,
                            bounds.center().y() - side / 2,
                            side,
                            side);
        if (side > 0) {
            const QRectF inner = WidgetRing::draw(painter, square, fill, tint, track(env.theme));
            const qreal inset = 0.14 * side;
            const QFont timeFont = WidgetText::rounded(0.24 * side, QFont::DemiBold);
            // The label follows the ring but has a floor tied to the card, which takes over once
            // the ring is smaller than 0.748 u.
            const QFont labelFont = WidgetText::rounded(std::max(0.075 * side, 0.0561 * u),
                                                        QFont::Medium);
            const qreal timeLine = WidgetText::lineHeight(timeFont);
            const qreal labelLine = WidgetText::lineHeight(labelFont);
            const qreal y = inner.center().y() - (timeLine + labelLine) / 2;
            // The inset on both sides leaves 0.72 of the ring's width for the texts, which keeps
            // them off the ring itself.
            const QRectF column(square.left() + inset, y, side - 2 * inset, timeLine + labelLine);
            WidgetText::line(painter,
                             QRectF(column.left(), y, column.width(), timeLine),
                             time,
                             timeFont,
                             primary,
                             Qt::AlignCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            WidgetText::line(painter,
                             QRectF(column.left(), y + timeLine, column.width(), labelLine),
                             label,
                             labelFont,
                             secondary,
                             Qt::AlignCenter,
                             0.6);
        }
    }
    if (controls > 0) {
        // Multiplies the opacity already set on the painter, so a card that is itself drawn faded
        // keeps that fade; restore() undoes it.
        painter.setOpacity(painter.opacity() * controls);
        drawButtons(painter, place(bounds, env), u, env);
    }
    painter.restore();
}

Redraw TimerWidget::nextRedraw(const Environment &env) const
{
    // Without this a change of visibility would go unnoticed until the next paint, and the fade
    // would not ask for its frames.
    follow(env);
    if (isFading(env))
        return Redraw::NextFrame;
    // Seconds matter only while the timer runs on the face being shown; a running timer on another
    // face is content with minutes.
    return m_store.run().isRunning() && env.isCurrentFace ? Redraw::NextSecond : Redraw::NextMinute;
}

bool TimerWidget::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    // Empty rectangles contain no point, so with hidden buttons both tests fail and the tap is
    // reported as not handled.
    const Buttons at = buttons(bounds, env);
    if (at.first.contains(point)) {
        if (m_store.run().isRunning())
            m_store.pause();
        else
            m_store.start();
        return true;
    }
    if (at.reset.contains(point)) {
        m_store.reset();
        return true;
    }
    return false;
}
