#include "Faces/Timers/TimersFace.h"

#include "Core/Timers/TimerStore.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    font.setWeight(weight);
    font.setPixelSize(qMax(1, qRound(pixels)));
    return font;
}

static qreal buttonHeight(qreal size)
{
    return qMax(2.2 * size, 56.0);
}

// Lays a row of buttons centred on the width at y.
static void placeRow(QList<TimersFace::Button> &row, qreal centreX, qreal y, qreal unit)
{
    const QFontMetricsF metrics(rounded(unit, QFont::DemiBold));
    const qreal spacing = 0.8 * unit;
    qreal total = -spacing;
    for (const TimersFace::Button &button : row)
        total += metrics.horizontalAdvance(button.title) + 1.8 * unit + spacing;
    qreal x = centreX - total / 2;
    for (TimersFace::Button &button : row) {
        const qreal width = metrics.horizontalAdvance(button.title) + 1.8 * unit;
        button.rect = QRectF(x, y, width, buttonHeight(unit));
        x += width + spacing;
    }
}

TimersFace::TimersFace(TimerStore &store, bool controlsVisible)
    : m_store(store)
    , m_controlsVisible(controlsVisible)
{
    Fonts::registerAll();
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
                                      bool controlsVisible)
{
    Layout out;
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    const qreal u = 0.034 * h * typeScale;
    out.unit = u;
    const qreal pad = 0.07 * h;
    const qreal rowHeight = buttonHeight(u);
    const qreal spacing = 0.8 * u;
    const qreal cx = bounds.center().x();

    // The rows keep their places while hidden; they only turn transparent.
    const qreal shown = controlsVisible ? 1 : 0;
    QList<Button> modes;
    const std::pair<TimerRun::Mode, QString> modeTitles[] = {
        {TimerRun::Mode::Timer, QStringLiteral("Timer")},
        {TimerRun::Mode::Stopwatch, QStringLiteral("Stopwatch")},
        {TimerRun::Mode::Pomodoro, QStringLiteral("Pomodoro")},
    };
    for (const auto &[mode, title] : modeTitles) {
        const bool selected = mode == run.mode;
        modes.append({title,
                      {},
                      selected,
                      shown * (selected || run.isReset() ? 1 : 0.35),
                      controlsVisible && run.isReset(),
                      [mode](TimerStore &store) { store.choose(mode); }});
    }
    placeRow(modes, cx, bounds.top() + pad, u);

    const bool lengthsShown = run.mode == TimerRun::Mode::Timer && run.isReset();
    QList<Button> lengths;
    for (int minutes : TimerRun::presets) {
        lengths.append({QStringLiteral("%1 min").arg(minutes),
                        {},
                        minutes == run.minutes,
                        lengthsShown ? shown : 0,
                        controlsVisible && lengthsShown,
                        [minutes](TimerStore &store) { store.chooseMinutes(minutes); }});
    }
    const qreal actionsTop = bounds.bottom() - pad - rowHeight;
    placeRow(lengths, cx, actionsTop - spacing - rowHeight, u);

    QList<Button> actions;
    if (!run.isFinished(at)) {
        const bool running = run.isRunning();
        const QString title = running         ? QStringLiteral("Pause")
                              : run.isReset() ? QStringLiteral("Start")
                                              : QStringLiteral("Resume");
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

    out.buttons = modes + lengths + actions;

    // The clock and its line sit centred in what the rows leave.
    const qreal top = bounds.top() + pad + rowHeight;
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
                               m_controlsVisible);
    for (const Button &button : laid.buttons) {
        QPainterPath capsule;
        capsule.addRoundedRect(button.rect, button.rect.height() / 2, button.rect.height() / 2);
        if (button.enabled && capsule.contains(at)) {
            button.act(m_store);
            return true;
        }
    }
    return false;
}

void TimersFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const TimerRun &run = m_store.run();
    const TimerRun::Pomodoro &plan = m_store.plan();
    const QDateTime at = env.moment();
    const bool shout = run.shouts(at, plan);
    m_shouting = shout;

    QColor ink = env.theme.primary.toColor();
    QColor secondary = env.theme.secondary.toColor();
    painter.save();
    if (shout) {
        const Flash colours = flash(env.theme.isNight);
        ink = colours.ink;
        secondary = ink;
        secondary.setAlphaF(0.75f);
        // Past every edge, so a drifting picture never shows a seam.
        painter.fillRect(bounds.adjusted(-64, -64, 64, 64), colours.background);
    }

    const Layout laid = layout(run, at, bounds, env.faceTypeScale, m_controlsVisible);

    const QFont clockFont = rounded(laid.clock.height() / 1.2, QFont::DemiBold);
    painter.setPen(ink);
    painter.setFont(clockFont);
    FitText::draw(painter,
                  laid.clock,
                  Qt::AlignCenter,
                  run.time(at, plan),
                  0.5,
                  FitText::Digits::Fixed);

    painter.setPen(secondary);
    painter.setFont(rounded(laid.line.height() / 1.3, QFont::Medium));
    FitText::draw(painter, laid.line, Qt::AlignCenter, run.label(at, plan), 0.5);

    painter.setFont(rounded(laid.unit, QFont::DemiBold));
    for (const Button &button : laid.buttons) {
        if (button.opacity <= 0)
            continue;
        painter.save();
        painter.setOpacity(painter.opacity() * button.opacity);
        QColor fill = ink;
        fill.setAlphaF(button.selected ? 0.3f : 0.12f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(button.rect, button.rect.height() / 2, button.rect.height() / 2);
        painter.setPen(ink);
        painter.drawText(button.rect, Qt::AlignCenter, button.title);
        painter.restore();
    }
    painter.restore();
}

Redraw TimersFace::nextRedraw(const Environment &env) const
{
    if (!m_store.run().isRunning())
        return Redraw::Never;
    return env.isCurrentFace ? Redraw::NextSecond : Redraw::NextMinute;
}
