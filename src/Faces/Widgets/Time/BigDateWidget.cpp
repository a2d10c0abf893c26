/*
 * Draws today's day number as large as the card allows, with a two-line header of weekday, month
 * and year, and a month grid or week strip where the layout has one. `layout` sorts the card into
 * one of four shapes; `numberSize` and `cell` derive their sizes from that same choice, so the
 * three have to agree when a shape is added. `draw` prepares shared fonts, measurements and two
 * drawing helpers, then each case only places the pieces. Widths and heights are limited against
 * what the other pieces take.
 */
#include "Faces/Widgets/Time/BigDateWidget.h"

#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Widgets/Time/DayParts.h"
#include "Faces/Widgets/Time/MonthGrid.h"

#include <QLocale>

BigDateWidget::Layout BigDateWidget::layout(const CardSize &size)
{
    if (size.tall())
        return size.extraWide() ? Layout::TallWide : Layout::Tall;
    return size.wide() ? Layout::ShortWide : Layout::Small;
}

qreal BigDateWidget::numberSize(const CardSize &size)
{
    // The tall layout sizes the number from the unit, 0.44 of it, because the number shares a row
    // with the header. The others take a part of the inner height: 100 high gives 62, 86 or 66.
    switch (layout(size)) {
    case Layout::TallWide:
        return 0.62 * size.innerHeight();
    case Layout::Tall:
        return 0.4 * 1.1 * size.u;
    case Layout::ShortWide:
        return 0.86 * size.innerHeight();
    case Layout::Small:
        return 0.66 * size.innerHeight();
    }
    return 0;
}

qreal BigDateWidget::cell(const CardSize &size)
{
    // Height and width each give a limit for a seventh of the grid, and the smaller wins. For a
    // tall and wide card of 420 by 210 inside, that is 210 / 7 = 30 against 0.45 * 420 / 7 = 27,
    // so 27.
    switch (layout(size)) {
    case Layout::TallWide:
        return std::min(size.innerHeight() / 7, 0.45 * size.innerWidth() / 7);
    case Layout::Tall:
        return std::min(0.7 * size.innerHeight() / 7, size.innerWidth() / 7);
    default:
        return 0;
    }
}

QString BigDateWidget::accessibleName(const Environment &env) const
{
    const QDateTime date = m_clock.date(env);
    return date.isValid() ? QLocale().toString(date.date(), QLocale::LongFormat) : QString();
}

void BigDateWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // The names bound below refer into this card, so it has to live until the end of the method.
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const QLocale locale;
    const qreal u = size.u;
    const QDate day = date.date();
    const Theme &theme = env.theme;
    const QFont capsFont = WidgetCaps::font(0.078 * u);
    const QFont yearFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
    // The height of both header lines together. The cases reserve this much for the header, so it
    // must match what `header` draws.
    const qreal headerHeight = TimeText::height(capsFont) + TimeText::height(yearFont);
    // Uses only the left, top and width of its rectangle; the height comes from the fonts. Callers
    // may therefore pass a whole column and place the number or strip lower in it.
    auto header = [&](const QRectF &rect) {
        const qreal capsHeight = TimeText::height(capsFont);
        TimeText::line(painter,
                       QRectF(rect.left(), rect.top(), rect.width(), capsHeight),
                       WidgetCaps::shown(DateText::weekdayName(DateText::weekday(day),
                                                               locale,
                                                               DateText::Width::Full)),
                       capsFont,
                       theme.accent.toColor());
        TimeText::line(painter,
                       QRectF(rect.left(),
                              rect.top() + capsHeight,
                              rect.width(),
                              TimeText::height(yearFont)),
                       DateText::date(day, locale, QStringLiteral("MMMMy")),
                       yearFont,
                       TimeText::secondary(theme));
    };
    const QString number = QString::number(day.day());
    const qreal numberPixels = numberSize(size);
    const QFont numberFont = TimeText::rounded(numberPixels, QFont::Bold);
    auto drawNumber = [&](const QRectF &rect, Qt::Alignment alignment) {
        // Below one pixel there is no number to draw. The two measurements that follow use the
        // same threshold, so no room is kept for a number that is left out.
        if (numberPixels >= 1)
            TimeText::line(painter,
                           rect,
                           number,
                           numberFont,
                           theme.primary.toColor(),
                           alignment,
                           0.4,
                           true);
    };
    const qreal numberHeight = numberPixels >= 1 ? TimeText::height(numberFont) : 0;
    const qreal numberWidth = numberPixels >= 1 ? TimeText::width(numberFont, number, true) : 0;

    switch (layout(size)) {
    case Layout::TallWide: {
        const qreal side = cell(size);
        // The grid's size is needed before anything else here: it sets the grid's left edge and,
        // with a gap, the width that remains for the header and number.
        const QSizeF grid = MonthGrid::size(day, locale, side);
        MonthGrid::paint(painter,
                         QPointF(area.right() - grid.width(), area.top()),
                         day,
                         side,
                         theme,
                         locale);
        const QRectF left(area.left(),
                          area.top(),
                          std::max<qreal>(0, area.width() - grid.width() - 0.105 * u),
                          area.height());
        header(left);
        // The number takes at most what the header leaves: in a column 150 high with a header of
        // 20, a number of 140 gets 130. Set from the bottom, it cannot reach into the header
        // unless the column is shorter than the header.
        const qreal height = std::min(numberHeight,
                                      std::max<qreal>(0, left.height() - headerHeight));
        drawNumber(QRectF(left.left(), left.bottom() - height, left.width(), height),
                   Qt::AlignLeft | Qt::AlignBottom);
        break;
    }
    case Layout::Tall: {
        // The row is as high as the taller of the two, and both are centred in it, so either may
        // be the larger one.
        const qreal rowHeight = std::max(numberHeight, headerHeight);
        // Half the width at most, so that a wide number such as 28 leaves space for the header
        // beside it.
        const qreal width = std::min(numberWidth, area.width() / 2);
        drawNumber(QRectF(area.left(), area.top(), width, rowHeight),
                   Qt::AlignLeft | Qt::AlignVCenter);
        const qreal x = area.left() + width + 0.8 * 0.105 * u;
        header(QRectF(x,
                      area.top() + (rowHeight - headerHeight) / 2,
                      std::max<qreal>(0, area.right() - x),
                      headerHeight));
        // `cell` does not know how high the row above came out, so the side is limited again by
        // the space really left. With 200 in all, a row of 60 and a unit of 100, that is (200 - 60
        // - 5) / 7, about 19.3.
        const qreal side = std::min(cell(size),
                                    std::max<qreal>(0, area.height() - rowHeight - 0.05 * u) / 7);
        const QSizeF grid = MonthGrid::size(day, locale, side);
        // Centred and set on the bottom edge, which puts any spare height between the row and the
        // grid.
        MonthGrid::paint(painter,
                         QPointF(area.center().x() - grid.width() / 2,
                                 area.bottom() - grid.height()),
                         day,
                         side,
                         theme,
                         locale);
        break;
    }
    case Layout::ShortWide: {
        const qreal height = std::min(numberHeight, area.height());
        const qreal width = std::min(numberWidth, area.width() / 2);
        drawNumber(QRectF(area.left(), area.center().y() - height / 2, width, height),
                   Qt::AlignLeft | Qt::AlignVCenter);
        const qreal x = area.left() + width + 0.105 * u;
        const QRectF right(x, area.top(), std::max<qreal>(0, area.right() - x), area.height());
        header(right);
        const WeekStrip strip{day, u};
        // The strip sits on the bottom edge and the header at the top of the same column, so spare
        // height falls between them.
        strip.paint(painter,
                    QRectF(right.left(),
                           right.bottom() - strip.height(),
                           right.width(),
                           strip.height()),
                    theme,
                    locale);
        break;
    }
    case Layout::Small: {
        header(area);
        // As in the tall and wide layout, the number gets the height under the header and rests on
        // the bottom edge.
        const qreal height = std::min(numberHeight,
                                      std::max<qreal>(0, area.height() - headerHeight));
        drawNumber(QRectF(area.left(), area.bottom() - height, area.width(), height),
                   Qt::AlignLeft | Qt::AlignBottom);
        break;
    }
    }
}
