#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <QList>
#include <QStringList>

// The time as round dots of a 5 × 7 dot font under the weekday and the
// date: one line in a wide widget, the hours over the minutes otherwise.
class DotClockWidget final : public TimeWidget
{
public:
    using Grid = QList<QList<bool>>;

    explicit DotClockWidget(std::optional<QDateTime> now = std::nullopt,
                            const ClockOptions &options = {})
        : TimeWidget(std::move(now))
        , m_options(options)
    {}

    bool readSettings(const Defaults &defaults) override;

    // The lines of the time for a width class: "9:41", or " 9" over "41".
    QStringList lines(const QDateTime &date, bool wide) const;
    // The dot grid of the lines: a blank row between lines, a blank column
    // between characters, every row as long as the longest.
    static Grid grid(const QStringList &lines);
    static void drawDots(QPainter &painter,
                         const QRectF &rect,
                         const Grid &grid,
                         const QColor &lit,
                         const QColor &unlit);

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The time in the locale's short style.
    QString accessibleName(const Environment &env) const override;

private:
    ClockOptions m_options;
};
