/*
 * Draws the break page: a streak row with a flame, the balance ring beside three figures, the dots
 * of the week, and a notice while breaks are off. layout() does the measuring from the bounds, the
 * environment's moment and the controller's stats, and both paint() and accessibleParts() place
 * their parts from its result, so what is read out sits where it is drawn. The layout is worked
 * out anew on each call.
 */
#include "Faces/Breaks/BreakFace.h"

#include "Core/Breaks/BreakController.h"
#include "Faces/Breaks/BreakFaceParts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    // QFont takes only pixel sizes above zero, so a tiny scale ends at 1.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

static QColor colour(const RGB &rgb, qreal alpha = 1)
{
    return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b), float(alpha));
}

// The controller may be null; the face then shows the figures of empty stats.
BreakFace::BreakFace(const BreakController *breaks)
    : m_breaks(breaks)
{}

bool BreakFace::setSettings(bool on, int everyMinutes)
{
    // False tells the caller that neither value changed.
    if (m_on == on && m_every == everyMinutes)
        return false;
    m_on = on;
    m_every = everyMinutes;
    return true;
}

QString BreakFace::streakText(int streak)
{
    return streak == 1 ? QStringLiteral("1-day streak")
                       : QStringLiteral("%1-day streak").arg(streak);
}

QString BreakFace::breaksTakenText(int taken, int skipped)
{
    // Skipped breaks count towards the total: 3 taken and 1 skipped read "3 of 4". With neither
    // there is no total worth showing.
    if (taken + skipped <= 0)
        return QStringLiteral("None yet");
    return QStringLiteral("%1 of %2").arg(taken).arg(taken + skipped);
}

Redraw BreakFace::nextRedraw(const Environment &) const
{
    return Redraw::NextMinute;
}

// One line, shrunk to half its size at most, then elided.
static void drawLine(QPainter &painter, const QRectF &box, const QString &text, QFont font, int align)
{
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    if (natural > box.width() && natural > 0) {
        // Text 300 wide in a box of 200 scales by 0.67, so 40 pixels become 27. In a box of 100
        // the scale stops at 0.5, giving 20 pixels, and the elision below cuts the rest.
        const qreal scale = std::max(0.5, box.width() / natural);
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * scale)));
    }
    painter.setFont(font);
    // Measured again with the font as it now is, since rounding the pixel size can leave the text
    // slightly wider than the box.
    const QString shown = QFontMetricsF(font).elidedText(text, Qt::ElideRight, box.width());
    painter.drawText(box, align | Qt::AlignVCenter | Qt::TextDontClip, shown);
}

QString BreakFace::accessibleName(const Environment &env) const
{
    const QDateTime now = env.moment();
    if (!now.isValid())
        return {};
    const BreakStats empty;
    const BreakStats &stats = m_breaks ? m_breaks->stats() : empty;
    // Only the balance is filled in, as the ring serves here just for its label. The interval is
    // passed on in seconds.
    const BalanceRing ring{stats.day(now).balance(double(m_every) * 60)};
    return streakText(stats.streak(now)) + QStringLiteral(", ") + ring.accessibleLabel();
}

// Works in two passes: first it finds a scale at which the whole stack fits the height, then it
// places the rows from top to bottom at that scale, with y as the running top edge.
BreakFace::Layout BreakFace::layout(const QRectF &bounds, const Environment &env) const
{
    Layout out;
    const Theme &theme = env.theme;
    const QColor secondary = colour(theme.secondary);
    const QColor accent = colour(theme.accent);
    // The tighter side sets the scale. A type scale above 1 can push the stack past the page,
    // which the loop below corrects.
    qreal s = std::min(bounds.width() / BaseWidth, bounds.height() / BaseHeight)
              * env.faceTypeScale;
    const QDateTime now = env.moment();
    const BreakStats empty;
    const BreakStats &stats = m_breaks ? m_breaks->stats() : empty;
    const BreakDay today = stats.day(now);
    out.streak = stats.streak(now);

    // The height of the whole stack at a trial scale. It must add up the same rows and gaps as the
    // total further down, or the fitted scale will not match what is placed. Fonts are measured at
    // each trial because their whole pixel sizes do not grow evenly with the scale.
    const auto stackHeight = [&](qreal k) {
        const qreal label = QFontMetricsF(rounded(20 * k, QFont::Medium)).height();
        const qreal value = QFontMetricsF(rounded(40 * k, QFont::DemiBold)).height();
        // The row is as tall as the ring or the three figures, whichever is more; 40 is the two
        // gaps of 20 between the figures.
        const qreal balance = std::max(210 * k, 3 * (label + 2 * k + value) + 40 * k);
        const WeekDots probe{stats.week(now), now, 34 * k, accent, secondary};
        return 50 * k * 1.25 + 34 * k + balance + 34 * k + probe.size().height()
               + (m_on ? 0 : 34 * k + 22 * k * 1.3);
    };
    // The page reaches past the screen and drifts: the stack keeps the same
    // margin from the page's top and bottom as from its sides.
    const qreal room = bounds.height() * (1 - 2 * 0.04);
    // Only ever shrinks. On a page 1000 high the room is 920, so a stack of 1150 scales by 0.8 *
    // 0.99 = 0.792. The extra hundredth and the repeats absorb the rounding of font sizes.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qreal height = stackHeight(s);
        if (height <= room || height <= 0)
            break;
        s *= room / height * 0.99;
    }
    // Kept for paint(), which sizes the notice's font from it.
    out.s = s;

    const qreal pad = 0.04 * bounds.width();
    const qreal width = bounds.width() - 2 * pad;
    const qreal streakHeight = 50 * s * 1.25;
    const qreal ringSide = 210 * s;
    out.dots = WeekDots{stats.week(now), now, 34 * s, accent, secondary};
    const QSizeF dotsSize = out.dots.size();
    const qreal offHeight = m_on ? 0 : 22 * s * 1.3;
    const qreal label0 = QFontMetricsF(rounded(20 * s, QFont::Medium)).height();
    const qreal value0 = QFontMetricsF(rounded(40 * s, QFont::DemiBold)).height();
    const qreal balanceHeight = std::max(ringSide, 3 * (label0 + 2 * s + value0) + 40 * s);
    const qreal total = streakHeight + 34 * s + balanceHeight + 34 * s + dotsSize.height()
                        + (m_on ? 0 : 34 * s + offHeight);
    qreal y = bounds.center().y() - total / 2;

    // The streak row: a flame and the count, centred together.
    out.streakFont = rounded(50 * s, QFont::Bold);
    // The 62 is the flame's 50 plus the gap of 12. A streak text wider than what remains gets the
    // narrower box, and drawLine() shrinks it to fit.
    const qreal textWidth
        = std::min(QFontMetricsF(out.streakFont).horizontalAdvance(streakText(out.streak)),
                   width - 62 * s);
    const qreal rowWidth = 50 * s + 12 * s + textWidth;
    const qreal rowLeft = bounds.center().x() - rowWidth / 2;
    // The row is 1.25 times as tall as the flame, so the flame sits 6.25 * s below its top.
    out.flame = QRectF(rowLeft, y + (streakHeight - 50 * s) / 2, 50 * s, 50 * s);
    out.streakLine = QRectF(rowLeft + 62 * s, y, textWidth, streakHeight);
    y += streakHeight + 34 * s;

    // The balance row: the ring, then three statistics.
    out.label = rounded(20 * s, QFont::Medium);
    out.value = rounded(40 * s, QFont::DemiBold);
    const qreal labelHeight = QFontMetricsF(out.label).height();
    const qreal valueHeight = QFontMetricsF(out.value).height();
    // The rectangles stay empty until the loop below, because the column's width depends on all
    // three texts.
    out.stats = {{
        {QStringLiteral("Screen time"), screenTimeText(today.screen), {}, {}},
        {QStringLiteral("Breaks taken"), breaksTakenText(today.taken, today.skipped), {}, {}},
        {QStringLiteral("Longest session"), screenTimeText(today.longest), {}, {}},
    }};
    qreal statsWidth = 0;
    for (const Stat &stat : out.stats)
        statsWidth = std::max({statsWidth,
                               QFontMetricsF(out.label).horizontalAdvance(stat.label),
                               QFontMetricsF(out.value).horizontalAdvance(stat.value)});
    // The widest label or value sets the column, held to what the ring and the gap leave, and to 0
    // when they leave nothing.
    statsWidth = std::min(statsWidth, std::max<qreal>(0, width - ringSide - 56 * s));
    const qreal balanceWidth = ringSide + 56 * s + statsWidth;
    const qreal left = bounds.center().x() - balanceWidth / 2;
    out.ring = BalanceRing{today.balance(double(m_every) * 60),
                           ringSide,
                           accent,
                           colour(theme.secondary, 0.25),
                           colour(theme.primary)};
    out.ringCentre = QPointF(left + ringSide / 2, y + balanceHeight / 2);
    // These are the same terms as in balanceHeight, which is never less, so the figures never
    // start above their row.
    const qreal statsHeight = 3 * (labelHeight + 2 * s + valueHeight) + 2 * 20 * s;
    qreal sy = y + (balanceHeight - statsHeight) / 2;
    const qreal sx = left + ringSide + 56 * s;
    for (Stat &stat : out.stats) {
        stat.labelRect = QRectF(sx, sy, statsWidth, labelHeight);
        sy += labelHeight + 2 * s;
        stat.valueRect = QRectF(sx, sy, statsWidth, valueHeight);
        sy += valueHeight + 20 * s;
    }
    y += balanceHeight + 34 * s;

    out.dotsTopLeft = QPointF(bounds.center().x() - dotsSize.width() / 2, y);
    y += dotsSize.height();

    // While breaks are on the rectangle stays empty, which is how paint() and accessibleParts()
    // know to leave the notice out.
    if (!m_on)
        out.off = QRectF(bounds.left() + pad, y + 34 * s, width, offHeight);
    return out;
}

// One text for both the drawn notice and the one read aloud, so they cannot drift apart.
static const QString OffText = QStringLiteral(
    "Eye breaks are off. Turn them on in Settings \u203a Breaks.");

std::vector<AccessiblePart> BreakFace::accessibleParts(const QRectF &bounds,
                                                       const Environment &env) const
{
    // Without a valid moment there is no day to report, so nothing is offered, just as
    // accessibleName() returns an empty name.
    if (!env.moment().isValid())
        return {};
    const Layout laid = layout(bounds, env);
    std::vector<AccessiblePart> parts;
    const auto text = [&parts](const QRectF &rect, const QString &name) {
        parts.push_back({rect, name, {}, AccessibleRole::Text, {}});
    };
    // Flame and count are read as a single element covering both.
    text(laid.flame.united(laid.streakLine), streakText(laid.streak));
    const qreal side = laid.ring.side;
    text(QRectF(laid.ringCentre - QPointF(side / 2, side / 2), QSizeF(side, side)),
         laid.ring.accessibleLabel());
    // Label and value are joined into one name, such as "Breaks taken, 3 of 4".
    for (const Stat &stat : laid.stats)
        text(stat.labelRect.united(stat.valueRect), stat.label + QStringLiteral(", ") + stat.value);
    // One element per day. The cells must start from the same corner that paint() hands to the
    // dots, or they would lie beside the drawn ones.
    for (qsizetype i = 0; i < laid.dots.week.size(); ++i)
        text(laid.dots.cell(i, laid.dotsTopLeft), WeekDots::dayLabel(laid.dots.week.at(i)));
    if (!laid.off.isEmpty())
        text(laid.off, OffText);
    return parts;
}

void BreakFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = colour(env.theme.primary);
    const QColor secondary = colour(env.theme.secondary);
    const QColor accent = colour(env.theme.accent);
    const Layout laid = layout(bounds, env);

    // The flame takes the accent only once the streak has reached a day; before that it is muted.
    Symbols::draw(painter,
                  laid.flame,
                  QStringLiteral("flame.fill"),
                  laid.streak >= 1 ? accent : secondary);
    painter.setPen(primary);
    drawLine(painter, laid.streakLine, streakText(laid.streak), laid.streakFont, Qt::AlignLeft);

    laid.ring.paint(painter, laid.ringCentre);
    for (const Stat &stat : laid.stats) {
        // drawLine() sets the font but not the pen, so each colour has to be chosen before its
        // call.
        painter.setPen(secondary);
        drawLine(painter, stat.labelRect, stat.label, laid.label, Qt::AlignLeft);
        painter.setPen(primary);
        drawLine(painter, stat.valueRect, stat.value, laid.value, Qt::AlignLeft);
    }

    laid.dots.paint(painter, laid.dotsTopLeft);

    if (!laid.off.isEmpty()) {
        painter.setPen(secondary);
        // The size of 22 matches the height of 22 * 1.3 that layout() reserves for this line. Text
        // too long for the page's width shrinks and is then elided.
        drawLine(painter, laid.off, OffText, rounded(22 * laid.s, QFont::Medium), Qt::AlignHCenter);
    }
    painter.restore();
}
