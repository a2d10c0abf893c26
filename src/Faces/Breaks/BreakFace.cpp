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
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

static QColor colour(const RGB &rgb, qreal alpha = 1)
{
    return QColor::fromRgbF(float(rgb.r), float(rgb.g), float(rgb.b), float(alpha));
}

BreakFace::BreakFace(const BreakController *breaks)
    : m_breaks(breaks)
{}

bool BreakFace::setSettings(bool on, int everyMinutes)
{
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
        const qreal scale = std::max(0.5, box.width() / natural);
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * scale)));
    }
    painter.setFont(font);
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
    const BalanceRing ring{stats.day(now).balance(double(m_every) * 60)};
    return streakText(stats.streak(now)) + QStringLiteral(", ") + ring.accessibleLabel();
}

void BreakFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const Theme &theme = env.theme;
    const QColor primary = colour(theme.primary);
    const QColor secondary = colour(theme.secondary);
    const QColor accent = colour(theme.accent);
    qreal s = std::min(bounds.width() / BaseWidth, bounds.height() / BaseHeight)
              * env.faceTypeScale;
    const QDateTime now = env.moment();
    const BreakStats empty;
    const BreakStats &stats = m_breaks ? m_breaks->stats() : empty;
    const BreakDay today = stats.day(now);
    const int streak = stats.streak(now);

    const auto stackHeight = [&](qreal k) {
        const qreal label = QFontMetricsF(rounded(20 * k, QFont::Medium)).height();
        const qreal value = QFontMetricsF(rounded(40 * k, QFont::DemiBold)).height();
        const qreal balance = std::max(210 * k, 3 * (label + 2 * k + value) + 40 * k);
        const WeekDots probe{stats.week(now), now, 34 * k, accent, secondary};
        return 50 * k * 1.25 + 34 * k + balance + 34 * k + probe.size().height()
               + (m_on ? 0 : 34 * k + 22 * k * 1.3);
    };
    // The page reaches past the screen and drifts: the stack keeps the same
    // margin from the page's top and bottom as from its sides.
    const qreal room = bounds.height() * (1 - 2 * 0.04);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const qreal height = stackHeight(s);
        if (height <= room || height <= 0)
            break;
        s *= room / height * 0.99;
    }

    const qreal pad = 0.04 * bounds.width();
    const qreal width = bounds.width() - 2 * pad;
    const qreal streakHeight = 50 * s * 1.25;
    const qreal ringSide = 210 * s;
    WeekDots dots{stats.week(now), now, 34 * s, accent, secondary};
    const QSizeF dotsSize = dots.size();
    const qreal offHeight = m_on ? 0 : 22 * s * 1.3;
    const qreal label0 = QFontMetricsF(rounded(20 * s, QFont::Medium)).height();
    const qreal value0 = QFontMetricsF(rounded(40 * s, QFont::DemiBold)).height();
    const qreal balanceHeight = std::max(ringSide, 3 * (label0 + 2 * s + value0) + 40 * s);
    const qreal total = streakHeight + 34 * s + balanceHeight + 34 * s + dotsSize.height()
                        + (m_on ? 0 : 34 * s + offHeight);
    qreal y = bounds.center().y() - total / 2;

    // The streak row: a flame and the count, centred together.
    const QFont streakFont = rounded(50 * s, QFont::Bold);
    const QString streakLabel = streakText(streak);
    const qreal textWidth = std::min(QFontMetricsF(streakFont).horizontalAdvance(streakLabel),
                                     width - 62 * s);
    const qreal rowWidth = 50 * s + 12 * s + textWidth;
    const qreal rowLeft = bounds.center().x() - rowWidth / 2;
    Symbols::draw(painter,
                  QRectF(rowLeft, y + (streakHeight - 50 * s) / 2, 50 * s, 50 * s),
                  QStringLiteral("flame.fill"),
                  streak >= 1 ? accent : secondary);
    painter.setPen(primary);
    drawLine(painter,
             QRectF(rowLeft + 62 * s, y, textWidth, streakHeight),
             streakLabel,
             streakFont,
             Qt::AlignLeft);
    y += streakHeight + 34 * s;

    // The balance row: the ring, then three statistics.
    const QFont label = rounded(20 * s, QFont::Medium);
    const QFont value = rounded(40 * s, QFont::DemiBold);
    const qreal labelHeight = QFontMetricsF(label).height();
    const qreal valueHeight = QFontMetricsF(value).height();
    const struct
    {
        QString label;
        QString value;
    } rows[] = {
        {QStringLiteral("Screen time"), screenTimeText(today.screen)},
        {QStringLiteral("Breaks taken"), breaksTakenText(today.taken, today.skipped)},
        {QStringLiteral("Longest session"), screenTimeText(today.longest)},
    };
    qreal statsWidth = 0;
    for (const auto &row : rows)
        statsWidth = std::max({statsWidth,
                               QFontMetricsF(label).horizontalAdvance(row.label),
                               QFontMetricsF(value).horizontalAdvance(row.value)});
    statsWidth = std::min(statsWidth, std::max<qreal>(0, width - ringSide - 56 * s));
    const qreal balanceWidth = ringSide + 56 * s + statsWidth;
    const qreal left = bounds.center().x() - balanceWidth / 2;
    BalanceRing ring{today.balance(double(m_every) * 60),
                     ringSide,
                     accent,
                     colour(theme.secondary, 0.25),
                     primary};
    ring.paint(painter, QPointF(left + ringSide / 2, y + balanceHeight / 2));
    const qreal statsHeight = 3 * (labelHeight + 2 * s + valueHeight) + 2 * 20 * s;
    qreal sy = y + (balanceHeight - statsHeight) / 2;
    const qreal sx = left + ringSide + 56 * s;
    for (const auto &row : rows) {
        painter.setPen(secondary);
        drawLine(painter, QRectF(sx, sy, statsWidth, labelHeight), row.label, label, Qt::AlignLeft);
        sy += labelHeight + 2 * s;
        painter.setPen(primary);
        drawLine(painter, QRectF(sx, sy, statsWidth, valueHeight), row.value, value, Qt::AlignLeft);
        sy += valueHeight + 20 * s;
    }
    y += balanceHeight + 34 * s;

    dots.paint(painter, QPointF(bounds.center().x() - dotsSize.width() / 2, y));
    y += dotsSize.height();

    if (!m_on) {
        y += 34 * s;
        painter.setPen(secondary);
        drawLine(painter,
                 QRectF(bounds.left() + pad, y, width, offHeight),
                 QStringLiteral("Eye breaks are off. Turn them on in Settings \u203a Breaks."),
                 rounded(22 * s, QFont::Medium),
                 Qt::AlignHCenter);
    }
    painter.restore();
}
