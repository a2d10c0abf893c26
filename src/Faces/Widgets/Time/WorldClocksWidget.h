#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Widgets/Time/TimeWidget.h"

#include <QTimeZone>

// The world-clock cities as rows of name, sky badge, difference and time,
// flowing into one to three columns by the widget's width.
class WorldClocksWidget final : public TimeWidget
{
public:
    explicit WorldClocksWidget(std::optional<QDateTime> now = std::nullopt)
        : TimeWidget(std::move(now))
    {}

    bool readSettings(const Defaults &defaults) override;
    void setSaved(const QString &saved) { m_saved = saved; }

    // "Same time", "9 h ahead", "5.5 h behind".
    static QString offsetText(const QTimeZone &zone,
                              const QTimeZone &other,
                              const QDateTime &at,
                              const QLocale &locale);

    // Each row drawn reads as one: "Tokyo, 9 h ahead, 21:05".
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

private:
    ClockOptions m_options;
    QString m_saved;
};
