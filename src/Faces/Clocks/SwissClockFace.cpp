/*
 * Lays out and paints a very large hour at a left margin, with a column of minutes, an accent
 * square, weekday, date and optional seconds to its right. As in a pipeline, the timeline gives an
 * entry, texts makes strings of it, layout measures and places them, and paint draws the result.
 * All sizes come from one base length, and one common scale shrinks the row when it is too wide.
 * The dirty rectangle uses the same texts and layout to confine a seconds tick to a small area.
 */
#include "Faces/Clocks/SwissClockFace.h"

#include "Core/Time/DateText.h"
#include "Faces/Kit/Environment.h"

#include <QLocale>
#include <QPainter>

namespace {

constexpr qreal MinimumScale = 0.4;
constexpr qreal LeftInset = 0.09;
constexpr qreal RightInset = 0.06;

} // namespace

SwissClockFace::SwissClockFace(const ClockOptions &options)
    : OptionsClockLook(options)
{}

qreal SwissClockFace::base(const QSizeF &size, qreal typeScale)
{
    // For 400 by 300 at a type scale of 1 this is the smaller of 248 and 300, so 248.
    return typeScale * qMin(0.62 * size.width(), size.height());
}

ClockTimeline SwissClockFace::timeline(const Environment &env) const
{
    // Seconds tick only on the current face; elsewhere the text may still include them, because
    // texts looks at the option alone.
    return ClockTimeline::clockTimeline(options().seconds && env.isCurrentFace);
}

SwissClockFace::Texts SwissClockFace::texts(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return {};
    const QLocale locale;
    const ClockReading r = reading(entry, options().hours);
    const QString weekday = DateText::weekdayName(DateText::weekday(entry.date()),
                                                  locale,
                                                  DateText::Width::Full);
    // Upper case goes through the locale because it depends on the language: a Turkish i can
    // become a dotted capital.
    return {r.hour,
            r.minute,
            locale.toUpper(weekday),
            DateText::date(entry.date(), locale, QStringLiteral("MMMMd")),
            options().seconds ? r.second : QString()};
}

SwissClockFace::Layout SwissClockFace::layout(const QRectF &bounds,
                                              qreal typeScale,
                                              const Texts &texts) const
{
    using Digits = ClockTextLine::Digits;
    Layout result;
    const qreal b = base(bounds.size(), typeScale);
    result.base = b;
    const ClockFont face = options().font;
    const qreal left = bounds.left() + LeftInset * bounds.width();
    const qreal room = bounds.width() * (1 - LeftInset - RightInset);

    QFont hourFont = clockFont(face, ClockTextRole::Time, 0.66 * b, QFont::Black);
    // Absolute spacing is in pixels, so it is derived from the base like the font size. At a base
    // of 248 this draws the digits about 5 pixels closer together.
    hourFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.02 * b);
    QFont minuteFont = clockFont(face, ClockTextRole::Time, 0.3 * b, QFont::Black);
    minuteFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.008 * b);
    QFont weekdayFont = clockFont(face, ClockTextRole::Detail, 0.045 * b, QFont::Bold);
    weekdayFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.006 * b);
    const QFont dateFont = clockFont(face, ClockTextRole::Detail, 0.045 * b, QFont::Medium);
    const QFont secondsFont = clockFont(face, ClockTextRole::Time, 0.06 * b, QFont::Bold);

    // The hour takes what it needs first, the side column the rest, and
    // both shrink together when the row is wider than the room.
    const qreal gap = 0.05 * b;
    const auto measureAll = [&](qreal scale) {
        const auto scaled = [scale](QFont f) {
            // Starts from the unscaled font on each pass, so rounding doesn't build up. The size
            // is read in pixels, so the fonts must be set in pixels, and it stays at least 1
            // because Qt rejects a pixel size of 0. Absolute spacing doesn't follow the size and
            // is scaled by hand.
            f.setPixelSize(qMax(1, qRound(f.pixelSize() * scale)));
            f.setLetterSpacing(QFont::AbsoluteSpacing, f.letterSpacing() * scale);
            return f;
        };
        // Each call overwrites the measured lines in result, so they belong to the last scale
        // tried.
        result.hour = ClockTextLine::measure(scaled(hourFont), texts.hour, Digits::Fixed);
        result.side = {ClockTextLine::measure(scaled(minuteFont), texts.minute, Digits::Fixed),
                       ClockTextLine::measure(scaled(weekdayFont), texts.weekday),
                       ClockTextLine::measure(scaled(dateFont), texts.date),
                       ClockTextLine::measure(scaled(secondsFont), texts.seconds, Digits::Fixed)};
        qreal side = 0;
        for (const auto &line : result.side)
            side = qMax(side, line.width);
        return result.hour.width + gap * scale + side;
    };
    qreal scale = 1;
    // Only the width is tested. A row of 500 in a room of 340 gives a scale of 340 / 500 * 0.99,
    // about 0.67. The loop ends on a fit, at the minimum scale or after five passes.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const qreal width = measureAll(scale);
        if (width <= room || scale <= MinimumScale)
            break;
        scale = qMax(MinimumScale, scale * room / width * 0.99);
    }
    // Still too wide at the smallest size: the side texts are cut short.
    const qreal sideLeft = left + result.hour.width + gap * scale;
    // What is left between the hour and the right inset. It can fall below zero when the hour
    // alone fills the row, hence the limit of 1 when cutting.
    const qreal sideRoom = bounds.left() + bounds.width() * (1 - RightInset) - sideLeft;
    for (auto &line : result.side) {
        if (line.width > sideRoom)
            line = ClockTextLine::fit(line.font,
                                      line.text,
                                      qMax<qreal>(1, sideRoom),
                                      1.0,
                                      line.digits);
    }

    // The side column, from its top.
    const qreal spacing = 0.025 * b * scale;
    const qreal square = 0.07 * b * scale;
    // This sum must take the same steps as y below, in the order minutes, square, weekday, date,
    // seconds. At a base of 248 and scale 1 the spacing is 6.2 and the square 17.4.
    qreal sideHeight = result.side[0].height() + spacing + square + spacing
                       + result.side[1].height() + spacing + result.side[2].height();
    if (!texts.seconds.isEmpty())
        sideHeight += spacing + result.side[3].height();
    const qreal sideTop = 0.09 * b * scale;
    // The column starts a little below the hour's top, so that offset counts towards its height.
    // The taller of the two sets the row, which is centred vertically, while its left edge stays
    // at the inset.
    const qreal rowHeight = qMax(result.hour.height(), sideTop + sideHeight);
    const qreal top = bounds.center().y() - rowHeight / 2;

    result.hourBaseline = QPointF(left, top + result.hour.ascent);
    qreal y = top + sideTop;
    result.sideBaselines[0] = QPointF(sideLeft, y + result.side[0].ascent);
    y += result.side[0].height() + spacing;
    result.square = QRectF(sideLeft, y, square, square);
    y += square + spacing;
    result.sideBaselines[1] = QPointF(sideLeft, y + result.side[1].ascent);
    y += result.side[1].height() + spacing;
    result.sideBaselines[2] = QPointF(sideLeft, y + result.side[2].ascent);
    y += result.side[2].height() + spacing;
    result.sideBaselines[3] = QPointF(sideLeft, y + result.side[3].ascent);
    // Also filled in while seconds are off; dirtyRect uses it only when the timeline runs by the
    // second.
    result.seconds = QRectF(sideLeft, y, result.side[3].width, result.side[3].height());
    return result;
}

void SwissClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Texts shown = texts(env);
    // The hour is empty when there was no valid entry, and then nothing is drawn.
    if (shown.hour.isEmpty() || bounds.isEmpty())
        return;
    const Layout lines = layout(bounds, env.faceTypeScale, shown);
    const QColor primary = colour(env.theme.primary);
    const QColor secondary = colour(env.theme.secondary);
    m_hour.draw(painter, lines.hourBaseline, lines.hour, primary);
    m_side[0].draw(painter, lines.sideBaselines[0], lines.side[0], primary);
    painter.fillRect(lines.square, colour(env.theme.accent));
    m_side[1].draw(painter, lines.sideBaselines[1], lines.side[1], primary);
    m_side[2].draw(painter, lines.sideBaselines[2], lines.side[2], secondary);
    if (!shown.seconds.isEmpty())
        m_side[3].draw(painter, lines.sideBaselines[3], lines.side[3], secondary);
}

Redraw SwissClockFace::nextRedraw(const Environment &env) const
{
    return timeline(env).redraw();
}

QRectF SwissClockFace::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    if (line.period != ClockTimeline::Period::Second || !entry.isValid())
        return bounds;
    // Takes the texts one second on and evens out the seconds, so a remaining difference means the
    // minute or more has changed. The layout may then move, and the whole bounds are returned.
    Environment later = env;
    later.now = entry.addSecs(1);
    const Texts shown = texts(env);
    Texts next = texts(later);
    next.seconds = shown.seconds;
    if (!(shown == next))
        return bounds;
    const QRectF seconds = layout(bounds, env.faceTypeScale, shown).seconds;
    // Room for the widest pair of digits and anti-aliased edges.
    const qreal slack = qMax<qreal>(2, 0.2 * seconds.height());
    // The text is left-aligned, so the extra width goes on the right. A seconds box of 20 by 15
    // has a slack of 3 and grows to 46 by 21, then is cut to the bounds.
    return seconds.adjusted(-slack, -slack, seconds.width() + slack, slack).intersected(bounds);
}
