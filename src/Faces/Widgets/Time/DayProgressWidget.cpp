/*
 * Draws how far the day has run, from top to bottom: a header with the time left, a percentage, a
 * bar of hour cells over a daylight band, hour marks, and in a tall card three period meters.
 * draw() first settles the height of the bar block, gives the percentage what remains, then walks
 * y downwards, so each part depends on the steps before it. setPlace() stores the place that
 * band() turns into daylight fractions at each drawing. band(), timeLeft() and cellFill() work
 * from their arguments alone.
 */
#include "Faces/Widgets/Time/DayProgressWidget.h"

#include "Core/Time/DateText.h"
#include "Core/Time/DurationText.h"
#include "Core/Time/TimeProgress.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Kit/DrawnTexts.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

QColor sunColour(const Theme &theme)
{
    // Night is tested first, so a light palette at night still gets the primary colour and not the
    // adjusted amber.
    if (theme.isNight)
        return theme.primary.toColor();
    if (theme.isLight())
        return Theme::signalAmber.readable(theme.background, 3.0).toColor();
    return Theme::signalAmber.toColor();
}

bool DayProgressWidget::setPlace(const std::optional<Sun::Place> &place)
{
    // An unset place compares like a value: going from none to none changes nothing, returns false
    // and leaves forget() uncalled.
    if (m_place == place)
        return false;
    m_place = place;
    forget();
    return true;
}

// Fractions count from the start of the date's day over a fixed 86 400 000 ms. Sunrise six hours
// in gives 21 600 000 / 86 400 000 = 0.25, sunset eighteen hours in gives 0.75. draw() divides the
// current time by the same number, so band and cells share one axis; the two divisors must change
// together.
std::optional<DayProgressWidget::Band> DayProgressWidget::band(
    const QDateTime &date, const std::optional<Sun::Place> &place)
{
    if (!place || !date.isValid())
        return std::nullopt;
    const Sun::Day day = Sun::day(date, place->latitude, place->longitude, date.timeZone());
    if (day.kind != Sun::Day::Kind::Normal)
        return std::nullopt;
    // The day starts in the date's own zone, the one also given to Sun::day. Another zone here
    // would shift both fractions by the offset between the two.
    const QDateTime start = date.date().startOfDay(date.timeZone());
    return Band{start.msecsTo(day.sunrise) / 86'400'000.0, start.msecsTo(day.sunset) / 86'400'000.0};
}

QString DayProgressWidget::timeLeft(const QDateTime &date, bool wide)
{
    const QDateTime end = TimeProgress::end(TimeProgress::Period::Day, date, 1);
    // An invalid end, or one already past, counts as zero seconds, so the text never shows a
    // negative time.
    const double seconds = end.isValid() ? std::max<qint64>(0, date.secsTo(end)) : 0;
    if (wide)
        return DurationText::compact(seconds) + QStringLiteral(" left");
    // Whole hours are cut off, not rounded: 12 300 s is about 3.4 h and reads "3 h left".
    return QStringLiteral("%1 h left").arg(qint64(seconds / 3600));
}

double DayProgressWidget::cellFill(double dayPart, int k)
{
    return std::clamp(dayPart * 24 - k, 0.0, 1.0);
}

void DayProgressWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const WidgetLayout &l = frame.layout();
    const QLocale locale;
    const int firstWeekday = DateText::firstWeekday(locale);
    const qreal u = size.u;
    const Theme &theme = env.theme;
    const QColor track = TimeText::withAlpha(theme.secondary, 0.22);
    const double p = TimeProgress::through(TimeProgress::Period::Day, date, firstWeekday);

    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("sun.horizon"),
                                           QStringLiteral("Today"),
                                           theme,
                                           std::nullopt,
                                           timeLeft(date, size.wide()),
                                           TimeText::secondary(theme));
    const qreal barHeight = (size.wide() || size.tall() ? 0.2 : 0.16) * u;
    const QFont labelFont = TimeText::rounded(0.066 * u * 0.9, QFont::DemiBold);
    const qreal labelHeight = TimeText::height(labelFont);
    // The bar, the space under it and the hour marks count as one block. Its height is fixed
    // before the percentage is sized, because the percentage only gets what is left.
    const qreal barBlock = barHeight + 0.3 * 0.066 * u + labelHeight;
    const qreal gap = 0.05 * u;
    // The percentage gives way when the card is too short for all three.
    const qreal percentPixels = 0.4 * u * (size.wide() ? 0.9 : 0.75);
    const qreal natural = TimeText::height(TimeText::rounded(percentPixels, QFont::DemiBold));
    const qreal room = std::max<qreal>(0, area.bottom() - head.bottom() - 2 * gap - barBlock);
    // Scales the font to the room with 0.3 as the floor: a natural height of 80 in a room of 60
    // gives 0.75, while a room of 10 gives 0.3 instead of 0.125.
    const qreal fit = natural > room && natural > 0 ? std::max(0.3, room / natural) : 1.0;
    const QFont percentFont = TimeText::rounded(percentPixels * fit, QFont::DemiBold);
    // At the floor of 0.3 the text can still be taller than the room, so its height is cut to the
    // room and the bar below keeps its place.
    const qreal percentHeight = std::min(TimeText::height(percentFont), room);
    // Short widgets keep the percentage and the bar at the bottom.
    qreal y = size.tall()
                  ? head.bottom() + gap
                  : std::max(head.bottom() + gap, area.bottom() - barBlock - gap - percentHeight);
    // The percentage is rounded down, so 99.9 still reads 99% and 100% has to wait until p reaches
    // 1.
    TimeText::line(painter,
                   QRectF(area.left(), y, area.width(), percentHeight),
                   QStringLiteral("%1%").arg(int(std::floor(p * 100))),
                   percentFont,
                   theme.primary.toColor(),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   0.5,
                   true);
    y += percentHeight + gap;

    // The day bar: the daylight band under 24 hour cells, with hour marks.
    const QRectF bar(area.left(), y, area.width(), barHeight);
    const QDateTime start = date.date().startOfDay(date.timeZone());
    // The cells use this elapsed share and not p, because it is measured exactly as band()
    // measures sunrise and sunset.
    const double f = start.msecsTo(date) / 86'400'000.0;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The band is painted before the cells so that they lie on top of it. With fractions 0.25 and
    // 0.75 on a bar 240 wide, the capsule starts 60 from the left and is 120 wide.
    if (const std::optional<Band> daylight = band(date, m_place)) {
        QColor colour = sunColour(theme);
        colour.setAlphaF(0.18f);
        painter.setBrush(colour);
        const QRectF capsule(bar.left() + daylight->rise * bar.width(),
                             bar.top(),
                             (daylight->set - daylight->rise) * bar.width(),
                             bar.height());
        painter.drawRoundedRect(capsule, bar.height() / 2, bar.height() / 2);
    }
    const qreal c = bar.width() / 24;
    for (int k = 0; k < 24; ++k) {
        // Each hour owns a slot of width c, with 0.14 c free on both sides of a cell of 0.72 c. On
        // a bar 240 wide c is 10, so cell 9 runs from 91.4 to 98.6.
        const QRectF cell(bar.left() + k * c + 0.14 * c, bar.top(), 0.72 * c, bar.height());
        const qreal radius = std::min(cell.width(), cell.height()) / 2;
        painter.setBrush(track);
        painter.drawRoundedRect(cell, radius, radius);
        const double fill = cellFill(f, k);
        if (fill > 0) {
            painter.setBrush(theme.accent.toColor());
            painter.drawRoundedRect(QRectF(cell.left(),
                                           cell.top(),
                                           cell.width() * fill,
                                           cell.height()),
                                    radius,
                                    radius);
        }
    }
    // Ends the pen, brush and antialiasing changes before the hour marks are drawn as text.
    painter.restore();
    y += barHeight + 0.3 * 0.066 * u;
    const QList<int> marks = size.wide() ? QList<int>{0, 6, 12, 18, 24} : QList<int>{0, 12, 24};
    // The marks get equal shares of the width, with the outer two aligned to the edges. The 12 is
    // centred in the middle share, which puts it at half the bar with three marks as well as with
    // five.
    const qreal share = area.width() / marks.size();
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const int k = marks[i];
        const Qt::Alignment alignment = k == 0    ? Qt::AlignLeft
                                        : k == 24 ? Qt::AlignRight
                                                  : Qt::AlignHCenter;
        TimeText::line(painter,
                       QRectF(area.left() + i * share, y, share, labelHeight),
                       TimeText::hourLabel(k % 24, locale),
                       labelFont,
                       TimeText::secondary(theme),
                       alignment | Qt::AlignVCenter);
    }
    // y must pass the marks before the next call, since the hidden rectangle reaches from the top
    // of the bar down to y. The rows of a tall card also start from here.
    y += labelHeight;
    // The bar and its hour marks are a picture; the percentage says it all.
    DrawnTexts::hide(painter, QRectF(bar.left(), bar.top(), bar.width(), y - bar.top()));
    if (!size.tall())
        return;

    // Week, month and year, at the bottom.
    const QFont rowFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
    const qreal rowText = TimeText::height(rowFont);
    const qreal meter = 0.45 * 0.066 * u;
    const qreal rowHeight = rowText + 0.35 * 0.066 * u + meter;
    const struct
    {
        TimeProgress::Period period;
        const char *label;
    } rows[] = {{TimeProgress::Period::Week, "Week"},
                {TimeProgress::Period::Month, "Month"},
                {TimeProgress::Period::Year, "Year"}};
    // Three rows and the two gaps between them sit on the bottom edge, unless that would run into
    // the hour marks. The 3 and the 2 must follow the number of entries in rows.
    qreal top = std::max(y + gap, area.bottom() - 3 * rowHeight - 2 * gap);
    for (const auto &row : rows) {
        const double v = TimeProgress::through(row.period, date, firstWeekday);
        const QString percent = QStringLiteral("%1%").arg(int(std::floor(v * 100)));
        // The percentage is drawn before the label because its returned width decides how much of
        // the line the label may use.
        const qreal percentWidth = TimeText::line(painter,
                                                  QRectF(area.left(), top, area.width(), rowText),
                                                  percent,
                                                  rowFont,
                                                  TimeText::secondary(theme),
                                                  Qt::AlignRight | Qt::AlignVCenter,
                                                  1.0,
                                                  true);
        TimeText::line(painter,
                       QRectF(area.left(),
                              top,
                              std::max<qreal>(0, area.width() - percentWidth - gap),
                              rowText),
                       QString::fromLatin1(row.label),
                       rowFont,
                       theme.primary.toColor());
        WidgetMeter::draw(painter,
                          QRectF(area.left(), top + rowText + 0.35 * 0.066 * u, area.width(), meter),
                          v,
                          theme.accent.toColor(),
                          track);
        top += rowHeight + gap;
    }
}
