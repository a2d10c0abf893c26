/*
 * Paints the card by hand above an ordinary layout row with the status label and the button. The
 * setters store what they are given, and paintEvent() works out the day's figures from m_stats and
 * m_now. No clock is read here, so the owner has to call setStats() again for the card to move on
 * with time. The layout's top margin and sizeHint() both reserve the painted space from
 * CardHeight.
 */
#include "UI/Settings/Breaks/BreakOverview.h"

#include "Core/Look/BrandColors.h"
#include "Faces/Breaks/BreakFace.h"
#include "Faces/Breaks/BreakFaceParts.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

static constexpr int CardHeight = 96;

BreakOverview::BreakOverview(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    // The margin of 96 + 12 = 108 keeps the row clear of the painted band, which runs from 4 to
    // 88.
    layout->setContentsMargins(0, CardHeight + 12, 0, 4);
    auto *row = new QHBoxLayout;
    m_statusLabel = new QLabel(this);
    // Plain text, so characters that look like markup are shown as they are.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_statusLabel, 1);
    auto *button = new QPushButton(tr("Try a Break"), this);
    button->setToolTip(tr("See the break now; it counts for nothing and Esc ends it"));
    connect(button, &QPushButton::clicked, this, &BreakOverview::tryBreak);
    m_try = button;
    row->addWidget(button);
    layout->addLayout(row);
}

// The 16 is the layout's 12 above the row and 4 below it: a button 24 high makes 96 + 16 + 24 =
// 136.
QSize BreakOverview::sizeHint() const
{
    // The card is painted above the row; the layout alone does not know it.
    return QSize(QWidget::sizeHint().width(), CardHeight + 16 + m_try->sizeHint().height());
}

QString BreakOverview::streakText(int streak)
{
    return streak == 1 ? tr("1 day") : tr("%1 days").arg(streak);
}

void BreakOverview::setStats(const BreakStats &stats, int everyMinutes, const QDateTime &now)
{
    m_stats = stats;
    m_every = everyMinutes;
    m_now = now;
    update();
}

void BreakOverview::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    m_statusLabel->setText(status);
}

void BreakOverview::setColorScheme(ColorScheme scheme)
{
    m_scheme = scheme;
    update();
}

void BreakOverview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = m_scheme == ColorScheme::Dark ? Brand::yellow() : Brand::navy();
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.55f);
    // setAlphaF() replaces the alpha rather than scaling it, so the track ends up at 0.2, not 0.2
    // of 0.55.
    QColor track = secondary;
    track.setAlphaF(0.2f);
    const BreakDay today = m_stats.day(m_now);

    // The interval is kept in minutes; times 60 it is in seconds.
    BalanceRing ring{today.balance(double(m_every) * 60),
                     84,
                     accent,
                     track,
                     palette().color(QPalette::WindowText)};
    ring.paint(painter, QPointF(42, 4 + 42));

    const struct
    {
        QString label;
        QString value;
    } rows[] = {
        {tr("Screen time"), screenTimeText(today.screen)},
        {tr("Breaks taken"), BreakFace::breaksTakenText(today.taken, today.skipped)},
        {tr("Longest session"), screenTimeText(today.longest)},
        {tr("Streak"), streakText(m_stats.streak(m_now))},
    };
    QFont labelFont = font();
    QFont valueFont = font();
    valueFont.setWeight(QFont::DemiBold);
    // The widest label sets where the values start, so longer translations push the column along.
    qreal labelWidth = 0;
    for (const auto &row : rows)
        labelWidth = std::max(labelWidth, QFontMetricsF(labelFont).horizontalAdvance(row.label));
    const qreal lineHeight = QFontMetricsF(labelFont).height() + 5;
    // Centres the four lines in the 84 pixel band, adding back the 5 pixel gap after the last one.
    // With a font height of 15, lineHeight is 20 and y starts at 4 + (84 - 80 + 5) / 2 = 8.5.
    qreal y = 4 + (84 - 4 * lineHeight + 5) / 2;
    const qreal x = 84 + 20;
    for (const auto &row : rows) {
        painter.setFont(labelFont);
        painter.setPen(secondary);
        // drawText() takes a point on the baseline, hence the ascent. The value uses the label
        // font's ascent too, so both sit on one baseline.
        painter.drawText(QPointF(x, y + QFontMetricsF(labelFont).ascent()), row.label);
        painter.setFont(valueFont);
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QPointF(x + labelWidth + 16, y + QFontMetricsF(labelFont).ascent()),
                         row.value);
        y += lineHeight;
    }

    WeekDots dots{m_stats.week(m_now), m_now, 13, accent, secondary};
    const QSizeF size = dots.size();
    dots.paint(painter, QPointF(width() - size.width(), 4 + (84 - size.height()) / 2));
}
