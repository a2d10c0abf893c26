/*
 * Draws the time as a matrix of lit and unlit dots below a line with the weekday and date. The
 * data passes through three steps: lines() turns a date into one or two strings, grid() turns the
 * strings into rows of booleans by way of glyph(), and drawDots() scales those rows into a
 * rectangle. The steps rely on glyphs of seven rows and on grid rows of equal length.
 */
#include "Faces/Widgets/Time/DotClockWidget.h"

#include "Core/Clocks/ClockReading.h"
#include "Core/Clocks/DotFont.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

namespace {

// The clock's colon sits lower than the dot font's.
const QStringList Colon = {" ", " ", "#", " ", "#", " ", " "};

QStringList glyph(QChar c)
{
    // The colon is a single column with dots in rows 2 and 4, counted from 0, so it takes less
    // width than a digit.
    if (c == u':')
        return Colon;
    const auto found = DotFont::glyphs().constFind(c);
    // A character the font lacks becomes seven rows of five blanks. It keeps its place in the
    // line, and grid() can still read seven rows from it.
    if (found == DotFont::glyphs().constEnd())
        return QStringList(7, QStringLiteral("     "));
    QStringList rows;
    // The font marks lit dots with 1, while Colon and grid() use #, so the rows are brought to
    // that one mark here.
    for (const QString &row : *found)
        rows.append(QString(row).replace(u'1', u'#'));
    return rows;
}

} // namespace

bool DotClockWidget::readSettings(const Defaults &defaults)
{
    const ClockOptions read = ClockOptions::read(defaults);
    // Compares the previous options, handed back by std::exchange, with those just read; equal
    // settings give false.
    return std::exchange(m_options, read) != read;
}

QStringList DotClockWidget::lines(const QDateTime &date, bool wide) const
{
    const ClockReading reading = ClockReading::at(date,
                                                  twentyFour(m_options.hours, QLocale()),
                                                  date.timeZone());
    if (wide)
        return {reading.hour + u':' + reading.minute};
    // The hour is padded to two characters so that its digits stand straight above those of the
    // minutes. The wide form needs no padding, as it has one line only.
    return {reading.hour.rightJustified(2, u' '), reading.minute};
}

DotClockWidget::Grid DotClockWidget::grid(const QStringList &lines)
{
    Grid rows;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // The separating row is added empty and gets its blank dots from the padding at the end.
        if (n > 0)
            rows.append(QList<bool>());
        for (int r = 0; r < 7; ++r) {
            QList<bool> row;
            const QString &text = lines[n];
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (i > 0)
                    row.append(false);
                // The row is copied because glyph() returns a temporary list; a reference into it
                // would dangle once this statement ends.
                const QString rowOfGlyph = glyph(text[i]).at(r);
                for (QChar dot : rowOfGlyph)
                    row.append(dot == u'#');
            }
            rows.append(row);
        }
    }
    // The longest row must be known before any is padded, hence two passes. With glyphs five wide,
    // "9:41" gives 5 + 1 + 1 + 1 + 5 + 1 + 5 = 19 columns in 7 rows, and two lines of two digits
    // give 11 columns in 15 rows.
    qsizetype longest = 0;
    for (const QList<bool> &row : rows)
        longest = std::max(longest, row.size());
    for (QList<bool> &row : rows)
        row.resize(longest, false);
    return rows;
}

void DotClockWidget::drawDots(
    QPainter &painter, const QRectF &rect, const Grid &grid, const QColor &lit, const QColor &unlit)
{
    const qsizetype rows = grid.size();
    // The column count comes from the first row and is used for them all, so a grid built
    // elsewhere must have rows of equal length, as grid() makes them.
    const qsizetype columns = rows > 0 ? grid.first().size() : 0;
    if (rows == 0 || columns == 0 || rect.isEmpty())
        return;
    // The tighter direction sets the pitch, which keeps the dots round. A grid of 19 by 7 in a
    // rectangle of 200 by 100 gets min(14.29, 10.53) = 10.53; it fills the width and is centred
    // with about 13.2 free above and below.
    const qreal p = std::min(rect.height() / rows, rect.width() / columns);
    const qreal x0 = rect.left() + (rect.width() - columns * p) / 2;
    const qreal y0 = rect.top() + (rect.height() - rows * p) / 2;
    // A dot covers 0.78 of its pitch, so neighbours never touch: a pitch of 10 gives dots of 7.8
    // with 1.1 free on each side.
    const qreal d = 0.78 * p;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // One brush change per colour, not per dot.
    for (const bool on : {false, true}) {
        painter.setBrush(on ? lit : unlit);
        for (qsizetype i = 0; i < rows; ++i) {
            for (qsizetype j = 0; j < columns; ++j) {
                if (grid[i][j] == on)
                    painter.drawEllipse(
                        QRectF(x0 + j * p + (p - d) / 2, y0 + i * p + (p - d) / 2, d, d));
            }
        }
    }
    painter.restore();
}

QString DotClockWidget::accessibleName(const Environment &env) const
{
    const QDateTime date = m_clock.date(env);
    return date.isValid() ? QLocale().toString(date.time(), QLocale::ShortFormat) : QString();
}

void DotClockWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, date, area] = *card;
    const QLocale locale;
    const qreal u = size.u;
    const QDate day = date.date();
    const QFont capsFont = WidgetCaps::font(0.078 * u);
    const qreal header = TimeText::height(capsFont);
    const qreal used = TimeText::line(painter,
                                      QRectF(area.left(), area.top(), area.width() / 2, header),
                                      WidgetCaps::shown(
                                          DateText::weekdayName(DateText::weekday(day),
                                                                locale,
                                                                DateText::Width::Short)),
                                      capsFont,
                                      env.theme.accent.toColor());
    const qreal left = area.left() + used + 0.4 * 0.078 * u;
    TimeText::line(painter,
                   QRectF(left, area.top(), std::max<qreal>(0, area.right() - left), header),
                   DateText::date(day, locale, QStringLiteral("MMMd")),
                   TimeText::rounded(0.078 * u, QFont::DemiBold),
                   TimeText::secondary(env.theme));
    // The dots get what lies below the header and a small gap. In a card too low for both, the
    // height clamps to zero and drawDots() returns without drawing.
    const qreal top = area.top() + header + 0.05 * u;
    drawDots(painter,
             QRectF(area.left(), top, area.width(), std::max<qreal>(0, area.bottom() - top)),
             grid(lines(date, size.wide())),
             env.theme.primary.toColor(),
             TimeText::withAlpha(env.theme.secondary, 0.22));
}
