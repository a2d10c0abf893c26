#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

class Defaults;

// The whole days since a date the user picked, under a title of theirs. It
// reads the stored title and date at every redraw unless given its own.
class DaysSinceWidget final : public PainterItem
{
public:
    // The settings are not owned and outlive the widget.
    explicit DaysSinceWidget(const Defaults &defaults, QLocale locale = QLocale());

    std::optional<QString> title;
    std::optional<QDateTime> date;

    // The stored seconds since 1970 as a moment; none for 0, a negative, a
    // non-finite or an out-of-range value.
    static std::optional<QDateTime> storedDate(double seconds);
    // Local midnights passed from the start's day to the day of `now`, in
    // the zone of `now`; never below 0.
    static int dayCount(const QDateTime &start, const QDateTime &now);
    // The count's type size for a card of w × h at unit u.
    static qreal countSize(qreal w, qreal h, qreal u);
    // "since Mar 5, 2024".
    static QString sinceText(const QDateTime &start, const QDateTime &now, const QLocale &locale);

    QString shownTitle() const;
    std::optional<QDateTime> shownDate() const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::NextMinute; }

private:
    const Defaults &m_defaults;
    QLocale m_locale;
};
