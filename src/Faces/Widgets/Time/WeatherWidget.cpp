/*
 * Draws the weather card: a message while there is no forecast, otherwise a headline, the sky,
 * today's range and the coming hours. Each draw takes the content from the weather face held as
 * host and the date from the minute clock, and hands both to a static function that reads no
 * widget state. That function works out shared fonts, texts and drawing helpers first, then places
 * them by one of four layouts chosen from the card's proportions. Sizes are fractions of the
 * card's unit, so the drawing scales with it.
 */
#include "Faces/Widgets/Time/WeatherWidget.h"

#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Weather/WeatherSymbols.h"

#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QTimeZone>

// Without a fixed date the clock follows the host's minutes; with one, the same moment is used at
// every draw.
WeatherWidget::WeatherWidget(WeatherModel *model, std::optional<QDateTime> now)
    : TimeWidget(std::move(now))
    , m_host(model)
{}

// The place is the one setting read here, so the host's answer to setting it also serves as the
// answer to whether anything changed.
bool WeatherWidget::readSettings(const Defaults &defaults)
{
    return m_host.setPlace(WeatherFace::Place::read(defaults));
}

// Height is tested first, then width. With a unit of 100, a 200 by 200 card is Large, 100 by 200
// Tall, 200 by 100 Wide and 100 by 100 Small; a height of exactly 150 is not yet tall.
WeatherWidget::Layout WeatherWidget::layout(const CardSize &size)
{
    if (size.tall())
        return size.wide() ? Layout::Large : Layout::Tall;
    return size.wide() ? Layout::Wide : Layout::Small;
}

// The counts match what drawContent can place: Large splits its twelve into two rows of six, Tall
// lists up to four rows, Wide sets its hours side by side, and Small shows none.
int WeatherWidget::hoursAsked(const CardSize &size)
{
    switch (layout(size)) {
    case Layout::Large:
        return 12;
    case Layout::Tall:
        return 4;
    case Layout::Wide:
        return size.extraWide() ? 8 : 5;
    case Layout::Small:
        return 0;
    }
    // Reached only by a value outside the enum. The switch has no default, which lets compilers
    // warn when a new layout is left out.
    return 0;
}

// Gives the share of the range that lies below the current temperature: with a low of 5, a high of
// 15 and 8 now, (8 - 5) / 10 = 0.3. If either input is missing, the marker sits in the middle.
double WeatherWidget::marker(const std::optional<WeatherHour> &current,
                             const std::optional<WeatherForecast::HighLow> &range)
{
    if (!current || !range)
        return 0.5;
    // The divisor is at least 1, so a range whose low equals its high does not divide by zero.
    const double p = (current->temperature - range->low) / std::max(1.0, range->high - range->low);
    // The current temperature may lie outside the range, so the result is clamped. Testing for p >
    // 0 also turns a NaN into 0, which std::min alone would not promise.
    return p > 0 ? std::min(p, 1.0) : 0.0;
}

Redraw WeatherWidget::nextRedraw(const Environment &env) const
{
    // The host's own schedule is dropped, but the call must stay: it tells the host that the
    // widget is still showing. The redraw time comes from the minute clock.
    m_host.nextRedraw(env);
    return m_clock.redraw();
}

// The content is fetched anew at every draw, so a forecast that arrived since the last one appears
// without any copy held here.
void WeatherWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    drawContent(painter, bounds, env, m_host.content(), m_clock.date(env));
}

void WeatherWidget::drawContent(QPainter &painter,
                                const QRectF &bounds,
                                const Environment &env,
                                const WeatherFace::Content &content,
                                const QDateTime &now)
{
    // The three kinds without a forecast draw their message in the full bounds and return, so
    // everything after the switch may rely on forecast content.
    switch (content.kind) {
    case WeatherFace::Content::Kind::NoPlace:
        WidgetMessage{QStringLiteral("cloud.sun"),
                      QStringLiteral("No place set"),
                      QStringLiteral("Choose one in Settings \u203a Faces \u203a Weather."),
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    case WeatherFace::Content::Kind::Loading:
        WidgetMessage{QStringLiteral("cloud.sun"),
                      QStringLiteral("Loading the weather\u2026"),
                      std::nullopt,
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    case WeatherFace::Content::Kind::Failed:
        WidgetMessage{QStringLiteral("wifi.slash"),
                      QStringLiteral("The weather can't be reached"),
                      QStringLiteral("Velmarch will try again by itself."),
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    case WeatherFace::Content::Kind::Forecast:
        break;
    }
    const WidgetFrame frame(bounds, env);
    const CardSize size = TimeText::size(frame.layout());
    const QRectF area = frame.content();
    // An invalid date would leave the hours nothing to be compared with, and an empty area has no
    // room, so the card's content is left out.
    if (!now.isValid() || area.isEmpty())
        return;
    const QLocale locale;
    const Theme &theme = env.theme;
    const qreal u = size.u;
    const QColor secondary = TimeText::secondary(theme);
    const QColor primary = theme.primary.toColor();
    // Symbols take several colours only on a dark theme outside night mode; light and night themes
    // pass the primary colour with the flag off.
    const bool multicolour = !theme.isLight() && !theme.isNight;
    // The current hour, the range, the staleness and the coming hours are all worked out from the
    // same moment, so the parts of one drawing agree with each other.
    const std::optional<WeatherHour> current = WeatherForecast::current(content.hours, now);
    const std::optional<WeatherForecast::HighLow> range = WeatherForecast::highLow(content.hours,
                                                                                   now);
    const std::optional<QDateTime> stale = WeatherFace::staleFetched(content, now);
    const QList<WeatherHour> coming = WeatherForecast::upcoming(content.hours,
                                                                now,
                                                                hoursAsked(size));
    // Accepts a missing hour as well as an hour without a symbol code; both reach the symbol
    // lookup as an empty optional.
    auto sky = [&](const QRectF &rect, const std::optional<WeatherHour> &hour) {
        WeatherSymbols::draw(painter,
                             rect,
                             WeatherForecast::symbol(hour ? hour->symbolCode : std::nullopt),
                             primary,
                             multicolour);
    };
    const QString rangeText = range ? QStringLiteral("H %1  L %2")
                                          .arg(WeatherForecast::temperature(range->high, locale),
                                               WeatherForecast::temperature(range->low, locale))
                                    : QString();
    // The headline: the place and the current temperature.
    const QFont placeFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
    const QFont temperatureFont = TimeText::rounded(0.4 * 0.92 * u, QFont::Medium);
    const qreal headlineHeight = TimeText::height(placeFont) + TimeText::height(temperatureFont);
    // The pin is sized from the place font, 0.078 of the unit. With a unit of 100 the font is 7.8,
    // the pin about 4.8 and the gap about 2.7, so about 7.6 is set aside beside the name.
    const qreal pinSize = 0.078 * 0.62 * u;
    const qreal pinGap = 0.078 * 0.35 * u;
    const qreal pinRoom = pinGap + pinSize;
    // An en dash stands in for an unknown temperature, so the headline keeps its shape.
    const QString temperature = current ? WeatherForecast::temperature(current->temperature, locale)
                                        : QStringLiteral("\u2013");
    // The temperature gives way to what must fit below it; returns its bottom.
    auto headline = [&](const QPointF &topLeft, qreal width, qreal below) {
        // What remains between the place line and the space reserved below. With the top at 10,
        // the area's bottom at 100, a place line of 10 and 20 reserved, the temperature gets at
        // most 60. It is never negative, even on a very short card.
        const qreal room = std::max<qreal>(0,
                                           area.bottom() - below - topLeft.y()
                                               - TimeText::height(placeFont));
        const qreal height = std::min(TimeText::height(temperatureFont), room);
        // The place, followed by its pin; a long name gives way to the pin.
        const QRectF placeRow(topLeft, QSizeF(width, TimeText::height(placeFont)));
        // The name is confined to the width less the pin's room, so the pin fits even after a name
        // that fills its line. The width actually taken then places the pin right behind the text.
        const qreal named = TimeText::line(painter,
                                           placeRow.adjusted(0, 0, -pinRoom, 0),
                                           content.place,
                                           placeFont,
                                           primary);
        // With no name drawn there is nothing for the pin to follow, so it is left out too.
        if (named > 0)
            Symbols::draw(painter,
                          QRectF(placeRow.left() + named + pinGap,
                                 placeRow.center().y() - pinSize / 2,
                                 pinSize,
                                 pinSize),
                          QStringLiteral("location.fill"),
                          secondary);
        // The box may be lower than the font, so the text is allowed to shrink to half size.
        TimeText::line(painter,
                       QRectF(topLeft.x(), topLeft.y() + TimeText::height(placeFont), width, height),
                       temperature,
                       temperatureFont,
                       primary,
                       Qt::AlignLeft | Qt::AlignVCenter,
                       0.5,
                       true);
        // The bottom is computed from the reduced height, so callers can keep the symbol below the
        // headline.
        return topLeft.y() + TimeText::height(placeFont) + height;
    };
    const QFont smallFont = TimeText::rounded(0.066 * u, QFont::DemiBold);
    const QFont valueFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
    // Shares the width equally among the hours and centres one block of time, symbol and
    // temperature vertically in the rectangle. If the rectangle is lower than the block, the block
    // overhangs equally above and below.
    auto columns = [&](const QRectF &rect, const QList<WeatherHour> &hours) {
        // Also guards the division by the number of hours just below.
        if (hours.isEmpty())
            return;
        const qreal width = rect.width() / hours.size();
        // The two gaps of 0.0231 lie above and below the symbol's slot of 0.13. The large layout
        // repeats this sum to reserve rows, so both must change together.
        const qreal block = TimeText::height(smallFont) + 0.13 * u + TimeText::height(valueFont)
                            + 2 * 0.0231 * u;
        const qreal y = rect.center().y() - block / 2;
        for (qsizetype i = 0; i < hours.size(); ++i) {
            const WeatherHour &hour = hours[i];
            const qreal x = rect.left() + i * width;
            // Hours are written in the time zone of the shown date, whatever zone the forecast's
            // times carry.
            const QString when = WeatherForecast::hourText(hour.time.toTimeZone(now.timeZone()),
                                                           locale);
            const QString degrees = WeatherForecast::temperature(hour.temperature, locale);
            // Each hour is heard as one element: its time and its temperature.
            DrawnTexts::label(painter, QRectF(x, y, width, block), [&]() -> QString {
                return QStringLiteral("%1 %2").arg(when, degrees);
            });
            TimeText::line(painter,
                           QRectF(x, y, width, TimeText::height(smallFont)),
                           when,
                           smallFont,
                           secondary,
                           Qt::AlignCenter);
            const qreal symbolTop = y + TimeText::height(smallFont) + 0.0231 * u;
            // The symbol is 0.105 of the unit inside a slot of 0.13, centred both ways: with a
            // unit of 100, 1.25 is left above and below it.
            sky(QRectF(x + width / 2 - 0.105 * u / 2,
                       symbolTop + (0.13 - 0.105) * u / 2,
                       0.105 * u,
                       0.105 * u),
                hour);
            TimeText::line(painter,
                           QRectF(x,
                                  symbolTop + 0.13 * u + 0.0231 * u,
                                  width,
                                  TimeText::height(valueFont)),
                           degrees,
                           valueFont,
                           primary,
                           Qt::AlignCenter,
                           0.5,
                           true);
        }
    };
    auto divider = [&](const QRectF &rect) {
        painter.fillRect(rect, TimeText::withAlpha(theme.secondary, 0.22));
    };
    const QFont footFont = TimeText::rounded(0.066 * u, QFont::Medium);
    // Empty unless the data counts as stale. The layouts test this text to decide whether to
    // reserve and draw its line.
    const QString updated = stale ? WeatherForecast::updatedText(*stale, now, locale) : QString();

    switch (layout(size)) {
    case Layout::Small: {
        const QFont updatedFont = TimeText::rounded(0.0594 * u, QFont::Medium);
        // Reserves exactly what is stacked from the bottom up afterwards: the gap, the symbol and
        // whichever of the two text lines will appear. A line added below must be added here as
        // well, or the headline will run into it.
        const qreal below = 0.0198 * u + 0.15 * u + (range ? TimeText::height(smallFont) : 0)
                            + (updated.isEmpty() ? 0 : TimeText::height(updatedFont));
        const qreal headBottom = headline(area.topLeft(), area.width(), below);
        // From here y is the top of the last item placed and moves upwards: the update line, then
        // the range, then the symbol.
        qreal y = area.bottom();
        if (!updated.isEmpty()) {
            const QFont font = TimeText::rounded(0.0594 * u, QFont::Medium);
            y -= TimeText::height(font);
            TimeText::line(painter,
                           QRectF(area.left(), y, area.width(), TimeText::height(font)),
                           updated,
                           font,
                           secondary,
                           Qt::AlignLeft | Qt::AlignVCenter,
                           0.7);
        }
        if (range) {
            y -= TimeText::height(smallFont);
            TimeText::line(painter,
                           QRectF(area.left(), y, area.width(), TimeText::height(smallFont)),
                           rangeText,
                           smallFont,
                           secondary);
        }
        const qreal side = 0.15 * u;
        // When the card is too short for everything, the symbol stays below the headline and may
        // overlap the lines under it instead.
        y = std::max(headBottom, y - 0.0198 * u - side);
        sky(QRectF(area.left(), y, side, side), current);
        break;
    }
    case Layout::Wide: {
        // The left column is as wide as its widest content plus 2 pixels, but at most 40% of the
        // area. In an area 300 wide, content of 90 gives 92 and content of 130 is held to 120,
        // which keeps room for the hours.
        const qreal left = std::min(area.width() * 0.4,
                                    std::max({TimeText::width(placeFont, content.place) + pinRoom,
                                              TimeText::width(temperatureFont, temperature, true),
                                              0.13 * u + 0.05 * u
                                                  + TimeText::width(smallFont, rangeText)})
                                        + 2);
        // The range stands beside the symbol here, so unlike in the small layout it adds no height
        // of its own.
        const qreal below = 0.13 * u
                            + (updated.isEmpty()
                                   ? 0
                                   : TimeText::height(TimeText::rounded(0.0594 * u, QFont::Medium)));
        const qreal headBottom = headline(area.topLeft(), left, below);
        qreal y = area.bottom();
        if (!updated.isEmpty()) {
            const QFont font = TimeText::rounded(0.0594 * u, QFont::Medium);
            y -= TimeText::height(font);
            TimeText::line(painter,
                           QRectF(area.left(), y, left, TimeText::height(font)),
                           updated,
                           font,
                           secondary,
                           Qt::AlignLeft | Qt::AlignVCenter,
                           0.7);
        }
        const qreal side = 0.13 * u;
        // As in the small layout, the headline's bottom is the limit; the range text shares this y
        // and moves with the symbol.
        y = std::max(headBottom, y - side);
        sky(QRectF(area.left(), y, side, side), current);
        if (range)
            TimeText::line(painter,
                           QRectF(area.left() + side + 0.05 * u,
                                  y,
                                  std::max<qreal>(0, left - side - 0.05 * u),
                                  side),
                           rangeText,
                           smallFont,
                           secondary);
        // The divider is one pixel wide with 0.105 of the unit on either side; the hours take what
        // is left up to the area's right edge.
        const qreal x = area.left() + left + 0.105 * u;
        divider(QRectF(x, area.top(), 1, area.height()));
        columns(QRectF(x + 1 + 0.105 * u,
                       area.top(),
                       std::max<qreal>(0, area.right() - x - 1 - 0.105 * u),
                       area.height()),
                coming);
        break;
    }
    case Layout::Tall:
    case Layout::Large: {
        // Both tall layouts share everything down to the footer; this flag sets the symbol's size
        // and later chooses between columns and rows of hours.
        const bool large = layout(size) == Layout::Large;
        const qreal side = (large ? 0.4 * 0.9 : 0.4 * 0.6) * u;
        // The symbol occupies the top right corner, so the headline gives up that width. Nothing
        // is reserved below it and its returned bottom is unused, because the next row is placed
        // from the full headline height.
        headline(area.topLeft(), std::max<qreal>(0, area.width() - side), 0);
        sky(QRectF(area.right() - side, area.top(), side, side), current);
        const qreal spacing = 0.063 * u;
        qreal y = area.top() + std::max(headlineHeight, side) + spacing;
        // The range row: low, a gradient bar with the current marker, high.
        const QFont rangeFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
        const qreal rowHeight = TimeText::height(rangeFont);
        const QString low = range ? WeatherForecast::temperature(range->low, locale) : QString();
        const QString high = range ? WeatherForecast::temperature(range->high, locale) : QString();
        // Measured with fixed digits because the texts are drawn that way; a different setting
        // would let the bar's ends drift from the numbers.
        const qreal lowWidth = TimeText::width(rangeFont, low, true);
        const qreal highWidth = TimeText::width(rangeFont, high, true);
        // The low, the bar and the high are a picture of the day's range.
        DrawnTexts::hide(painter, QRectF(area.left(), y, area.width(), rowHeight));
        TimeText::line(painter,
                       QRectF(area.left(), y, lowWidth + 1, rowHeight),
                       low,
                       rangeFont,
                       secondary,
                       Qt::AlignLeft | Qt::AlignVCenter,
                       1.0,
                       true);
        TimeText::line(painter,
                       QRectF(area.right() - highWidth - 1, y, highWidth + 1, rowHeight),
                       high,
                       rangeFont,
                       primary,
                       Qt::AlignRight | Qt::AlignVCenter,
                       1.0,
                       true);
        // The gap beside a number is dropped along with the number, so without a range the bar
        // leaves no spacing for missing texts.
        const qreal barLeft = area.left() + lowWidth + (low.isEmpty() ? 0 : 0.05 * u);
        const qreal barRight = area.right() - highWidth - (high.isEmpty() ? 0 : 0.05 * u);
        const qreal barHeight = 0.033 * u;
        const QRectF bar(barLeft,
                         y + rowHeight / 2 - barHeight / 2,
                         std::max<qreal>(0, barRight - barLeft),
                         barHeight);
        // The gradient's cold end: night mode stays with the primary colour, a light theme adapts
        // the blue to its background, and a dark theme takes the blue as it is.
        const QColor start = theme.isNight ? primary
                             : theme.isLight()
                                 ? Theme::signalBlue.readable(theme.background, 3.0).toColor()
                                 : Theme::signalBlue.toColor();
        QLinearGradient gradient(bar.topLeft(), bar.topRight());
        gradient.setColorAt(0, start);
        gradient.setColorAt(1, theme.accent.toColor());
        // Pen, brush and antialiasing are changed for the bar and marker only; restoring them
        // keeps the divider and texts that follow unaffected.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawRoundedRect(bar, barHeight / 2, barHeight / 2);
        painter.setBrush(primary);
        // With a position of 0.3, a bar starting at 20 and 100 wide puts the dot's centre at 50.
        // The dot is 1.6 times as high as the bar, and at 0 or 1 half of it extends past the end.
        const double p = marker(current, range);
        painter.drawEllipse(QPointF(bar.left() + p * bar.width(), bar.center().y()),
                            0.8 * barHeight,
                            0.8 * barHeight);
        painter.restore();
        y += rowHeight + spacing;
        divider(QRectF(area.left(), y, area.width(), 1));
        y += 1 + spacing;
        // The footer: when the data were fetched, else the wind; the source.
        const qreal footHeight = TimeText::height(footFont);
        const qreal footTop = area.bottom() - footHeight;
        // The credit must show: it keeps out of the owl's corner.
        const QRectF foot = clearOf(QRectF(area.left(), footTop, area.width(), footHeight),
                                    env.keepClear.translated(bounds.topLeft()));
        // The credit claims its width first, up to the whole footer less a pixel; the text on the
        // left gets only what remains.
        const qreal sourceWidth = std::min(TimeText::width(footFont, QStringLiteral("MET Norway")),
                                           std::max<qreal>(0, foot.width() - 1));
        TimeText::line(painter,
                       QRectF(foot.right() - sourceWidth - 1, footTop, sourceWidth + 1, footHeight),
                       QStringLiteral("MET Norway"),
                       footFont,
                       secondary,
                       Qt::AlignRight | Qt::AlignVCenter,
                       0.6);
        const qreal footRoom = std::max<qreal>(0, foot.width() - sourceWidth - 0.1 * u);
        // The age of stale data takes precedence over the wind, as both use the same place. With
        // fresh data and no known wind the left side stays empty.
        if (!updated.isEmpty()) {
            TimeText::line(painter,
                           QRectF(foot.left(), footTop, footRoom, footHeight),
                           updated,
                           footFont,
                           secondary,
                           Qt::AlignLeft | Qt::AlignVCenter,
                           0.7);
        } else if (current && current->wind) {
            Symbols::draw(painter,
                          QRectF(foot.left(), footTop, footHeight, footHeight),
                          QStringLiteral("wind"),
                          secondary);
            TimeText::line(painter,
                           QRectF(foot.left() + footHeight * 1.2,
                                  footTop,
                                  std::max<qreal>(0, footRoom - footHeight * 1.2),
                                  footHeight),
                           WeatherForecast::wind(*current->wind, locale),
                           footFont,
                           secondary);
        }
        // The hours must end here, one spacing above the footer.
        const qreal bottom = footTop - spacing;
        if (large) {
            const qreal block = TimeText::height(smallFont) + 0.13 * u + TimeText::height(valueFont)
                                + 2 * 0.0231 * u;
            columns(QRectF(area.left(), y, area.width(), std::min(block, bottom - y)),
                    coming.mid(0, 6));
            // The second row appears only if it fits whole, with half a pixel of tolerance for
            // rounding. With y at 100, blocks of 40 and a bottom of 179.6, 180 is within 180.1 and
            // it is drawn. Three remaining hours would spread over the full width, not line up
            // with the six above.
            if (coming.size() > 6 && y + 2 * block <= bottom + 0.5)
                columns(QRectF(area.left(), y + block, area.width(), block), coming.mid(6, 6));
        } else {
            const QFont rowFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
            const qreal rowStep = TimeText::height(rowFont) + 0.05 * u;
            // A row needs room for its text but not for the gap after it. With y at 100, text of
            // 12, a step of 17 and a bottom of 130, rows at 100 and 117 fit and one at 134 does
            // not.
            for (qsizetype i = 0;
                 i < coming.size() && y + TimeText::height(rowFont) <= bottom + 0.5;
                 ++i) {
                const WeatherHour &hour = coming[i];
                const qreal h = TimeText::height(rowFont);
                const qreal valueWidth = 0.2028 * u;
                const qreal symbolWidth = 0.16 * u;
                TimeText::line(painter,
                               QRectF(area.left(), y, area.width() - valueWidth - symbolWidth, h),
                               WeatherForecast::hourText(hour.time.toTimeZone(now.timeZone()),
                                                         locale),
                               rowFont,
                               secondary);
                // The symbol, 0.1 of the unit, is centred in a column of 0.16 just left of the
                // temperatures, so symbols line up whatever the length of the texts.
                sky(QRectF(area.right() - valueWidth - symbolWidth + (symbolWidth - 0.1 * u) / 2,
                           y + (h - 0.1 * u) / 2,
                           0.1 * u,
                           0.1 * u),
                    hour);
                TimeText::line(painter,
                               QRectF(area.right() - valueWidth, y, valueWidth, h),
                               WeatherForecast::temperature(hour.temperature, locale),
                               rowFont,
                               primary,
                               Qt::AlignRight | Qt::AlignVCenter,
                               1.0,
                               true);
                y += rowStep;
            }
        }
        break;
    }
    }
}
