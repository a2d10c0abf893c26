/*
 * Lays out and paints the hour over the minutes with a column of smaller texts beside them. The
 * timeline picks the entry for the current moment, texts turns it into strings, and layout
 * measures those strings and shrinks them until the row fits, giving paint a baseline for each
 * line. The redraw timing and the dirty rectangle rest on the same timeline, so a tick of the
 * seconds can repaint just their corner.
 */
#include "Faces/Clocks/StackedClockFace.h"

#include "Core/Time/DateText.h"
#include "Faces/Kit/Environment.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

namespace {

constexpr qreal MinimumScale = 0.5;
// These values index the lines, baselines, colours and m_lines arrays, so the order must stay the
// same in all of them.
enum Line { Hour, Minute, Weekday, Date, Seconds };

} // namespace

StackedClockFace::StackedClockFace(const ClockOptions &options)
    : OptionsClockLook(options)
{}

qreal StackedClockFace::unit(const QSizeF &size, qreal typeScale)
{
    // For 400 by 300 at a type scale of 1 this is the smaller of 144 and 150, so 144.
    return typeScale * qMin(0.36 * size.width(), 0.5 * size.height());
}

ClockTimeline StackedClockFace::timeline(const Environment &env) const
{
    // A face that is not the current one gets no seconds timeline, even with the option on.
    return ClockTimeline::clockTimeline(options().seconds && env.isCurrentFace);
}

StackedClockFace::Texts StackedClockFace::texts(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return {};
    const QLocale locale;
    const ClockReading r = reading(entry, options().hours);
    // The seconds text follows the option alone, not the current face, so the column keeps its
    // seconds line when the face stops being current.
    return {r.hour,
            r.minute,
            DateText::weekdayName(DateText::weekday(entry.date()), locale, DateText::Width::Full),
            DateText::date(entry.date(), locale, QStringLiteral("MMMMd")),
            options().seconds ? r.second : QString()};
}

StackedClockFace::Layout StackedClockFace::layout(const QRectF &bounds,
                                                  qreal typeScale,
                                                  const Texts &texts) const
{
    using Digits = ClockTextLine::Digits;
    const ClockFont face = options().font;
    const qreal room = bounds.width() * 0.96;
    const qreal roomHigh = bounds.height() * 0.96;
    Layout result;
    qreal m = unit(bounds.size(), typeScale);
    const qreal smallest = m * MinimumScale;
    qreal stackInk = 0;
    qreal capHeight = 0;
    qreal step = 0;
    qreal stackWidth = 0;
    qreal sideWidth = 0;
    qreal sideHeight = 0;
    // Text widths don't scale exactly with the font size, so each pass measures again. A row of
    // 480 in a room of 384 gives a factor of 0.8, and m goes from 144 to about 114, the 0.99
    // leaving a little spare. It stops on a fit, at half the first size or after six passes.
    for (int attempt = 0; attempt < 6; ++attempt) {
        result.unit = m;
        const QFont digits = clockFont(face, ClockTextRole::Time, m, QFont::Bold);
        result.lines[Hour] = ClockTextLine::measure(digits, texts.hour, Digits::Fixed);
        result.lines[Minute] = ClockTextLine::measure(digits, texts.minute, Digits::Fixed);
        result.lines[Weekday] = ClockTextLine::measure(clockFont(face,
                                                                 ClockTextRole::Detail,
                                                                 0.14 * m,
                                                                 QFont::DemiBold),
                                                       texts.weekday);
        result.lines[Date] = ClockTextLine::measure(clockFont(face,
                                                              ClockTextRole::Detail,
                                                              0.14 * m,
                                                              QFont::Medium),
                                                    texts.date);
        result.lines[Seconds]
            = ClockTextLine::measure(clockFont(face, ClockTextRole::Time, 0.22 * m, QFont::Medium),
                                     texts.seconds,
                                     Digits::Fixed);
        capHeight = QFontMetricsF(digits).capHeight();
        // The two lines overlap by 0.2 m; digits have no descenders, so the
        // ink runs from the hour's cap height to the minute's baseline. A
        // face whose digits fill its whole line (the LCD one) keeps a gap.
        step = qMax(result.lines[Hour].height() - 0.2 * m, capHeight + 0.08 * m);
        // With m 100, a line height of 120 and a cap height of 70, step is 100 and the ink 170. If
        // line and cap height are both 90, step is 98, which leaves a gap of 8.
        stackInk = capHeight + step;
        stackWidth = qMax(result.lines[Hour].width, result.lines[Minute].width);
        sideWidth = qMax(result.lines[Weekday].width, result.lines[Date].width);
        sideHeight = result.lines[Weekday].height() + 0.04 * m + result.lines[Date].height();
        // The gaps added here must match the steps of y further down, or the column is no longer
        // centred.
        if (!texts.seconds.isEmpty()) {
            sideWidth = qMax(sideWidth, result.lines[Seconds].width);
            sideHeight += 0.04 * m + 0.06 * m + result.lines[Seconds].height();
        }
        const qreal width = stackWidth + 0.18 * m + sideWidth;
        const qreal factor = qMin(room / width, roomHigh / qMax(stackInk, sideHeight));
        if (factor >= 1 || m <= smallest)
            break;
        m = qMax(smallest, m * factor * 0.99);
    }
    // Long names the half size cannot hold are cut short.
    const qreal sideRoom = qMax<qreal>(1, room - stackWidth - 0.18 * m);
    // The minimum scale of 1.0 rules out further shrinking. sideWidth is capped too, so the row is
    // centred by the width it really takes.
    for (int i : {Weekday, Date, Seconds}) {
        auto &line = result.lines[i];
        if (line.width > sideRoom)
            line = ClockTextLine::fit(line.font, line.text, sideRoom, 1.0, line.digits);
        sideWidth = qMin(sideWidth, sideRoom);
    }

    const qreal rowWidth = stackWidth + 0.18 * m + sideWidth;
    const qreal left = bounds.center().x() - rowWidth / 2;
    const qreal cy = bounds.center().y();
    // The ink, not the line boxes, is centred: the minute's baseline ends up half of stackInk
    // below cy. A cap height of 70 and a step of 100 put the baselines at cy - 15 and cy + 85.
    const qreal hourBaseline = cy - stackInk / 2 + capHeight;
    const qreal minuteBaseline = hourBaseline + step;
    result.baselines[Hour] = QPointF(left + (stackWidth - result.lines[Hour].width) / 2,
                                     hourBaseline);
    result.baselines[Minute] = QPointF(left + (stackWidth - result.lines[Minute].width) / 2,
                                       minuteBaseline);
    const qreal sideLeft = left + stackWidth + 0.18 * m;
    qreal y = cy - sideHeight / 2;
    result.baselines[Weekday] = QPointF(sideLeft, y + result.lines[Weekday].ascent);
    y += result.lines[Weekday].height() + 0.04 * m;
    result.baselines[Date] = QPointF(sideLeft, y + result.lines[Date].ascent);
    y += result.lines[Date].height() + 0.04 * m + 0.06 * m;
    result.baselines[Seconds] = QPointF(sideLeft, y + result.lines[Seconds].ascent);
    result.seconds = QRectF(sideLeft,
                            y,
                            result.lines[Seconds].width,
                            result.lines[Seconds].height());
    return result;
}

QString StackedClockFace::accessibleName(const Environment &env) const
{
    return dateAndTimeName(env);
}

void StackedClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Texts shown = texts(env);
    // An empty hour means texts found no valid entry.
    if (shown.hour.isEmpty() || bounds.isEmpty())
        return;
    const Layout lines = layout(bounds, env.faceTypeScale, shown);
    const QColor colours[] = {colour(env.theme.primary),
                              colour(env.theme.accent),
                              colour(env.theme.primary),
                              colour(env.theme.secondary),
                              colour(env.theme.secondary)};
    for (int i = Hour; i <= Seconds; ++i)
        m_lines[i].draw(painter, lines.baselines[i], lines.lines[i], colours[i]);
}

Redraw StackedClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF StackedClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (line.period != ClockTimeline::Period::Second || !entry.isValid())
        return bounds;
    // Compares this second's texts with the next one's, leaving the seconds out. When anything
    // else differs, as from 10:41:59 to 10:42:00, the whole face is dirty, since new digits can
    // also change the layout.
    Environment later = env;
    later.now = entry.addSecs(1);
    const Texts shown = texts(env);
    Texts next = texts(later);
    next.seconds = shown.seconds;
    if (!(shown == next))
        return bounds;
    const QRectF seconds = layout(bounds, env.faceTypeScale, shown).seconds;
    // The line starts at a fixed left edge and wider digits grow to the right, so that side gets a
    // whole extra width. A 30 by 30 rectangle has a slack of 6 and becomes 72 by 42 before it is
    // cut to the bounds.
    const qreal slack = qMax<qreal>(2, 0.2 * seconds.height());
    return seconds.adjusted(-slack, -slack, seconds.width() + slack, slack).intersected(bounds);
}
