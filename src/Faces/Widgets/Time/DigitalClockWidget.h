#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Faces/Widgets/Time/TimeWidget.h"

// The time in the user's clock typeface with the weekday and the date, in
// four layouts by size. Never seconds, whatever the settings say.
class DigitalClockWidget final : public TimeWidget
{
public:
    enum class Layout { TallWide, TallNarrow, ShortWide, ShortNarrow };

    explicit DigitalClockWidget(std::optional<QDateTime> now = std::nullopt,
                                const ClockOptions &options = {})
        : TimeWidget(std::move(now))
        , m_options(options)
    {}

    bool readSettings(const Defaults &defaults) override;
    const ClockOptions &options() const { return m_options; }

    static Layout layout(const CardSize &size);
    // The size of the figures before any shrinking; never negative.
    static qreal figureSize(const CardSize &size);
    // "9:05" or "09:05" by the hours setting.
    QString time(const QDateTime &date) const;

    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The complete date and the time.
    QString accessibleName(const Environment &env) const override;

private:
    ClockOptions m_options;
};
