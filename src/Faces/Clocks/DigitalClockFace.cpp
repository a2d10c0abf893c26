/*
 * Shows the time, optional smaller seconds and the long date as centred lines, and works out how
 * little a tick has to redraw. The moment is cut to a timeline entry, the entry becomes texts, the
 * texts become a measured layout, and painting places the lines from that layout. The dirty
 * rectangle runs the same steps for the shown second and the one after it, so it agrees with what
 * painting does. Texts and layout are each cached for one key in mutable members, so const calls
 * do change state.
 */
#include "Faces/Clocks/DigitalClockFace.h"

#include "Core/Clocks/ClockHours.h"
#include "Core/Clocks/ClockReading.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

namespace {

// The share of the width kept free at each side.
constexpr qreal Inset = 0.04;
// The time row and the date each shrink to no less than this share of their wanted size before
// they are cut short.
constexpr qreal MinimumScale = 0.5;
// Anti-aliased edges reach a pixel past the measured line.
constexpr qreal Bleed = 1.0;

} // namespace

DigitalClockFace::DigitalClockFace(const ClockOptions &options)
    : m_options(options)
{
    Fonts::registerAll();
}

// The caches need no clearing here, because the options are part of what both of them are checked
// against.
bool DigitalClockFace::setOptions(const ClockOptions &options)
{
    if (m_options == options)
        return false;
    m_options = options;
    return true;
}

// Takes the smaller of a height and a width limit. A 400 by 200 face at type scale 1 gets min(100,
// 120) = 100 without seconds and min(100, 88) = 88 with them, which leaves room for the longer
// row.
qreal DigitalClockFace::base(const QSizeF &size, qreal typeScale, bool seconds)
{
    const qreal k = seconds ? 0.22 : 0.3;
    return typeScale * qMin(size.height() * 0.5, size.width() * k);
}

ClockTimeline DigitalClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::clockTimeline(m_options.seconds && env.isCurrentFace);
}

// Returns empty texts for an invalid moment, which painting takes as nothing to draw. With seconds
// on but the face not current, entries fall on whole minutes, so the seconds read 00.
DigitalClockFace::Texts DigitalClockFace::texts(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return {};
    // Counted on the wall clock, so a change of offset starts a new minute.
    const qint64 local = entry.toSecsSinceEpoch() + entry.offsetFromUtc();
    // Rounds down before the epoch too: -1 gives minute -1 and second 59, where plain division
    // would give minute 0 and second -1.
    const qint64 minute = local >= 0 ? local / 60 : (local - 59) / 60;
    if (!m_minuteTexts || m_minuteTexts->minute != minute || m_minuteTexts->options != m_options) {
        const QLocale locale;
        const ClockReading reading = ClockReading::at(entry,
                                                      twentyFour(m_options.hours, locale),
                                                      entry.timeZone());
        m_minuteTexts = MinuteTexts{minute,
                                    m_options,
                                    reading.text(false),
                                    ClockTimeline::longDate(entry.date(), locale)};
    }
    const int second = int(local - minute * 60);
    return {m_minuteTexts->time,
            m_options.seconds ? QStringLiteral("%1").arg(second, 2, 10, QLatin1Char('0'))
                              : QString(),
            m_minuteTexts->date};
}

Redraw DigitalClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

// Narrows a tick to the seconds' cells, and falls back to the whole bounds whenever anything else
// could move or change.
QRectF DigitalClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    if (line.period != ClockTimeline::Period::Second || bounds.isEmpty())
        return bounds;
    const QDateTime entry = line.entry(env.moment());
    if (!entry.isValid())
        return bounds;
    Environment later = env;
    later.now = entry.addSecs(1);
    const Texts shown = texts(env);
    const Texts next = texts(later);
    // A new minute may bring a new hour, date or width: the whole face.
    if (shown.seconds.isEmpty() || shown.time != next.time || shown.date != next.date)
        return bounds;
    const Layout before = layout(bounds.size(), env.faceTypeScale, shown);
    const Layout after = layout(bounds.size(), env.faceTypeScale, next);
    // The row is centred, so a new width shifts the time as well, and a new height shifts every
    // line.
    if (before.rowWidth != after.rowWidth || before.height() != after.height()
        || before.seconds.font != after.seconds.font)
        return bounds;
    // These positions repeat the arithmetic of paint and drawTime; a change there has to be made
    // here too, or old digits stay behind.
    const qreal top = bounds.center().y() - before.height() / 2;
    const qreal baseline = top + before.rowAscent;
    const qreal left = bounds.center().x() - before.rowWidth / 2 + before.time.width + before.gap;
    const QRectF seconds(left,
                         baseline - before.seconds.ascent,
                         qMax(before.seconds.width, after.seconds.width),
                         before.seconds.height());
    // Glyphs may overhang their cells a little.
    const qreal slack = qMax<qreal>(2, 0.1 * before.seconds.height());
    // Seconds 40 high get a margin of 4 on each side; those 20 high or less get the minimum of 2.
    return seconds.adjusted(-slack, -slack, slack, slack).intersected(bounds);
}

QString DigitalClockFace::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    return moment.isValid() ? QLocale().toString(moment.time(), QLocale::ShortFormat) : QString();
}

void DigitalClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Texts shown = texts(env);
    if (shown.time.isEmpty() || bounds.isEmpty())
        return;
    const Layout lines = layout(bounds.size(), env.faceTypeScale, shown);
    const QPointF top(bounds.center().x(), bounds.center().y() - lines.height() / 2);
    drawTime(painter, top, lines, env);
    drawDate(painter, top, lines, env);
}

DigitalClockFace::Layout DigitalClockFace::layout(const QSizeF &size,
                                                  qreal typeScale,
                                                  const Texts &texts) const
{
    // Seconds sit in fixed digit cells: the next second takes the same room.
    LayoutKey key{size, typeScale, m_options, texts.time, texts.date, texts.seconds.size()};
    // One layout is kept. The key holds the length of the seconds rather than their digits, so a
    // tick finds it again without measuring.
    if (!m_layout || !(m_layout->first == key))
        m_layout = std::pair(std::move(key), measureLayout(size, typeScale, texts));
    Layout result = m_layout->second;
    // The cached layout still carries the seconds it was measured with, so the current ones
    // replace them in the copy.
    result.seconds.text = texts.seconds;
    return result;
}

// Width is settled inside layoutAt; this adds the height limit around it by trying smaller base
// sizes.
DigitalClockFace::Layout DigitalClockFace::measureLayout(const QSizeF &size,
                                                         qreal typeScale,
                                                         const Texts &texts) const
{
    const qreal width = size.width() * (1 - 2 * Inset) - 2 * Bleed;
    const qreal height = size.height() - 2 * Bleed;
    qreal base = DigitalClockFace::base(size, typeScale, m_options.seconds);
    Layout result = layoutAt(base, width, texts);
    // The stack keeps inside the face whatever the type scale asks for.
    for (int attempt = 0; attempt < 4 && result.height() > height && base > 1; ++attempt) {
        // The extra 2% makes up for font metrics that don't scale exactly. With 100 available and
        // 125 measured, the base is multiplied by 0.8 * 0.98 = 0.784. The loop stops after four
        // tries, or once the base is 1 or less.
        base *= height / result.height() * 0.98;
        result = layoutAt(base, width, texts);
    }
    return result;
}

// Measures all three lines for one base size; gap, spacing and the smaller fonts are fractions of
// it, so the stack scales as a whole.
DigitalClockFace::Layout DigitalClockFace::layoutAt(qreal base,
                                                    qreal width,
                                                    const Texts &texts) const
{
    using Digits = ClockTextLine::Digits;
    const ClockFont face = m_options.font;
    Layout result;
    result.spacing = 0.08 * base;

    // The time and its seconds shrink together so they keep their
    // proportions on the shared baseline.
    qreal scale = 1.0;
    for (int attempt = 0; attempt < 6; ++attempt) {
        result.time = ClockTextLine::measure(clockFont(face,
                                                       ClockTextRole::Time,
                                                       scale * base,
                                                       QFont::DemiBold),
                                             texts.time,
                                             Digits::Fixed);
        result.gap = texts.seconds.isEmpty() ? 0 : 0.06 * base * scale;
        result.seconds = texts.seconds.isEmpty()
                             ? ClockTextLine::Fit{}
                             : ClockTextLine::measure(clockFont(face,
                                                                ClockTextRole::Time,
                                                                scale * 0.4 * base,
                                                                QFont::Medium),
                                                      texts.seconds,
                                                      Digits::Fixed);
        result.rowWidth = result.time.width + result.gap + result.seconds.width;
        // The minimum scale is measured before the loop gives up, so the result always matches the
        // fonts it holds.
        if (result.rowWidth <= width || scale <= MinimumScale)
            break;
        // A row of 400 in a width of 300 goes to scale 0.7425; one of 800 would go to 0.37 and is
        // held at 0.5.
        scale = qMax(MinimumScale, scale * width / result.rowWidth * 0.99);
    }
    if (result.rowWidth > width) {
        // Still too wide at half size: cut the time short rather than spill.
        const qreal room = qMax<qreal>(0, width - result.gap - result.seconds.width);
        // A minimum scale of 1.0 forbids more shrinking, so the time is only cut and keeps its
        // proportion to the seconds.
        result.time = ClockTextLine::fit(result.time.font, texts.time, room, 1.0, Digits::Fixed);
        result.rowWidth = result.time.width + result.gap + result.seconds.width;
    }
    // Both texts share a baseline, so the row takes the larger ascent and the larger descent,
    // which may come from different fonts.
    result.rowAscent = qMax(result.time.ascent, result.seconds.ascent);
    result.rowHeight = result.rowAscent + qMax(result.time.descent, result.seconds.descent);

    // The date is fitted from the base alone: a time row that had to shrink doesn't make the date
    // smaller.
    result.date
        = ClockTextLine::fit(clockFont(face, ClockTextRole::Detail, 0.16 * base, QFont::Medium),
                             texts.date,
                             width,
                             MinimumScale,
                             Digits::Fixed);
    return result;
}

// The point passed as top is the horizontal centre and the upper edge of the stack, not its left
// corner.
void DigitalClockFace::drawTime(QPainter &painter,
                                const QPointF &top,
                                const Layout &layout,
                                const Environment &env) const
{
    const qreal baseline = top.y() + layout.rowAscent;
    const qreal left = top.x() - layout.rowWidth / 2;
    m_time.draw(painter, QPointF(left, baseline), layout.time, env.theme.primary.toColor());
    if (!layout.seconds.text.isEmpty()) {
        m_seconds.draw(painter,
                       QPointF(left + layout.time.width + layout.gap, baseline),
                       layout.seconds,
                       env.theme.secondary.toColor());
    }
}

void DigitalClockFace::drawDate(QPainter &painter,
                                const QPointF &top,
                                const Layout &layout,
                                const Environment &env) const
{
    const qreal baseline = top.y() + layout.rowHeight + layout.spacing + layout.date.ascent;
    m_date.draw(painter,
                QPointF(top.x() - layout.date.width / 2, baseline),
                layout.date,
                env.theme.secondary.toColor());
}
