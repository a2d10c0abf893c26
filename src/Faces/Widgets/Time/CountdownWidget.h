#pragma once

#include "Core/Time/Countdown.h"
#include "Faces/Widgets/Time/TimeWidget.h"

// Counts down to the date set in the widget settings: a large number with
// "days to go" under it, the title and the date, "It's here" once it came.
class CountdownWidget final : public TimeWidget
{
public:
    explicit CountdownWidget(std::optional<QString> title = std::nullopt,
                             std::optional<QDateTime> date = std::nullopt,
                             std::optional<QDateTime> now = std::nullopt)
        : TimeWidget(std::move(now))
        , m_title(std::move(title))
        , m_date(std::move(date))
    {}

    bool readSettings(const Defaults &defaults) override;

    // The stored target: seconds since 1970 when above 0 and in range.
    static std::optional<QDateTime> storedDate(double seconds);
    QString title() const;
    std::optional<QDateTime> target() const;
    // The number and its caption.
    static std::pair<int, QString> number(const Countdown &left);

    // Live only while the board is on screen; an unseen board draws once.
    Redraw nextRedraw(const Environment &env) const override;
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

private:
    std::optional<QString> m_title;
    std::optional<QDateTime> m_date;
    QString m_storedTitle;
    std::optional<QDateTime> m_storedDate;
};
