#pragma once

#include "Core/Breaks/BreakStats.h"

#include <QColor>
#include <QDateTime>
#include <QRectF>

#include <optional>

class QPainter;

// A day as its dot shows it.
enum class DayStatus { Kept, Skipped, NoBreaks };
DayStatus dayStatus(const BreakDay &day);
// "kept", "breaks skipped", "no breaks".
QString spokenWord(DayStatus status);

// The screen-balance score as a ring with the number inside.
struct BalanceRing
{
    std::optional<int> score;
    qreal side = 84;
    QColor tint;
    QColor track;
    QColor text = Qt::white;

    void paint(QPainter &painter, QPointF centre) const;
    // "Screen balance 90 out of 100", or "No screen balance yet".
    QString accessibleLabel() const;
};

// Seven day dots with their narrow weekday letters under them.
struct WeekDots
{
    QList<BreakStats::Dated> week;
    QDateTime today;
    qreal side = 13;
    QColor tint;
    QColor faint;

    QSizeF size() const;
    void paint(QPainter &painter, QPointF topLeft) const;
    // The day at an index: its dot, its letter and its share of the gaps.
    QRectF cell(qsizetype index, QPointF topLeft) const;
    // The wide weekday and the day's spoken word: "Monday: kept".
    static QString dayLabel(const BreakStats::Dated &entry);
};
