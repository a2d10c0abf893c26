#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QPointF>
#include <QSizeF>

class QPainter;
struct Theme;

// The weekday, day number and month column that stands beside a clock.
struct DateColumn
{
    QDate date;
    qreal u = 0;

    QSizeF size(const QLocale &locale = QLocale()) const;
    // Drawn at its size, shrunk to fit the room down to 0.6 of it.
    void paint(QPainter &painter,
               const QPointF &topLeft,
               const QSizeF &room,
               const Theme &theme,
               const QLocale &locale = QLocale()) const;
};

// The seven days of a date's week from the locale's first weekday, the date
// marked.
struct WeekStrip
{
    QDate date;
    qreal u = 0;

    // The days of the strip, in order; always seven consecutive days.
    static QList<QDate> days(const QDate &date, int firstWeekday);
    qreal height() const;
    void paint(QPainter &painter,
               const QRectF &rect,
               const Theme &theme,
               const QLocale &locale = QLocale()) const;
};
