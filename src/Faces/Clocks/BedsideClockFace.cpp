/*
 * Draws a clock in two halves: the weekday above the time and its seconds on the left, a month on
 * the right, and a thin rule between them. Each paint turns the timeline's entry into texts, fits
 * and places them in one layout, and draws from that. The repaint area is found from the same
 * texts and layout: when a second changes nothing but the seconds, only their surroundings are
 * given back. So a piece that changes with time must show up in the texts, or it will go stale on
 * screen.
 */
#include "Faces/Clocks/BedsideClockFace.h"

#include "Core/Look/Theme.h"
#include "Core/Time/DateText.h"
#include "Faces/Clocks/BedsideMonth.h"
#include "Faces/Kit/Environment.h"

#include <QLocale>
#include <QPainter>

namespace {

// The least share of its full size a line may shrink to before it is cut instead.
constexpr qreal MinimumScale = 0.5;
// Unscoped, so that the names can index the arrays of fitted lines, baselines and painted lines
// directly.
enum Line { Weekday, Time, Seconds };

} // namespace

BedsideClockFace::BedsideClockFace(const ClockOptions &options)
    : OptionsClockLook(options)
{}

ClockTimeline BedsideClockFace::timeline(const Environment &env) const
{
    // Seconds set the pace only while the face is current, but their text is filled in whenever
    // the option is on.
    return ClockTimeline::clockTimeline(options().seconds && env.isCurrentFace);
}

BedsideClockFace::Texts BedsideClockFace::texts(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    // The empty texts returned here are how paint learns that there is nothing to draw.
    if (!entry.isValid())
        return {};
    const ClockReading r = reading(entry, options().hours);
    return {DateText::weekdayName(DateText::weekday(entry.date()), QLocale(), DateText::Width::Full),
            r.hour + QLatin1Char(':') + r.minute,
            options().seconds ? r.second : QString()};
}

BedsideClockFace::Layout BedsideClockFace::layout(const QRectF &bounds,
                                                  qreal typeScale,
                                                  const Texts &texts) const
{
    using Digits = ClockTextLine::Digits;
    const qreal W = bounds.width();
    const qreal H = bounds.height();
    const qreal half = W / 2;
    Layout result;
    // On a face of 800 by 400 at type scale 1 the unit is the smaller of 136 and 144, so 136. The
    // margin is 0.07 * 400 = 28, which leaves 400 - 56 = 344 of room for the text.
    const qreal b = typeScale * qMin(0.34 * H, 0.36 * half);
    const qreal p = 0.07 * qMin(W, H);
    result.unit = b;
    result.margin = p;
    const ClockFont face = options().font;
    const qreal room = qMax<qreal>(1, half - 2 * p);

    // The weekday is fitted on its own, so a long name shrinks without making the time smaller.
    result.lines[Weekday]
        = ClockTextLine::fit(clockFont(face, ClockTextRole::Detail, 0.2 * b, QFont::DemiBold),
                             texts.weekday,
                             room,
                             MinimumScale);
    // The time and its seconds shrink together on their shared baseline.
    qreal scale = 1;
    // Widths need not follow the font size exactly, so each pass measures again and stops once the
    // line fits or the scale is at its minimum.
    for (int attempt = 0; attempt < 5; ++attempt) {
        result.lines[Time]
            = ClockTextLine::measure(clockFont(face, ClockTextRole::Time, scale * b, QFont::Bold),
                                     texts.time,
                                     Digits::Fixed);
        result.lines[Seconds] = ClockTextLine::measure(clockFont(face,
                                                                 ClockTextRole::Time,
                                                                 scale * 0.32 * b,
                                                                 QFont::Medium),
                                                       texts.seconds,
                                                       Digits::Fixed);
        const qreal gap = texts.seconds.isEmpty() ? 0 : 0.08 * b * scale;
        const qreal width = result.lines[Time].width + gap + result.lines[Seconds].width;
        if (width <= room || scale <= MinimumScale)
            break;
        // With a room of 344 and a width of 430 the next scale is 0.8 * 0.99 = 0.792; the last
        // factor leaves a little slack so that a rounded width does not miss again.
        scale = qMax(MinimumScale, scale * room / width * 0.99);
    }
    const qreal gap = texts.seconds.isEmpty() ? 0 : 0.08 * b * scale;
    // If shrinking was not enough the time gives way and the seconds keep their width. The scale
    // of 1.0 passed to the fit holds the font, so that both still match in size.
    if (result.lines[Time].width + gap + result.lines[Seconds].width > room) {
        const qreal left = qMax<qreal>(1, room - gap - result.lines[Seconds].width);
        result.lines[Time] = ClockTextLine::fit(result.lines[Time].font,
                                                texts.time,
                                                left,
                                                1.0,
                                                Digits::Fixed);
    }

    // The seconds add no height, as they sit on the time's baseline in a font about a third as
    // large.
    const qreal height = result.lines[Weekday].height() + 0.06 * b + result.lines[Time].height();
    const qreal left = bounds.left() + p;
    const qreal top = bounds.center().y() - height / 2;
    result.baselines[Weekday] = QPointF(left, top + result.lines[Weekday].ascent);
    const qreal timeBaseline = top + result.lines[Weekday].height() + 0.06 * b
                               + result.lines[Time].ascent;
    result.baselines[Time] = QPointF(left, timeBaseline);
    const qreal secondsLeft = left + result.lines[Time].width + gap;
    result.baselines[Seconds] = QPointF(secondsLeft, timeBaseline);
    // This rectangle is what dirtyRect repaints each second, so it must follow the baseline and
    // width used for drawing.
    result.seconds = QRectF(secondsLeft,
                            timeBaseline - result.lines[Seconds].ascent,
                            result.lines[Seconds].width,
                            result.lines[Seconds].height());

    result.rule = QRectF(bounds.left() + half, bounds.top() + 1.5 * p, 1, qMax<qreal>(0, H - 3 * p));
    // With the 800 by 400 face at the origin the month starts at 400 + 1 + 28 = 429 and is 343
    // wide and 344 high, clear of the rule by one margin.
    result.month = QRectF(bounds.left() + half + 1 + p,
                          bounds.top() + p,
                          half - 1 - 2 * p,
                          H - 2 * p);
    result.monthSide = qMax<qreal>(0, qMin(H - 2 * p, half - 2 * p));
    return result;
}

QString BedsideClockFace::accessibleName(const Environment &env) const
{
    return dateAndTimeName(env);
}

void BedsideClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Texts shown = texts(env);
    if (shown.time.isEmpty() || bounds.isEmpty())
        return;
    const Layout lines = layout(bounds, env.faceTypeScale, shown);
    m_lines[Weekday].draw(painter,
                          lines.baselines[Weekday],
                          lines.lines[Weekday],
                          colour(env.theme.accent));
    m_lines[Time].draw(painter, lines.baselines[Time], lines.lines[Time], colour(env.theme.primary));
    m_lines[Seconds].draw(painter,
                          lines.baselines[Seconds],
                          lines.lines[Seconds],
                          colour(env.theme.secondary));
    painter.fillRect(lines.rule, colour(env.theme.secondary, 0.22));
    const QDate day = env.moment().date();
    const Theme &theme = env.theme;
    // Day and side are joined in one number, so that a change of either gives a new value: day
    // 2460000 with a side of 344 gives 2460000.0344. A side below 10000 stays in the fraction and
    // cannot pass for another day.
    m_month.draw(painter,
                 lines.month,
                 0,
                 {theme.background.toColor().rgb(),
                  theme.primary.toColor().rgb(),
                  theme.secondary.toColor().rgb(),
                  theme.accent.toColor().rgb()},
                 qreal(day.toJulianDay()) + lines.monthSide / 1e4,
                 [&](QPainter &layer, const QSizeF &size) {
                     // The layer has its own origin, so the month is painted from zero and not at
                     // its place on the face.
                     BedsideMonth::paint(layer, QRectF(QPointF(), size), lines.monthSide, day, theme);
                 });
}

Redraw BedsideClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF BedsideClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (line.period != ClockTimeline::Period::Second || !entry.isValid())
        return bounds;
    Environment later = env;
    later.now = entry.addSecs(1);
    const Texts shown = texts(env);
    Texts next = texts(later);
    // Making the seconds equal leaves only the weekday and time to compare. From 10:41:07 to
    // 10:41:08 they match; from 10:41:59 the time changes and the whole face is repainted.
    // Midnight changes the time too, which brings the month along.
    next.seconds = shown.seconds;
    if (!(shown == next))
        return bounds;
    const QRectF seconds = layout(bounds, env.faceTypeScale, shown).seconds;
    const qreal slack = qMax<qreal>(2, 0.2 * seconds.height());
    // The right side gets a further full width, so a wider next text is still covered. Seconds 40
    // wide and 30 high have a slack of 6 and are repainted from 6 before their left edge to 46
    // past their right.
    return seconds.adjusted(-slack, -slack, seconds.width() + slack, slack).intersected(bounds);
}
