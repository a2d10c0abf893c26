/*
 * Draws two pieces of the break record, the balance ring and the week's row of day dots, and
 * supplies the words that read them aloud. Sizes are fractions of each piece's side, so one number
 * scales a whole piece. A day is first sorted into a status, and both the dot and the spoken label
 * start from that status, so they agree. The row's measuring, painting and hit cells share one
 * spacing and must change together.
 */
#include "Faces/Breaks/BreakFaceParts.h"

#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    // Qt rejects a pixel size of zero or less, so a very small side still asks for one pixel.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

DayStatus dayStatus(const BreakDay &day)
{
    // The rule is tested first: a day that keeps it is Kept whatever hasBreaks says, and only the
    // rest are split by whether they had breaks.
    if (day.keepsRule())
        return DayStatus::Kept;
    return day.hasBreaks() ? DayStatus::Skipped : DayStatus::NoBreaks;
}

QString spokenWord(DayStatus status)
{
    switch (status) {
    case DayStatus::Kept:
        return QStringLiteral("kept");
    case DayStatus::Skipped:
        return QStringLiteral("breaks skipped");
    case DayStatus::NoBreaks:
        break;
    }
    return QStringLiteral("no breaks");
}

void BalanceRing::paint(QPainter &painter, QPointF centre) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal stroke = 0.07 * side;
    // The pen straddles the outline, so the circle is inset by half a stroke to keep the ring's
    // outer edge within side. At side 84 the stroke is 5.88 and the circle 78.12 across.
    const QRectF circle(centre.x() - side / 2 + stroke / 2,
                        centre.y() - side / 2 + stroke / 2,
                        side - stroke,
                        side - stroke);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(track, stroke, Qt::SolidLine, Qt::FlatCap));
    painter.drawEllipse(circle);
    const int value = score ? std::clamp(*score, 0, 100) : 0;
    if (value > 0) {
        painter.setPen(QPen(tint, stroke, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, from three o'clock and anticlockwise. 90
        // * 16 is the top and the minus sign runs clockwise: a score of 25 gives -1440, a quarter
        // turn.
        painter.drawArc(circle, 90 * 16, -value * 360 * 16 / 100);
    }
    const QFont number = rounded(0.3 * side, QFont::Bold);
    const QFont word = rounded(0.1 * side, QFont::Medium);
    const qreal numberHeight = QFontMetricsF(number).height();
    const qreal wordHeight = QFontMetricsF(word).height();
    // Number, small gap and word are centred as one block, so the number alone sits above the
    // ring's centre.
    const qreal top = centre.y() - (numberHeight + 0.01 * side + wordHeight) / 2;
    painter.setPen(text);
    painter.setFont(number);
    painter.drawText(QRectF(centre.x() - side / 2, top, side, numberHeight),
                     Qt::AlignCenter | Qt::TextDontClip,
                     score ? QString::number(*score) : QStringLiteral("\u2013"));
    QColor dim = text;
    dim.setAlphaF(text.alphaF() * 0.7f);
    painter.setPen(dim);
    painter.setFont(word);
    painter
        .drawText(QRectF(centre.x() - side / 2, top + numberHeight + 0.01 * side, side, wordHeight),
                  Qt::AlignCenter | Qt::TextDontClip,
                  QStringLiteral("Balance"));
    painter.restore();
}

QString BalanceRing::accessibleLabel() const
{
    if (!score)
        return QStringLiteral("No screen balance yet");
    return QStringLiteral("Screen balance %1 out of 100").arg(*score);
}

QSizeF WeekDots::size() const
{
    const qreal letter = QFontMetricsF(rounded(0.42 * side, QFont::Bold)).height();
    const qreal n = qreal(week.size());
    // The gaps number one fewer than the dots, and an empty week is held at zero width. Seven dots
    // at side 13 take 91 plus 46.8, or 137.8.
    return QSizeF(n * side + std::max<qreal>(0, n - 1) * 0.6 * side, side + 0.25 * side + letter);
}

void WeekDots::paint(QPainter &painter, QPointF topLeft) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QLocale locale;
    qreal x = topLeft.x();
    for (const BreakStats::Dated &entry : week) {
        const QRectF dot(x, topLeft.y(), side, side);
        switch (dayStatus(entry.day)) {
        case DayStatus::Kept:
            painter.setPen(Qt::NoPen);
            painter.setBrush(tint);
            painter.drawEllipse(dot);
            break;
        case DayStatus::Skipped: {
            const qreal line = 0.12 * side;
            painter.setPen(QPen(tint, line));
            painter.setBrush(Qt::NoBrush);
            // Inset by half the line so the outlined dot is as wide as the filled ones.
            painter.drawEllipse(dot.adjusted(line / 2, line / 2, -line / 2, -line / 2));
            break;
        }
        case DayStatus::NoBreaks: {
            QColor fill = faint;
            fill.setAlphaF(0.25f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawEllipse(dot);
            break;
        }
        }
        const bool isToday = entry.date.date() == today.date();
        const QFont font = rounded(0.42 * side, isToday ? QFont::Bold : QFont::Medium);
        painter.setFont(font);
        painter.setPen(faint);
        const QString letter = locale.standaloneDayName(entry.date.date().dayOfWeek(),
                                                        QLocale::NarrowFormat);
        // The box is three sides wide and starts one side left of the dot, which centres the
        // letter under it and leaves room for wide letters.
        painter.drawText(QRectF(x - side,
                                dot.bottom() + 0.25 * side,
                                3 * side,
                                QFontMetricsF(font).height()),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                         letter);
        x += side * 1.6;
    }
    painter.restore();
}

QRectF WeekDots::cell(qsizetype index, QPointF topLeft) const
{
    const qreal x = topLeft.x() + qreal(index) * side * 1.6;
    // Each cell takes 0.3 of a side from the gap on either side, so neighbours meet without
    // overlapping: cell 0 ends and cell 1 starts at 1.3 sides from the left. The first cell
    // therefore begins left of topLeft.
    return QRectF(x - 0.3 * side, topLeft.y(), 1.6 * side, size().height());
}

QString WeekDots::dayLabel(const BreakStats::Dated &entry)
{
    return QLocale().standaloneDayName(entry.date.date().dayOfWeek(), QLocale::LongFormat)
           + QStringLiteral(": ") + spokenWord(dayStatus(entry.day));
}
