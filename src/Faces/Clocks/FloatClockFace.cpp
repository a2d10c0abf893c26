/*
 * Draws the time as a row of large overlapping digits without separators, and rolls the digits
 * that change. digits() gives the text for the timeline's entry, layout() turns it into placed and
 * coloured glyphs, and drawGlyph() paints each from a cached image. paint() remembers the entry it
 * drew and starts a roll only if the entry just before was on screen. nextRedraw() reads that
 * memory, so it asks for roll frames only after paint() has begun a roll.
 */
#include "Faces/Clocks/FloatClockFace.h"

#include "Core/Look/Theme.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

#include <cmath>

namespace {

// The part of the digit size by which neighbours overlap.
constexpr qreal Overlap = 0.12;
constexpr qreal Nudge = 0.035;
// Below 1, so that where two digits overlap the lower one shows through a little.
constexpr qreal Opacity = 0.94;
// How far a rolling digit travels, in digit sizes.
constexpr qreal RollTravel = 0.55;

QFont digitFont(qreal size)
{
    return ClockLook::font(Fonts::Rounded, size, QFont::Black);
}

} // namespace

FloatClockFace::FloatClockFace(const ClockOptions &options)
    : OptionsClockLook(options)
{}

const QList<RGB> &FloatClockFace::colours()
{
    // Channels are fractions of 1. layout() picks with i % 4, so the list must not become shorter
    // than four.
    static const QList<RGB> list = {{255 / 255.0, 111 / 255.0, 174 / 255.0},
                                    {255 / 255.0, 179 / 255.0, 64 / 255.0},
                                    {56 / 255.0, 182 / 255.0, 232 / 255.0},
                                    {123 / 255.0, 216 / 255.0, 143 / 255.0}};
    return list;
}

// The divisor is the row's width in digit sizes: n digits of 0.7 less n - 1 overlaps of 0.12 make
// 0.58 n + 0.12. Four digits in 800 by 400 give min(720 / 2.44, 312), about 295. A typeScale above
// 1 has no effect; a smaller one shrinks the row.
qreal FloatClockFace::size(const QSizeF &area, qreal typeScale, int characters)
{
    return qMin(0.9 * area.width() / (0.58 * characters + 0.12), 0.78 * area.height())
           * qMin<qreal>(1, typeScale);
}

ClockTimeline FloatClockFace::timeline(const Environment &env) const
{
    return ClockTimeline::clockTimeline(options().seconds && env.isCurrentFace);
}

// Hour, minute and seconds run together, so 9:41 without a leading zero is "941". The length can
// therefore change with the hour, which paint() checks before rolling.
QString FloatClockFace::digits(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return {};
    const ClockReading r = reading(entry, options().hours);
    return r.hour + r.minute + (options().seconds ? r.second : QString());
}

// Places each digit by its own advance, so a narrow digit takes less room than a wide one. Empty
// text gives an empty list.
QList<FloatClockFace::Glyph> FloatClockFace::layout(const QRectF &bounds,
                                                    const Environment &env,
                                                    const QString &text) const
{
    QList<Glyph> glyphs;
    const int n = int(text.size());
    if (n == 0)
        return glyphs;
    qreal N = size(bounds.size(), env.faceTypeScale, n);
    QFontMetricsF metrics(digitFont(N));
    qreal width = -Overlap * N * (n - 1);
    for (QChar c : text)
        width += metrics.horizontalAdvance(c);
    // The rounded face's digits run wider than the row's formula allows
    // for some widths: keep the row inside the area.
    if (width > bounds.width() * 0.96) {
        // Advances grow nearly in step with the size, so one correction is enough. The width is
        // measured again because the starting x depends on it.
        N *= bounds.width() * 0.96 / width;
        metrics = QFontMetricsF(digitFont(N));
        width = -Overlap * N * (n - 1);
        for (QChar c : text)
            width += metrics.horizontalAdvance(c);
    }
    const qreal capHeight = metrics.capHeight();
    qreal x = bounds.center().x() - width / 2;
    for (int i = 0; i < n; ++i) {
        const qreal advance = metrics.horizontalAdvance(text.at(i));
        // Even places sit higher and odd ones lower: at a size of 200 that is 7 up or 7 down.
        const qreal nudge = (i % 2 == 0 ? -Nudge : Nudge) * N;
        // The colour goes with the place, not the digit, so a digit that changes keeps its colour.
        // At night the whole row takes the text colour.
        const QColor colour = env.theme.isNight ? env.theme.primary.toColor()
                                                : colours().at(i % 4).toColor();
        glyphs.append(
            {text.at(i), colour, QPointF(x, bounds.center().y() + capHeight / 2 + nudge), advance});
        x += advance - Overlap * N;
    }
    return glyphs;
}

QDateTime FloatClockFace::previousEntry(const Environment &env) const
{
    const ClockTimeline line = timeline(env);
    const QDateTime entry = line.entry(env.moment());
    return entry.isValid() ? entry.addSecs(line.period == ClockTimeline::Period::Second ? -1 : -60)
                           : QDateTime();
}

// How long ago the entry began, while the roll is still settling. Reduced motion isn't checked
// here, because paint() then fades the digits instead of moving them.
std::optional<double> FloatClockFace::rollTime(const Environment &env) const
{
    if (!env.isCurrentFace)
        return std::nullopt;
    const QDateTime entry = timeline(env).entry(env.moment());
    if (!entry.isValid())
        return std::nullopt;
    const double t = entry.msecsTo(env.moment()) / 1000.0;
    if (t >= Roll.settlingSeconds())
        return std::nullopt;
    return t;
}

// Draws one digit, moved by dy, from an image cached per character and colour. The images are made
// at full strength and the opacity is applied when they are drawn, so the frames of a fade share
// one image.
void FloatClockFace::drawGlyph(
    QPainter &painter, const Glyph &glyph, qreal size, qreal dy, qreal opacity) const
{
    if (opacity <= 0.001)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // All cached images belong to one size in device pixels, and another size empties the cache.
    // Drawing by turns at two sizes would render the digits anew each time.
    if (m_glyphSize != size * ratio) {
        m_glyphs.clear();
        m_glyphSize = size * ratio;
    }
    // The character, then the colour as hex: a 4 in opaque 255, 111, 174 becomes "4ffff6fae".
    const QString key = QString(glyph.character) + QString::number(glyph.colour.rgba(), 16);
    auto found = m_glyphs.constFind(key);
    // Only the glyph's ink, with a little room for anti-aliasing: blending
    // large empty margins costs more than the glyph.
    const QFont font = digitFont(size);
    const QRectF ink = QFontMetricsF(font).boundingRect(glyph.character).adjusted(-2, -2, 2, 2);
    if (found == m_glyphs.constEnd()) {
        QImage image(QSize(qMax(1, int(std::ceil(ink.width() * ratio))),
                           qMax(1, int(std::ceil(ink.height() * ratio)))),
                     QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setRenderHint(QPainter::Antialiasing);
        p.setFont(font);
        p.setPen(glyph.colour);
        // The ink box is relative to the baseline origin, and its top is usually negative.
        // Subtracting its corner brings the ink into the image; adding it again below puts the
        // digit back on its baseline.
        p.drawText(-ink.topLeft(), QString(glyph.character));
        p.end();
        found = m_glyphs.insert(key, image);
    }
    painter.save();
    // Multiplied into the painter's own opacity, so a fade of the whole face still works: a
    // half-faded digit is drawn at 0.47 of it.
    painter.setOpacity(painter.opacity() * opacity * Opacity);
    painter.drawImage(glyph.baseline + ink.topLeft() + QPointF(0, dy), *found);
    painter.restore();
}

QString FloatClockFace::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    if (!moment.isValid())
        return {};
    const QLocale locale;
    if (!options().seconds)
        return locale.toString(moment.time(), QLocale::ShortFormat);
    // The short format with its seconds put back.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // "h:mm AP" becomes "h:mm:ss AP". A format that already has seconds is left alone, so they
    // can't appear twice.
    if (!format.contains(QLatin1Char('s')))
        format.replace(QStringLiteral("mm"), QStringLiteral("mm:ss"));
    return locale.toString(moment.time(), format);
}

void FloatClockFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    const QString shown = digits(env);
    if (shown.isEmpty() || bounds.isEmpty())
        return;
    const std::optional<double> t = rollTime(env);
    const QDateTime previous = previousEntry(env);
    // Compared before m_painted changes. The first frame of a new entry sets m_rollEntry, and the
    // following frames go on rolling through it. If the last paint was longer ago than one entry,
    // the new digits appear at rest.
    if (t && m_painted == previous)
        m_rollEntry = entry;
    m_painted = entry;
    QString old;
    if (t && m_rollEntry == entry) {
        Environment before = env;
        before.now = previous;
        old = digits(before);
    }
    const QList<Glyph> glyphs = layout(bounds, env, shown);
    const qreal N = size(bounds.size(), env.faceTypeScale, int(shown.size()));
    // A change of length (seconds switched, a 12-hour hour gaining a digit)
    // resizes everything: no roll then.
    const bool rolling = !old.isEmpty() && old.size() == shown.size();
    const double x = rolling ? Roll.progress(*t) : 1.0;
    // The old text gets its own layout, since its digits may have other widths and so other
    // positions.
    const QList<Glyph> before = rolling ? layout(bounds, env, old) : QList<Glyph>();
    // At a size of 200 the travel is 110. With x at 0.25 the old digit is 27.5 up at 0.75 opacity,
    // and the new one 82.5 below its place at 0.25.
    const qreal travel = RollTravel * N;
    for (int i = 0; i < glyphs.size(); ++i) {
        // From 0941 to 0942 only the last digit rolls; the others are drawn in their new places.
        if (!rolling || old.at(i) == shown.at(i)) {
            drawGlyph(painter, glyphs[i], N, 0, 1);
            continue;
        }
        // Opacity must stay within 0 and 1, while the movement uses x as it comes.
        const qreal fade = qBound(0.0, x, 1.0);
        if (reduceMotion()) {
            drawGlyph(painter, before[i], N, 0, 1 - fade);
            drawGlyph(painter, glyphs[i], N, 0, fade);
        } else {
            // Counting up: the old digit leaves upwards, the new one comes
            // from below.
            drawGlyph(painter, before[i], N, -x * travel, 1 - fade);
            drawGlyph(painter, glyphs[i], N, (1 - x) * travel, fade);
        }
    }
}

// Asks for the next frame only while a roll that paint() started is running and the digits differ.
// Otherwise the timeline says when the next change is due.
Redraw FloatClockFace::nextRedraw(const Environment &env) const
{
    const QDateTime entry = timeline(env).entry(env.moment());
    if (rollTime(env) && m_rollEntry == entry) {
        Environment before = env;
        before.now = previousEntry(env);
        if (digits(before) != digits(env))
            return Redraw::NextFrame;
    }
    return timeline(env).redraw();
}
