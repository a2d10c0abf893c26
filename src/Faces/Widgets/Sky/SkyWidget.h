#pragma once

#include "Core/Boards/WidgetKind.h"
#include "Core/Look/Theme.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Weather/WeatherFace.h"
#include "Faces/Widgets/Sky/SkyFeed.h"
#include "Faces/Widgets/Sky/WeatherWords.h"

#include <QLocale>

class Defaults;
class WeatherModel;
struct WidgetLayout;

// The four weather cards of a board: temperature, hourly, wind and the
// coming days; a message while there is no place, no forecast yet or no
// answer. Nothing is kept between draws.
class SkyWidget final : public PainterItem
{
public:
    // The model may be null and outlives the widget, as do the settings.
    SkyWidget(WidgetKind kind,
              WeatherModel *model,
              const Defaults &defaults,
              QLocale locale = QLocale());

    // What a caller shows instead of the model's (previews, tests).
    std::optional<WeatherFace::Content> fixed;

    WidgetKind kind() const { return m_kind; }
    WeatherFace::Content content() const;

    struct Range
    {
        double lo = 0;
        double hi = 1;
        friend bool operator==(const Range &, const Range &) = default;
    };
    // The hourly line's range: at least 10 degrees, a degree past each end.
    static Range hourlyRange(const QList<double> &temperatures);
    // The forecast bars' shared scale, at least one degree wide.
    static Range forecastScale(const QList<WeatherDay> &days);
    // Where a day's bar lies in a track of width w and height h: its left
    // edge and width, never narrower than high.
    static std::pair<qreal, qreal> rangeBar(
        double low, double high, const Range &scale, qreal w, qreal h);
    static int hourCount(qreal w, qreal u);
    static int windBars(qreal w, qreal h, qreal u);
    static int forecastDays(qreal w, qreal h, qreal u);
    // "H 14°  L 6°", empty without two hours left today.
    static QString highLow(const QList<WeatherHour> &hours,
                           const QDateTime &now,
                           const QLocale &locale);
    // The first colour of the forecast bars' gradient.
    static QColor barStart(const Theme &theme);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    struct Card;
    void paintTemperature(QPainter &, const Card &) const;
    void paintHourly(QPainter &, const Card &) const;
    void paintWind(QPainter &, const Card &) const;
    void paintForecast(QPainter &, const Card &) const;

    WidgetKind m_kind;
    const Defaults &m_defaults;
    QLocale m_locale;
    mutable SkyFeed m_feed;
};
