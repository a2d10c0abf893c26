/*
 * Shows the time as up to three lines of text: a lead in caps, an optional middle part and the
 * hour. The drawing and the accessible name both take their words from WordTime::phrase of the
 * widget's date. draw picks a word size from the card, measures the lines it gives and shrinks
 * them if the area under the lead is too short.
 */
#include "Faces/Widgets/Time/WordClockWidget.h"

#include "Core/Clocks/WordTime.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"

qreal WordClockWidget::wordSize(const CardSize &size)
{
    // A tall card is bound by both sides, so long words still fit across: 100 wide and 200 high
    // inside gives min(44, 19) = 19.
    if (size.tall())
        return std::min(0.22 * size.innerHeight(), 0.19 * size.innerWidth());
    if (size.wide())
        return 0.3 * size.innerHeight();
    return 0.19 * size.innerWidth();
}

QString WordClockWidget::accessibleName(const Environment &env) const
{
    const QDateTime date = m_clock.date(env);
    if (!date.isValid())
        return {};
    const WordTime words = WordTime::phrase(date);
    QStringList phrase{words.lead, words.middle, words.hour};
    // An empty middle would otherwise leave two spaces in a row in the joined phrase.
    phrase.removeAll(QString());
    return phrase.join(u' ');
}

void WordClockWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const WordTime words = WordTime::phrase(date);
    const qreal u = size.u;
    const QFont capsFont = WidgetCaps::font(0.078 * u);
    const qreal leadHeight = TimeText::height(capsFont);
    TimeText::line(painter,
                   QRectF(area.left(), area.top(), area.width(), leadHeight),
                   WidgetCaps::shown(words.lead),
                   capsFont,
                   TimeText::secondary(env.theme),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   0.4);
    const qreal s = wordSize(size);
    // The test is negated so that a NaN size stops here too; the lead is already drawn by then.
    if (!(s >= 1))
        return;
    const QFont middleFont = TimeText::rounded(s, QFont::DemiBold);
    const QFont hourFont = TimeText::rounded(s, QFont::Bold);
    const qreal room = std::max<qreal>(0, area.height() - leadHeight);
    qreal lines = TimeText::height(hourFont)
                  + (words.middle.isEmpty() ? 0 : TimeText::height(middleFont));
    // Too tall for the room: both lines shrink alike, at most to 0.4.
    const qreal fit = lines > room && lines > 0 ? std::max(0.4, room / lines) : 1.0;
    const QFont middle = TimeText::rounded(s * fit, QFont::DemiBold);
    const QFont hour = TimeText::rounded(s * fit, QFont::Bold);
    // Measured again, because the position below needs the height of the fonts really drawn.
    lines = TimeText::height(hour) + (words.middle.isEmpty() ? 0 : TimeText::height(middle));
    // Short widgets keep the words at the bottom; tall ones centre them below the lead.
    qreal y = size.tall() ? area.top() + leadHeight + std::max<qreal>(0, room - lines) / 2
                          : std::max(area.top() + leadHeight, area.bottom() - lines);
    if (!words.middle.isEmpty()) {
        TimeText::line(painter,
                       QRectF(area.left(), y, area.width(), TimeText::height(middle)),
                       words.middle,
                       middle,
                       env.theme.primary.toColor(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       0.4);
        y += TimeText::height(middle);
    }
    TimeText::line(painter,
                   QRectF(area.left(), y, area.width(), TimeText::height(hour)),
                   words.hour,
                   hour,
                   env.theme.accent.toColor(),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   0.4);
}
