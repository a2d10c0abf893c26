/*
 * Shows the time on flip cards with the date below, and decides when a card flips, when the tick
 * sounds and how much to repaint. What is shown comes from the timeline's entry for the moment,
 * not the moment itself, so texts change only when the entry does. paint() records the entry it
 * drew and the entry that may flip; nextRedraw() relies on that record and so asks for flip frames
 * only after a paint. The time since the entry began drives the flip.
 */
#include "Faces/Clocks/FlipClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QLocale>
#include <QPainter>

#include <cmath>

FlipClockFace::FlipClockFace(std::optional<bool> seconds, const ClockOptions &options)
    : m_forcedSeconds(seconds)
    , m_options(options)
{
    Fonts::registerAll();
}

bool FlipClockFace::readSettings(const Defaults &defaults)
{
    // Stored first so that both setters run: with the calls joined directly by ||, a change in the
    // first would skip the second.
    const bool options = setOptions(ClockOptions::read(defaults));
    return setCardStyle(defaults.boolValue(GlossKey), defaults.doubleValue(RadiusKey)) || options;
}

bool FlipClockFace::setOptions(const ClockOptions &options)
{
    if (m_options == options)
        return false;
    m_options = options;
    return true;
}

bool FlipClockFace::setCardStyle(bool gloss, qreal radius)
{
    // Brought into range before the comparison: 1.7 becomes 1 and NaN becomes 0.5. A stored NaN
    // would never equal itself and would report a change on each read.
    radius = std::isfinite(radius) ? qBound<qreal>(0, radius, 1) : 0.5;
    if (m_gloss == gloss && m_radius == radius)
        return false;
    m_gloss = gloss;
    m_radius = radius;
    return true;
}

bool FlipClockFace::showsSeconds() const
{
    return m_forcedSeconds.value_or(m_options.seconds);
}

// The hour card's width: a size that follows typeScale, under a fixed cap. For 800 by 400 without
// seconds, the scaled part is min(224, 320) = 224 and the cap min(256, 342.9) = 256. A scale of
// 1.5 would give 336 and is held at 256.
qreal FlipClockFace::cardWidth(const QSizeF &size, qreal typeScale, bool seconds)
{
    const qreal f = seconds ? 2.8 : 2.1;
    const qreal W = size.width();
    const qreal H = size.height();
    return qMin(qMin(0.64 * H, 0.9 * W / f), typeScale * qMin(0.56 * H, 0.84 * W / f));
}

ClockTimeline FlipClockFace::timeline(const Environment &env) const
{
    // Off the current face the entries go by minutes even with seconds on; texts() still fills the
    // seconds, read at that slower entry.
    return ClockTimeline::clockTimeline(showsSeconds() && env.isCurrentFace);
}

std::array<QString, 3> FlipClockFace::texts(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return {};
    const ClockReading r = reading(entry, m_options.hours);
    return {r.hour, r.minute, showsSeconds() ? r.second : QString()};
}

FlipClockFace::Layout FlipClockFace::layout(const QRectF &bounds,
                                            qreal typeScale,
                                            const QString &date) const
{
    Layout result;
    const bool seconds = showsSeconds();
    const qreal w = cardWidth(bounds.size(), typeScale, seconds);
    result.width = w;
    const qreal c = FlipCard::height(w);
    QFont font = clockFont(m_options.font, ClockTextRole::Detail, 0.11 * w, QFont::Medium);
    result.date = fit(font, date, bounds.width() * 0.96, 0.5);
    const qreal rowWidth = seconds ? 2.6 * w : 2.1 * w;
    // The cards, a space of 0.14 w and the date are centred as one block.
    const qreal height = c + 0.14 * w + result.date.height();
    const qreal top = bounds.center().y() - height / 2;
    const qreal left = bounds.center().x() - rowWidth / 2;
    // Whole pixels keep the cached card faces plain copies.
    const auto snap = [](qreal v) { return std::round(v); };
    result.cards[0] = QRectF(snap(left), snap(top), w, c);
    result.cards[1] = QRectF(snap(left + 1.1 * w), snap(top), w, c);
    // Half the width and half the height, aligned to the bottom of the big cards. FlipCard works
    // out its height from the width alone, so this rect must keep the same proportions.
    if (seconds)
        result.cards[2] = QRectF(snap(left + 2.2 * w), snap(top + c / 2), 0.5 * w, c / 2);
    result.dateBaseline = QPointF(bounds.center().x() - result.date.width / 2,
                                  top + c + 0.14 * w + result.date.ascent);
    return result;
}

FlipClockFace::TickState FlipClockFace::tickState(const Environment &env) const
{
    const std::array<QString, 3> t = texts(env);
    const bool seconds = showsSeconds();
    return {env.isCurrentFace, seconds, seconds ? t[2] : t[1]};
}

// Both states must be on the current face with the same seconds setting. Arriving at the face or
// switching seconds on changes the value too, but stays silent.
bool FlipClockFace::ticks(const TickState &from, const TickState &to, bool live)
{
    return live && from.isCurrent && to.isCurrent && from.seconds == to.seconds
           && from.value != to.value;
}

QDateTime FlipClockFace::previousEntry(const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (!entry.isValid())
        return {};
    return entry.addSecs(line.period == ClockTimeline::Period::Second ? -1 : -60);
}

// The time since the entry began, while it is shorter than a flip. An entry at 12:00:00 seen 0.3 s
// later gives 0.3; half a second later there is no flip time. Reduced motion gives none at all, so
// the cards change at once.
std::optional<double> FlipClockFace::flipTime(const Environment &env) const
{
    if (!env.isCurrentFace || reduceMotion())
        return std::nullopt;
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return std::nullopt;
    const double t = entry.msecsTo(env.moment()) / 1000.0;
    if (t >= FlipCard::FlipSeconds)
        return std::nullopt;
    return t;
}

// The state is stored even when no sound plays, so the next comparison is with the last paint. The
// first paint has nothing to compare with and is silent.
void FlipClockFace::followTick(const Environment &env) const
{
    const TickState now = tickState(env);
    if (m_tick && ticks(*m_tick, now, env.playsLiveFoley))
        playSound(FoleySound::tick, env.theme.isNight);
    m_tick = now;
}

void FlipClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid() || bounds.isEmpty())
        return;
    followTick(env);
    const std::array<QString, 3> shown = texts(env);
    const Layout shape = layout(bounds, env.faceTypeScale, ClockTimeline::longDate(entry.date()));

    // A card flips only from what this look showed the entry before, so a
    // look that comes on screen shows its texts at rest.
    const std::optional<double> t = flipTime(env);
    // The check must come before m_painted is overwritten. If 12:00 was painted and 12:01 has just
    // begun, the flip starts. Later frames find m_painted already at 12:01, and m_flipEntry keeps
    // the flip going.
    const QDateTime previous = previousEntry(env);
    if (t && m_painted == previous)
        m_flipEntry = entry;
    m_painted = entry;
    std::array<QString, 3> old;
    if (t && m_flipEntry == entry) {
        // The old texts come from the same code run one entry earlier, so hour style and seconds
        // match.
        Environment before = env;
        before.now = previous;
        old = texts(before);
    }

    for (int i = 0; i < 3; ++i) {
        if (shape.cards[i].isEmpty())
            continue;
        const FlipCard::Style style{shape.cards[i].width(),
                                    m_gloss,
                                    m_radius,
                                    m_options.font,
                                    env.theme};
        // Without a flip time the full length is passed, which FlipCard draws as at rest. A card
        // whose text didn't change also rests.
        m_cards[i].paint(painter,
                         shape.cards[i].topLeft(),
                         style,
                         shown[i],
                         old[i],
                         t.value_or(FlipCard::FlipSeconds));
    }
    m_date.draw(painter, shape.dateBaseline, shape.date, colour(env.theme.secondary));
}

Redraw FlipClockFace::nextRedraw(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (flipTime(env) && m_flipEntry == entry) {
        Environment before = env;
        before.now = previousEntry(env);
        if (texts(before) != texts(env))
            return Redraw::NextFrame;
    }
    return timeline(env).redraw();
}

// The area that changes between this entry and the next second. From 12:00:41 to 12:00:42 it is
// the seconds card alone; a new hour text or date, or a timeline that goes by minutes, needs the
// whole bounds.
QRectF FlipClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (line.period != ClockTimeline::Period::Second || !entry.isValid())
        return bounds;
    Environment later = env;
    later.now = entry.addSecs(1);
    const std::array<QString, 3> now = texts(env);
    const std::array<QString, 3> next = texts(later);
    if (now[0] != next[0] || later.now->date() != entry.date())
        return bounds;
    const Layout shape = layout(bounds, env.faceTypeScale, ClockTimeline::longDate(entry.date()));
    QRectF dirty;
    for (int i = 1; i < 3; ++i) {
        if (now[i] != next[i]) {
            // The card and its shadow.
            const qreal w = shape.cards[i].width();
            // For width 100 this adds 15 at the sides and 20 below. The shadow reaches 10 and 13,
            // and a turning flap's free edge widens by up to about 11 a side.
            dirty |= shape.cards[i].adjusted(-0.15 * w, -0.15 * w, 0.15 * w, 0.2 * w);
        }
    }
    return dirty.isEmpty() ? bounds : dirty.intersected(bounds);
}
