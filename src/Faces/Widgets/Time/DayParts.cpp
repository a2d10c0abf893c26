/*
 * Measures and paints two parts that show a day: a column with weekday, day number and month, and
 * a strip with the seven days of a week. Each part has a size or height that can be asked for
 * before painting, and its paint uses the same measures, so the two must change together. All
 * sizes are shares of the unit u, and painting does nothing for an invalid date or a unit that is
 * not above 0.
 */
#include "Faces/Widgets/Time/DayParts.h"

#include "Core/Look/Theme.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

struct ColumnTexts
{
    QString weekday;
    QString day;
    QString month;
};

// Used for both measuring and painting, so the width is worked out from the very words that are
// drawn.
ColumnTexts columnTexts(const QDate &date, const QLocale &locale)
{
    return {DateText::weekdayName(DateText::weekday(date), locale, DateText::Width::Full),
            QString::number(date.day()),
            DateText::monthName(date.month(), locale, DateText::Width::Full)};
}

} // namespace

// The width is that of the widest line, rounded up with 2 to spare; the height is the sum of the
// three lines.
QSizeF DateColumn::size(const QLocale &locale) const
{
    // Written as a negation so that a NaN unit is refused too. The result is then an invalid
    // QSizeF of -1 by -1, not an empty one of 0 by 0.
    if (!date.isValid() || !(u > 0))
        return {};
    const ColumnTexts texts = columnTexts(date, locale);
    const QFont caps = WidgetCaps::font(0.078 * u);
    const QFont day = TimeText::rounded(0.38 * u, QFont::DemiBold);
    const QFont month = TimeText::rounded(0.1 * u, QFont::Medium);
    const qreal width = std::max({TimeText::width(caps, WidgetCaps::shown(texts.weekday)),
                                  TimeText::width(day, texts.day, true),
                                  TimeText::width(month, texts.month)});
    return {std::ceil(width) + 2,
            TimeText::height(caps) + TimeText::height(day) + TimeText::height(month)};
}

void DateColumn::paint(QPainter &painter,
                       const QPointF &topLeft,
                       const QSizeF &room,
                       const Theme &theme,
                       const QLocale &locale) const
{
    if (!date.isValid() || !(u > 0))
        return;
    const ColumnTexts texts = columnTexts(date, locale);
    // The tighter direction decides the scale: an ideal 120 by 80 in a room of 90 by 80 gives
    // 0.75. In a room 60 wide the share would be 0.5, but 0.6 is used, so the column can then need
    // more than its room. Spare room never enlarges it.
    const QSizeF ideal = size(locale);
    // Short of room, every line shrinks by the same share, down to 0.6.
    const qreal scale = std::clamp(std::min(room.width() / std::max<qreal>(1, ideal.width()),
                                            room.height() / std::max<qreal>(1, ideal.height())),
                                   0.6,
                                   1.0);
    // The same shares of the unit as in size(), now scaled; a change to one set of fonts has to be
    // made in the other.
    const QFont caps = WidgetCaps::font(0.078 * u * scale);
    const QFont day = TimeText::rounded(0.38 * u * scale, QFont::DemiBold);
    const QFont month = TimeText::rounded(0.1 * u * scale, QFont::Medium);
    const qreal width = room.width();
    qreal y = topLeft.y();
    TimeText::line(painter,
                   QRectF(topLeft.x(), y, width, TimeText::height(caps)),
                   WidgetCaps::shown(texts.weekday),
                   caps,
                   theme.accent.toColor());
    y += TimeText::height(caps);
    TimeText::line(painter,
                   QRectF(topLeft.x(), y, width, TimeText::height(day)),
                   texts.day,
                   day,
                   theme.primary.toColor(),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   1.0,
                   true);
    y += TimeText::height(day);
    TimeText::line(painter,
                   QRectF(topLeft.x(), y, width, TimeText::height(month)),
                   texts.month,
                   month,
                   TimeText::secondary(theme));
}

// Gives the seven days of the week that holds the date, beginning at the given first weekday; an
// invalid date gives an empty list.
QList<QDate> WeekStrip::days(const QDate &date, int firstWeekday)
{
    QList<QDate> result;
    if (!date.isValid())
        return result;
    // Adding 7 before the remainder keeps the step back between 0 and 6. Weekday 1 with first
    // weekday 7 steps back 1 day; without it the result would be -6 and the week would start after
    // the date.
    const QDate start = date.addDays(-((DateText::weekday(date) - firstWeekday + 7) % 7));
    for (int i = 0; i < 7; ++i)
        result.append(start.addDays(i));
    return result;
}

// The letter line, the gap and the day box, the same three shares that paint() stacks.
qreal WeekStrip::height() const
{
    return QFontMetricsF(TimeText::rounded(0.066 * u, QFont::DemiBold)).height() + 0.35 * 0.066 * u
           + 0.19 * u;
}

void WeekStrip::paint(QPainter &painter,
                      const QRectF &rect,
                      const Theme &theme,
                      const QLocale &locale) const
{
    if (!date.isValid() || !(u > 0) || rect.width() <= 0)
        return;
    // Holds seven days here, since the date was checked above, so the loop can index it freely.
    const QList<QDate> shown = days(date, DateText::firstWeekday(locale));
    const QFont letterFont = TimeText::rounded(0.066 * u, QFont::DemiBold);
    const qreal letterHeight = QFontMetricsF(letterFont).height();
    const qreal cell = rect.width() / 7;
    const qreal side = 0.19 * u;
    // Centred on the rectangle by the strip's own height, so a lower rectangle doesn't shrink the
    // strip; it reaches past both edges equally.
    const qreal top = rect.center().y() - height() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 7; ++i) {
        const QDate &day = shown[i];
        const bool today = day == date;
        const qreal x = rect.left() + i * cell;
        // Set again for each day, because the day number further down leaves its own font and pen
        // behind.
        painter.setFont(letterFont);
        painter.setPen(TimeText::secondary(theme));
        painter.drawText(QRectF(x, top, cell, letterHeight),
                         Qt::AlignCenter,
                         DateText::weekdayName(DateText::weekday(day),
                                               locale,
                                               DateText::Width::Narrow));
        const QRectF box(x + (cell - side) / 2, top + letterHeight + 0.35 * 0.066 * u, side, side);
        // The disc goes down before the number, which would otherwise be covered. It has no
        // outline, so the pen has to be set again for the text.
        if (today) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.accent.toColor());
            painter.drawEllipse(box);
        }
        painter.setFont(TimeText::rounded(0.1 * u, today ? QFont::Bold : QFont::Medium));
        // On the accent disc the number takes the background colour to stand out from it.
        painter.setPen(today ? theme.background.toColor() : theme.primary.toColor());
        FixedDigits::draw(painter, box, Qt::AlignCenter, QString::number(day.day()));
    }
    painter.restore();
}
