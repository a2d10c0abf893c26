#pragma once

#include "Faces/Weather/WeatherFace.h"
#include "Faces/Widgets/Time/TimeWidget.h"

class WeatherModel;

// The weather place with the current temperature and sky, what is left of
// today's range, the coming hours and how fresh the data is; a message
// while there is no forecast to show.
class WeatherWidget final : public TimeWidget
{
public:
    enum class Layout { Large, Tall, Wide, Small };

    // The model is not owned and outlives the widget; none shows no place.
    explicit WeatherWidget(WeatherModel *model, std::optional<QDateTime> now = std::nullopt);

    bool readSettings(const Defaults &defaults) override;

    static Layout layout(const CardSize &size);
    // How many coming hours a layout asks for.
    static int hoursAsked(const CardSize &size);
    // Where the current temperature sits in today's range, 0 to 1.
    static double marker(const std::optional<WeatherHour> &current,
                         const std::optional<WeatherForecast::HighLow> &range);

    // What the widget draws for a content at a moment.
    static void drawContent(QPainter &painter,
                            const QRectF &bounds,
                            const Environment &env,
                            const WeatherFace::Content &content,
                            const QDateTime &now);

    Redraw nextRedraw(const Environment &env) const override;
    void draw(QPainter &painter, const QRectF &bounds, const Environment &env) const override;

protected:
    bool keepsPixels() const override { return false; }

private:
    // The weather face in its compact form holds the place and keeps the
    // model fetching while the widget shows.
    WeatherFace m_host;
};
