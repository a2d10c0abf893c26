/*
 * Draws the time as text with the weekday and date around it. The card size picks one of four
 * layouts, and both figureSize() and draw() branch on that same choice, so a new layout needs a
 * case in each. draw() places the weekday and date first and fits the figures into the space they
 * leave. The options set by the constructor or readSettings() decide the hour style and the
 * typeface.
 */
#include "Faces/Widgets/Time/DigitalClockWidget.h"

#include "Core/Clocks/ClockReading.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Widgets/Time/DayParts.h"

#include <QLocale>
#include <QTimeZone>

bool DigitalClockWidget::readSettings(const Defaults &defaults)
{
    const ClockOptions read = ClockOptions::read(defaults);
    // std::exchange stores the new options and hands back the old ones, so the comparison is old
    // against new and the result is true only when something changed. read is copied, not moved
    // from, and so is still intact for the comparison.
    return std::exchange(m_options, read) != read;
}

DigitalClockWidget::Layout DigitalClockWidget::layout(const CardSize &size)
{
    if (size.tall())
        return size.wide() ? Layout::TallWide : Layout::TallNarrow;
    return size.wide() ? Layout::ShortWide : Layout::ShortNarrow;
}

qreal DigitalClockWidget::figureSize(const CardSize &size)
{
    // Tall layouts and short ones are limited by different sides of the card. With an inner size
    // of 300 by 200, the tall wide case takes the smaller of 0.52 * 200 = 104 and 0.36 * 300 =
    // 108, so the height decides. The other three cases look at one side only and leave the fit on
    // the other side to draw().
    const qreal W = size.innerWidth();
    const qreal H = size.innerHeight();
    switch (layout(size)) {
    case Layout::TallWide:
        return std::min(0.52 * H, 0.36 * W);
    case Layout::TallNarrow:
        return 0.62 * W;
    case Layout::ShortWide:
        return 0.72 * H;
    case Layout::ShortNarrow:
        return 0.38 * W;
    }
    // Only a value outside the four enumerators gets here; it keeps the function returning a
    // number on each path.
    return 0;
}

QString DigitalClockWidget::time(const QDateTime &date) const
{
    // The reading is taken in the date's own time zone, as in draw(), so a clock set to another
    // zone is not read in the system's.
    return ClockReading::at(date, twentyFour(m_options.hours, QLocale()), date.timeZone())
        .text(false);
}

QString DigitalClockWidget::accessibleName(const Environment &env) const
{
    const QDateTime date = m_clock.date(env);
    // An invalid date gives an empty name.
    return date.isValid() ? TimeText::dateAndTime(date, QLocale()) : QString();
}

void DigitalClockWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const QLocale locale;
    const qreal u = size.u;
    const Theme &theme = env.theme;
    const QDate day = date.date();
    const ClockReading reading = ClockReading::at(date,
                                                  twentyFour(m_options.hours, locale),
                                                  date.timeZone());
    const qreal figures = figureSize(size);
    auto digitsFont = [&](qreal pixels, QFont::Weight weight) {
        // The font is asked for at no less than one pixel, since a tiny card can bring the figure
        // size down to zero and Qt rejects pixel sizes of zero or less.
        return clockFont(m_options.font, ClockTextRole::Time, std::max<qreal>(1, pixels), weight);
    };
    // The one path by which the layouts draw figures, so they share the size and the typeface.
    // Callers vary the weight, the colour and the rectangle.
    auto digits = [&](const QRectF &rect,
                      const QString &text,
                      QFont::Weight weight,
                      const QColor &colour,
                      Qt::Alignment alignment) {
        TimeText::line(painter, rect, text, digitsFont(figures, weight), colour, alignment, 0.4, true);
    };
    const QFont capsFont = WidgetCaps::font(0.078 * u);
    const qreal capsHeight = TimeText::height(capsFont);
    const QString weekdayFull = DateText::weekdayName(DateText::weekday(day),
                                                      locale,
                                                      DateText::Width::Full);
    // This local hides the member function time() for the rest of draw().
    const QString time = reading.hour + u':' + reading.minute;

    switch (layout(size)) {
    case Layout::TallWide: {
        const QFont dateFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
        // The weekday may take half the width at most. The width it returns sets where the date
        // may begin, so this call has to come before the date's.
        const qreal used
            = TimeText::line(painter,
                             QRectF(area.left(), area.top(), area.width() / 2, capsHeight),
                             WidgetCaps::shown(weekdayFull),
                             capsFont,
                             theme.accent.toColor());
        const qreal left = area.left() + used + 0.05 * u;
        TimeText::line(painter,
                       QRectF(left, area.top(), std::max<qreal>(0, area.right() - left), capsHeight),
                       DateText::date(day, locale, QStringLiteral("MMMMd")),
                       dateFont,
                       TimeText::secondary(theme),
                       Qt::AlignRight | Qt::AlignVCenter);
        const WeekStrip strip{day, u};
        const qreal stripHeight = strip.height();
        strip.paint(painter,
                    QRectF(area.left(), area.bottom() - stripHeight, area.width(), stripHeight),
                    theme,
                    locale);
        // The figures get the band between the caps line and the week strip. In an area 200 high
        // with a caps line of 12 and a strip of 60, it is 128 high and its centre lies 76 down;
        // figures 100 high then start at 26.
        const QRectF middle(area.left(),
                            area.top() + capsHeight,
                            area.width(),
                            std::max<qreal>(0, area.height() - capsHeight - stripHeight));
        // Limits the text box to the band, so that centring it cannot push it over the weekday or
        // the strip.
        const qreal figureHeight = std::min(middle.height(),
                                            TimeText::height(digitsFont(figures, QFont::DemiBold)));
        digits(QRectF(middle.left(),
                      middle.center().y() - figureHeight / 2,
                      middle.width(),
                      figureHeight),
               time,
               QFont::DemiBold,
               theme.primary.toColor(),
               Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Layout::TallNarrow: {
        TimeText::line(painter,
                       QRectF(area.left(), area.top(), area.width(), capsHeight),
                       WidgetCaps::shown(weekdayFull),
                       capsFont,
                       theme.accent.toColor());
        const QFont dateFont = TimeText::rounded(0.1 * u, QFont::Medium);
        const qreal dateHeight = TimeText::height(dateFont);
        TimeText::line(painter,
                       QRectF(area.left(), area.bottom() - dateHeight, area.width(), dateHeight),
                       DateText::date(day, locale, QStringLiteral("MMMMd")),
                       dateFont,
                       TimeText::secondary(theme));
        // What remains between the weekday at the top and the date at the bottom is shared by two
        // lines of figures, the hours over the minutes, with no colon.
        const qreal room = std::max<qreal>(0, area.height() - capsHeight - dateHeight);
        // Each line may take half the room at most. With a room of 160 and a font height of 70
        // both lines keep 70, and the 20 left over is split so that they start 10 below the
        // weekday.
        const qreal lineHeight = std::min(room / 2,
                                          TimeText::height(digitsFont(figures, QFont::Bold)));
        const qreal top = area.top() + capsHeight + (room - 2 * lineHeight) / 2;
        digits(QRectF(area.left(), top, area.width(), lineHeight),
               reading.hour,
               QFont::Bold,
               theme.primary.toColor(),
               Qt::AlignLeft | Qt::AlignVCenter);
        // The minutes differ from the hours in colour alone; size and weight must match for the
        // two lines to read as one time.
        digits(QRectF(area.left(), top + lineHeight, area.width(), lineHeight),
               reading.minute,
               QFont::Bold,
               TimeText::secondary(theme),
               Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Layout::ShortWide: {
        const QSizeF room = DateColumn{day, u}.paintAtRight(painter, area, theme, locale);
        // The figures end 0.105 u before the date column. With u at 100, an area 300 wide and a
        // column of 60, they get 229.5; the clamp stops a narrow area from giving a negative
        // width.
        const qreal figureWidth = std::max<qreal>(0, area.width() - room.width() - 0.105 * u);
        // No caps line is drawn in this layout, so the figures may use the full height of the
        // area.
        digits(QRectF(area.left(), area.top(), figureWidth, area.height()),
               time,
               QFont::DemiBold,
               theme.primary.toColor(),
               Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    case Layout::ShortNarrow: {
        const QFont dateFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
        // This narrow header uses the short weekday and month forms to fit both on one line, where
        // the tall layouts use the full ones.
        const qreal used
            = TimeText::line(painter,
                             QRectF(area.left(), area.top(), area.width() / 2, capsHeight),
                             WidgetCaps::shown(DateText::weekdayName(DateText::weekday(day),
                                                                     locale,
                                                                     DateText::Width::Short)),
                             capsFont,
                             theme.accent.toColor());
        // The gap follows the caps size: with u at 100 it is 0.4 * 7.8 = 3.12.
        const qreal left = area.left() + used + 0.4 * 0.078 * u;
        TimeText::line(painter,
                       QRectF(left, area.top(), std::max<qreal>(0, area.right() - left), capsHeight),
                       DateText::date(day, locale, QStringLiteral("MMMd")),
                       dateFont,
                       TimeText::secondary(theme));
        // The figures stand on the bottom edge, and their height is cut to what the caps line
        // leaves, so the two do not overlap in a low card.
        const qreal figureHeight = std::min(std::max<qreal>(0, area.height() - capsHeight),
                                            TimeText::height(digitsFont(figures, QFont::DemiBold)));
        digits(QRectF(area.left(), area.bottom() - figureHeight, area.width(), figureHeight),
               time,
               QFont::DemiBold,
               theme.primary.toColor(),
               Qt::AlignLeft | Qt::AlignVCenter);
        break;
    }
    }
}
