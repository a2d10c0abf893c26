/*
 * Draws the temperature, hourly, wind and forecast cards from one weather content, either fixed or
 * read through the feed. paint() answers a content without a forecast with a message; otherwise it
 * gathers area, layout, time and staleness in a Card and hands that to the painter for the kind.
 * The static helpers turn widths, heights and temperatures into counts, ranges and bar positions,
 * so the painters are left with placing things. Sizes are mostly fractions of the layout's unit.
 * nextRedraw() is what keeps the feed following, so painting alone does not register a place.
 */
#include "Faces/Widgets/Sky/SkyWidget.h"

#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Weather/WeatherSymbols.h"
#include "Faces/Widgets/WidgetPaint.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

using WidgetPaint::capsule;
using WidgetPaint::faded;
using WidgetText::rounded;

namespace {

// Draws the symbol in the largest square that fits, centred: a 40 by 20 rectangle gives a 20
// square set in by 10 on the left and right. An empty rectangle draws nothing. The last flag is
// set only for themes that are neither light nor night.
void icon(QPainter &painter,
          const QRectF &rect,
          const std::optional<QString> &code,
          const Theme &theme)
{
    const qreal side = std::min(rect.width(), rect.height());
    if (side <= 0)
        return;
    const QRectF square(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    WeatherSymbols::draw(painter,
                         square,
                         WeatherForecast::symbol(code),
                         theme.primary.toColor(),
                         !(theme.isLight() || theme.isNight));
}

} // namespace

// What the painters share during one paint() call. The layout, environment and content are held by
// reference, so a Card must not be kept beyond that call.
struct SkyWidget::Card
{
    QRectF area;
    const WidgetLayout &l;
    const Environment &env;
    const WeatherFace::Content &content;
    std::optional<QDateTime> stale;
    QDateTime now;

    qreal u() const { return l.unit; }
    // The limits of 1.9, 3.2 and 1.5 units come back in hourCount(), windBars() and
    // forecastDays(), so a change here has to be made there too, or the counts would no longer
    // suit the arrangement. With a unit of 100, a card of 210 by 100 is wide but not tall.
    bool wide() const { return l.size.width() > 1.9 * l.unit; }
    bool veryWide() const { return l.size.width() > 3.2 * l.unit; }
    bool tall() const { return l.size.height() > 1.5 * l.unit; }
    // Height and width less 0.21 units, used to size the large type. A height of 100 with a unit
    // of 100 gives 79, and a tiny card stops at zero.
    qreal innerH() const { return std::max<qreal>(0, l.size.height() - 0.21 * l.unit); }
    qreal innerW() const { return std::max<qreal>(0, l.size.width() - 0.21 * l.unit); }
    const Theme &theme() const { return env.theme; }
};

SkyWidget::SkyWidget(WidgetKind kind, WeatherModel *model, const Defaults &defaults, QLocale locale)
    : m_kind(kind)
    , m_defaults(defaults)
    , m_locale(std::move(locale))
    , m_feed(model)
{}

WeatherFace::Content SkyWidget::content() const
{
    // Fixed content is taken as it is, with no look at the stored place or the model.
    return fixed ? *fixed : m_feed.content(m_defaults);
}

Redraw SkyWidget::nextRedraw(const Environment &env) const
{
    // The call is made off the current face as well, since that is how the feed learns to withdraw
    // its place. Fixed content needs no feed.
    if (!fixed)
        m_feed.follow(env.isCurrentFace, m_defaults);
    return Redraw::NextMinute;
}

// Centres the span on the temperatures and keeps it at least 10 degrees wide, so a nearly flat day
// is not drawn as steep swings. From 10 to 12 the middle is 11 and the half 5, giving 6 to 16;
// from 0 to 20 the half is 11, giving -1 to 21, a degree spare at each end. An empty list gives -5
// to 5.
SkyWidget::Range SkyWidget::hourlyRange(const QList<double> &temperatures)
{
    double lo = 0;
    double hi = 0;
    if (!temperatures.isEmpty()) {
        lo = *std::min_element(temperatures.cbegin(), temperatures.cend());
        hi = *std::max_element(temperatures.cbegin(), temperatures.cend());
    }
    const double middle = (lo + hi) / 2;
    const double half = std::max(5.0, (hi - lo) / 2 + 1);
    return {middle - half, middle + half};
}

// The lowest low and highest high over all the days. Lows of 3 and 5 with highs of 9 and 12 give 3
// to 12.
SkyWidget::Range SkyWidget::forecastScale(const QList<WeatherDay> &days)
{
    if (days.isEmpty())
        return {0, 1};
    Range range{days.first().low, days.first().high};
    for (const WeatherDay &day : days) {
        range.lo = std::min(range.lo, day.low);
        range.hi = std::max(range.hi, day.high);
    }
    // At least one degree of span is kept, so days that are all 4 give 4 to 5 and rangeBar() has
    // something to divide by.
    if (range.hi <= range.lo + 1)
        range.hi = range.lo + 1;
    return range;
}

// Returns the bar's offset and width on a track of width w. On a scale of 0 to 20 with w = 100, a
// day from 5 to 15 gives an offset of 25 and a width of 50. The width is at least h, so equal
// temperatures still give a round dot; near the right end that can reach past the track, and the
// caller has to trim it.
std::pair<qreal, qreal> SkyWidget::rangeBar(
    double low, double high, const Range &scale, qreal w, qreal h)
{
    const double span = scale.hi - scale.lo;
    // Written as a negated test so that a span that is not a number is caught along with zero and
    // negative ones.
    if (!(span > 0) || w <= 0)
        return {0, std::max<qreal>(0, h)};
    const qreal x0 = std::clamp((low - scale.lo) / span, 0.0, 1.0) * w;
    const qreal x1 = std::clamp((high - scale.lo) / span, 0.0, 1.0) * w;
    return {x0, std::max(x1 - x0, h)};
}

// With u = 100, a width of 330 gives 12 hours, 250 gives 8 and 150 gives 4.
int SkyWidget::hourCount(qreal w, qreal u)
{
    if (w > 3.2 * u)
        return 12;
    return w > 1.9 * u ? 8 : 4;
}

// Width counts first: a very wide card gets 12 bars at any height, and below that a tall one gets
// 8 and a low one 6.
int SkyWidget::windBars(qreal w, qreal h, qreal u)
{
    if (w > 3.2 * u)
        return 12;
    return h > 1.5 * u ? 8 : 6;
}

// Height counts first here, because a tall card lists its days in rows and has space for a week at
// any width. Low cards gain days with width: 3, then 5, then 6.
int SkyWidget::forecastDays(qreal w, qreal h, qreal u)
{
    if (h > 1.5 * u)
        return 7;
    if (w > 3.2 * u)
        return 6;
    return w > 1.9 * u ? 5 : 3;
}

QString SkyWidget::highLow(const QList<WeatherHour> &hours,
                           const QDateTime &now,
                           const QLocale &locale)
{
    // With no range to tell, the text is empty and the callers pass it on as it is.
    const std::optional<WeatherForecast::HighLow> range = WeatherForecast::highLow(hours, now);
    if (!range)
        return {};
    return u"H "_qs + WeatherForecast::temperature(range->high, locale) + u"  L "_qs
           + WeatherForecast::temperature(range->low, locale);
}

// The left colour of a forecast bar. Night comes before light, so night themes keep to their
// primary colour; light ones take a blue adjusted to their background.
QColor SkyWidget::barStart(const Theme &theme)
{
    if (theme.isNight)
        return theme.primary.toColor();
    if (theme.isLight())
        return Theme::signalBlue.readable(theme.background, 3.0).toColor();
    return Theme::signalBlue.toColor();
}

void SkyWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WeatherFace::Content shown = content();
    // Each message is drawn and returned from before the painter is saved, so these paths have
    // nothing to restore.
    switch (shown.kind) {
    case WeatherFace::Content::Kind::NoPlace:
        WidgetMessage{symbol(m_kind),
                      u"No place set"_qs,
                      u"Choose one in Settings › Faces › Weather."_qs,
                      {}}
            .draw(painter, bounds, env);
        return;
    case WeatherFace::Content::Kind::Loading:
        WidgetMessage{symbol(m_kind), u"Loading the weather…"_qs, {}, {}}.draw(painter, bounds, env);
        return;
    case WeatherFace::Content::Kind::Failed:
        WidgetMessage{u"wifi.slash"_qs,
                      u"The weather can't be reached"_qs,
                      u"Velmarch will try again by itself."_qs,
                      {}}
            .draw(painter, bounds, env);
        return;
    case WeatherFace::Content::Kind::Forecast:
        break;
    }
    const WidgetFrame frame(bounds, env, true);
    const QDateTime now = env.moment();
    // The card refers to shown, frame and env, so the first two have to stay named locals that
    // last until the painters are done.
    const Card card{frame.content(),
                    frame.layout(),
                    env,
                    shown,
                    WeatherFace::staleFetched(shown, now),
                    now};
    // Saving and restoring around the switch lets the painters return early without undoing the
    // clip themselves.
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    switch (m_kind) {
    case WidgetKind::Temperature:
        paintTemperature(painter, card);
        break;
    case WidgetKind::Hourly:
        paintHourly(painter, card);
        break;
    case WidgetKind::Wind:
        paintWind(painter, card);
        break;
    // A kind not named above is drawn as the forecast, so a new kind needs its own case.
    default:
        paintForecast(painter, card);
        break;
    }
    painter.restore();
}

namespace {

// The "Updated …" line of stale data, as tall as it needs.
qreal staleHeight(qreal u)
{
    // Uses the same font size and weight as staleLine() below. The two have to change together, or
    // the space kept for the line would not suit its text.
    return WidgetText::lineHeight(WidgetText::rounded(0.0594 * u, QFont::Medium));
}

void staleLine(QPainter &painter,
               const QRectF &rect,
               qreal u,
               const QDateTime &fetched,
               const QDateTime &now,
               const QLocale &locale,
               const Theme &theme,
               Qt::Alignment alignment = Qt::AlignLeft)
{
    WidgetText::line(painter,
                     rect,
                     WeatherForecast::updatedText(fetched, now, locale),
                     WidgetText::rounded(0.0594 * u, QFont::Medium),
                     theme.secondary.toColor(),
                     alignment | Qt::AlignVCenter,
                     0.7);
}

} // namespace

// Places the current temperature, the place, an icon and up to three lines of detail. A wide, low
// card sets the temperature on the left and the rest of the weather on the right; other shapes
// stack them, with the details held to the bottom.
void SkyWidget::paintTemperature(QPainter &painter, const Card &c) const
{
    const qreal u = c.u();
    const Theme &theme = c.theme();
    // There may be no hour for the present moment. Temperature and words then show a dash, and the
    // icon is asked for without a code.
    const std::optional<WeatherHour> current = WeatherForecast::current(c.content.hours, c.now);
    const QString temperature = current
                                    ? WeatherForecast::temperature(current->temperature, m_locale)
                                    : u"–"_qs;
    const QString words = current ? weatherWords(current->symbolCode) : u"–"_qs;
    const QString range = highLow(c.content.hours, c.now, m_locale);
    const QFont wordsFont = rounded(0.078 * u, QFont::DemiBold);
    const QFont rangeFont = rounded(0.066 * u, QFont::DemiBold);
    const qreal wordsH = WidgetText::lineHeight(wordsFont);
    const qreal rangeH = WidgetText::lineHeight(rangeFont);
    // Zero for fresh data, so the detail block closes up and takes no space for a line that is not
    // drawn.
    const qreal staleH = c.stale ? staleHeight(u) : 0;
    const qreal detailsH = wordsH + rangeH + staleH;
    const qreal capsH = WidgetText::lineHeight(WidgetCaps::font(0.078 * u));
    const QRectF &a = c.area;

    // Draws the words, the range and, for stale data, its age from the top of rect downwards. Both
    // arrangements use it, so rect has to be detailsH tall for the lines to fit.
    const auto details = [&](const QRectF &rect, Qt::Alignment alignment) {
        qreal y = rect.top();
        WidgetText::line(painter,
                         QRectF(rect.left(), y, rect.width(), wordsH),
                         words,
                         wordsFont,
                         theme.primary.toColor(),
                         alignment | Qt::AlignVCenter);
        y += wordsH;
        WidgetText::line(painter,
                         QRectF(rect.left(), y, rect.width(), rangeH),
                         range,
                         rangeFont,
                         theme.secondary.toColor(),
                         alignment | Qt::AlignVCenter);
        y += rangeH;
        if (c.stale)
            staleLine(painter,
                      QRectF(rect.left(), y, rect.width(), staleH),
                      u,
                      *c.stale,
                      c.now,
                      m_locale,
                      theme,
                      alignment);
    };

    if (c.wide() && !c.tall()) {
        const qreal bigSize = 0.62 * c.innerH();
        const QFont bigFont = rounded(bigSize, QFont::Medium);
        // Kept to the height left under the place name, so the two together do not outgrow the
        // area.
        const qreal bigH = std::min(WidgetText::lineHeight(bigFont),
                                    std::max<qreal>(0, a.height() - capsH));
        const qreal iconSide = 0.42 * c.innerH();
        // An area 200 wide gives the right column 90, unless the icon alone needs more.
        const qreal rightW = std::max(iconSide, 0.45 * a.width());
        const QRectF right(a.right() - rightW, a.top(), rightW, a.height());
        const qreal rightH = iconSide + 0.05 * u + detailsH;
        // Icon, gap and details are centred as one block, so the details rect below has to start
        // from the same sum.
        const qreal rightTop = right.center().y() - rightH / 2;
        icon(painter,
             QRectF(right.right() - iconSide, rightTop, iconSide, iconSide),
             current ? current->symbolCode : std::nullopt,
             theme);
        details(QRectF(right.left(), rightTop + iconSide + 0.05 * u, right.width(), detailsH),
                Qt::AlignRight);
        // What remains after the right column and a gap, stopped at zero on a narrow area.
        const qreal leftW = std::max<qreal>(0, a.width() - rightW - 0.105 * u);
        const qreal leftTop = a.center().y() - (capsH + bigH) / 2;
        WidgetCaps::draw(painter,
                         QRectF(a.left(), leftTop, leftW, capsH),
                         c.content.place,
                         0.078 * u,
                         theme.accent.toColor());
        WidgetText::line(painter,
                         QRectF(a.left(), leftTop + capsH, leftW, bigH),
                         temperature,
                         bigFont,
                         theme.primary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.4,
                         WidgetText::Digits::Fixed);
        return;
    }
    const qreal iconSide = c.tall() ? 0.24 * u : 0.15 * u;
    // The place name and the icon share the top row, and the taller of them sets its height.
    const qreal topH = std::max(capsH, iconSide);
    icon(painter,
         QRectF(a.right() - iconSide, a.top(), iconSide, iconSide),
         current ? current->symbolCode : std::nullopt,
         theme);
    WidgetCaps::draw(painter,
                     QRectF(a.left(),
                            a.top(),
                            std::max<qreal>(0, a.width() - iconSide - 0.05 * u),
                            capsH),
                     c.content.place,
                     0.078 * u,
                     theme.accent.toColor());
    // The type is bounded by width as well as height. On a square card with a unit of 100 both
    // inner sides are 79, so the width decides: 0.42 of it is about 33, against 39.5 from the
    // height.
    const QFont bigFont = rounded(std::min(0.5 * c.innerH(), 0.42 * c.innerW()), QFont::Medium);
    // The top row and the details are served first and the temperature gets what is left, which
    // can be nothing on a very low card.
    const qreal room = std::max<qreal>(0, a.height() - topH - detailsH);
    const qreal bigH = std::min(WidgetText::lineHeight(bigFont), room);
    const qreal detailsTop = a.bottom() - detailsH;
    // The temperature stands directly on the details, so spare height opens up under the top row
    // instead of between the two.
    WidgetText::line(painter,
                     QRectF(a.left(), detailsTop - bigH, a.width(), bigH),
                     temperature,
                     bigFont,
                     theme.primary.toColor(),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.4,
                     WidgetText::Digits::Fixed);
    details(QRectF(a.left(), detailsTop, a.width(), detailsH), Qt::AlignLeft);
}

// Stacks, from the top, the header, a row of icons and temperatures, the line and the hour labels,
// with the age of stale data last. y runs down through these parts, so a part that is moved or
// resized shifts all that follow.
void SkyWidget::paintHourly(QPainter &painter, const Card &c) const
{
    const qreal u = c.u();
    const Theme &theme = c.theme();
    const QRectF &a = c.area;
    const QList<WeatherHour> hours = WeatherForecast::upcoming(c.content.hours,
                                                               c.now,
                                                               hourCount(c.l.size.width(), u));
    // The high and low are left out of the header on a narrow card.
    const QRectF head = WidgetHeader::draw(painter,
                                           a,
                                           c.l,
                                           u"chart.xyaxis.line"_qs,
                                           c.content.place,
                                           theme,
                                           std::nullopt,
                                           c.wide() ? highLow(c.content.hours, c.now, m_locale)
                                                    : QString(),
                                           theme.secondary.toColor());
    const qreal spacing = 0.05 * u;
    qreal y = head.bottom() + spacing;
    // At least one, so that an empty list does not divide by zero. The loops run over the real
    // size and then draw nothing.
    const int n = std::max<int>(1, int(hours.size()));
    const qreal colW = a.width() / n;
    const QFont tempFont = rounded(0.078 * u, QFont::DemiBold);
    const qreal tempH = WidgetText::lineHeight(tempFont);
    const qreal iconBox = 0.13 * u;
    for (int i = 0; i < hours.size(); ++i) {
        const QRectF column(a.left() + i * colW, y, colW, iconBox + 0.0198 * u + tempH);
        icon(painter,
             QRectF(column.left(), column.top(), colW, iconBox)
                 .adjusted(0, 0.0125 * u, 0, -0.0125 * u),
             hours[i].symbolCode,
             theme);
        WidgetText::line(painter,
                         QRectF(column.left(), column.top() + iconBox + 0.0198 * u, colW, tempH),
                         WeatherForecast::temperature(hours[i].temperature, m_locale),
                         tempFont,
                         theme.primary.toColor(),
                         Qt::AlignCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
    }
    y += iconBox + 0.0198 * u + tempH + spacing;
    const QFont hourFont = rounded(0.066 * u, QFont::DemiBold);
    const qreal hourH = WidgetText::lineHeight(hourFont);
    // Unlike in the other painters, this height already includes the spacing above the line.
    const qreal staleH = c.stale ? staleHeight(u) + spacing : 0;
    // The line gets what the hour labels and the stale text leave over, so those are reserved
    // before it is drawn.
    const qreal room = std::max<qreal>(0, a.bottom() - y - hourH - spacing - staleH);
    // A tall card gives the line all the room. Elsewhere it stops at 0.18 units: with a unit of
    // 100, a room of 30 still gives 18.
    const qreal lineH = c.tall() ? room : std::min(room, 0.18 * u);
    QList<double> temperatures;
    for (const WeatherHour &hour : hours)
        temperatures << hour.temperature;
    const Range range = hourlyRange(temperatures);
    // One column less than the full width, because the line runs from the middle of the first
    // column to the middle of the last. Over 400 with 8 hours a column is 50, so the line is 350
    // long, from 25 to 375. A single hour leaves no length.
    const qreal lineW = std::max<qreal>(0, a.width() - a.width() / n);
    Sparkline::draw(painter,
                    QRectF(a.left() + colW / 2, y, lineW, lineH),
                    temperatures,
                    Sparkline::Range{range.lo, range.hi},
                    theme.accent.toColor());
    y += lineH + spacing;
    for (int i = 0; i < hours.size(); ++i)
        WidgetText::line(painter,
                         QRectF(a.left() + i * colW, y, colW, hourH),
                         WeatherForecast::hourText(hours[i].time, m_locale),
                         hourFont,
                         theme.secondary.toColor(),
                         Qt::AlignCenter);
    y += hourH + spacing;
    if (c.stale)
        staleLine(painter,
                  QRectF(a.left(), y, a.width(), staleHeight(u)),
                  u,
                  *c.stale,
                  c.now,
                  m_locale,
                  theme);
}

// Shows the present wind as a speed with its name, and the coming hours as bars where there is
// room. Wide, low cards put the bars beside the readout, tall ones put them below, and small ones
// show the readout alone.
void SkyWidget::paintWind(QPainter &painter, const Card &c) const
{
    const qreal u = c.u();
    const Theme &theme = c.theme();
    const QRectF &a = c.area;
    const QRectF head = WidgetHeader::draw(painter, a, c.l, u"wind"_qs, c.content.place, theme);
    const qreal spacing = 0.05 * u;
    const std::optional<WeatherHour> current = WeatherForecast::current(c.content.hours, c.now);
    // Empty both when there is no present hour and when that hour carries no wind; the speed then
    // shows a dash.
    const std::optional<double> wind = current ? current->wind : std::nullopt;
    const QString speed = wind ? WeatherForecast::wind(*wind, m_locale) : u"–"_qs;
    const QString name = SkyText::beaufort(wind.value_or(0));

    const QList<WeatherHour> barHours = WeatherForecast::upcoming(c.content.hours,
                                                                  c.now,
                                                                  windBars(c.l.size.width(),
                                                                           c.l.size.height(),
                                                                           u));
    QList<double> values;
    QStringList labels;
    for (const WeatherHour &hour : barHours) {
        // An hour without a wind value counts as zero instead of being skipped, which keeps values
        // and labels paired by index.
        values << hour.wind.value_or(0);
        labels << WeatherForecast::hourText(hour.time, m_locale);
    }
    const auto bars = [&](const QRectF &rect) {
        // The bars are a picture of the coming hours; the readout says it.
        DrawnTexts::hide(painter, rect);
        WidgetBars::draw(painter,
                         rect,
                         values,
                         labels,
                         0,
                         theme.accent.toColor(),
                         faded(theme.secondary, 0.35),
                         c.l,
                         theme.primary.toColor(),
                         theme.secondary.toColor());
    };

    // With a unit of 100 the speed is set at 32 on a wide card and at 24.8 on a narrow one.
    const QFont speedFont = rounded(0.4 * u * (c.wide() ? 0.8 : 0.62), QFont::DemiBold);
    const QFont nameFont = rounded(0.078 * u, QFont::DemiBold);
    const qreal nameH = WidgetText::lineHeight(nameFont);
    // The age of stale data is drawn once: under the name here, or at the foot of a tall card,
    // below the bars.
    const bool staleInReadout = c.stale && !c.tall();
    const qreal staleH = c.stale ? staleHeight(u) : 0;
    const qreal speedH = WidgetText::lineHeight(speedFont);
    const qreal readoutH = speedH + nameH + (staleInReadout ? staleH : 0);
    // The wider of the two texts with 2 added, up to the full area. It matters only to the
    // side-by-side arrangement.
    const qreal readoutW = std::min(a.width(),
                                    std::max(WidgetText::width(speedFont, speed),
                                             WidgetText::width(nameFont, name))
                                        + 2);
    const qreal top = head.bottom() + spacing;
    // Tall cards start the readout under the header. Others rest it on the bottom edge, yet not
    // above top: with a bottom of 190, a readout of 60 and a top of 140, it starts at 140 instead
    // of 130.
    const qreal readoutTop = c.tall() ? top : std::max(top, a.bottom() - readoutH);
    const auto readout = [&](qreal x, qreal width) {
        qreal y = readoutTop;
        WidgetText::line(painter,
                         QRectF(x, y, width, speedH),
                         speed,
                         speedFont,
                         theme.primary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
        y += speedH;
        WidgetText::line(painter,
                         QRectF(x, y, width, nameH),
                         name,
                         nameFont,
                         theme.secondary.toColor());
        y += nameH;
        if (staleInReadout)
            staleLine(painter, QRectF(x, y, width, staleH), u, *c.stale, c.now, m_locale, theme);
    };
    if (c.wide() && !c.tall()) {
        // The readout may take 45 percent of the width at most, so long text cannot push the bars
        // out.
        const qreal width = std::min(readoutW, 0.45 * a.width());
        readout(a.left(), width);
        const qreal barsLeft = a.left() + width + 0.105 * u;
        bars(QRectF(barsLeft,
                    top,
                    std::max<qreal>(0, a.right() - barsLeft),
                    std::max<qreal>(0, a.bottom() - top)));
        return;
    }
    readout(a.left(), a.width());
    // A card neither wide nor tall ends here, with no bars.
    if (!c.tall())
        return;
    const qreal barsTop = readoutTop + readoutH + spacing;
    // The foot is kept free for the stale line before the bars get their height, which stops at
    // zero when nothing is left.
    const qreal barsBottom = a.bottom() - (c.stale ? staleH + spacing : 0);
    bars(QRectF(a.left(), barsTop, a.width(), std::max<qreal>(0, barsBottom - barsTop)));
    if (c.stale)
        staleLine(painter,
                  QRectF(a.left(), a.bottom() - staleH, a.width(), staleH),
                  u,
                  *c.stale,
                  c.now,
                  m_locale,
                  theme);
}

// Shows the coming days as columns on a wide, low card and as rows on other shapes. Rows on a wide
// card carry a bar for the day's temperatures; narrow rows give only the numbers.
void SkyWidget::paintForecast(QPainter &painter, const Card &c) const
{
    const qreal u = c.u();
    const Theme &theme = c.theme();
    const QRectF &a = c.area;
    const QRectF head
        = WidgetHeader::draw(painter, a, c.l, u"cloud.sun.rain"_qs, c.content.place, theme);
    const qreal spacing = 0.05 * u;
    const QList<WeatherDay> days = WeatherDay::days(c.content.hours,
                                                    c.now,
                                                    forecastDays(c.l.size.width(),
                                                                 c.l.size.height(),
                                                                 u));
    const qreal staleH = c.stale ? staleHeight(u) : 0;
    const qreal top = head.bottom() + spacing;
    // The body ends above the stale line and its spacing, and reaches the bottom edge when the
    // data is fresh.
    const qreal bottom = a.bottom() - (c.stale ? staleH + spacing : 0);
    const QRectF body(a.left(), top, a.width(), std::max<qreal>(0, bottom - top));
    // Drawn ahead of the check for days, so the age shows even when there is no day to list.
    if (c.stale)
        staleLine(painter,
                  QRectF(a.left(), a.bottom() - staleH, a.width(), staleH),
                  u,
                  *c.stale,
                  c.now,
                  m_locale,
                  theme);
    // Both arrangements divide by the number of days, so an empty list has to leave before them.
    if (days.isEmpty())
        return;
    const QColor secondary = theme.secondary.toColor();

    if (c.wide() && !c.tall()) {
        const qreal colW = body.width() / days.size();
        const QFont nameFont = rounded(0.066 * u, QFont::Bold);
        const QFont highFont = rounded(0.078 * u, QFont::DemiBold);
        const QFont lowFont = rounded(0.066 * u, QFont::DemiBold);
        const qreal nameH = WidgetText::lineHeight(nameFont);
        const qreal highH = WidgetText::lineHeight(highFont);
        const qreal lowH = WidgetText::lineHeight(lowFont);
        const qreal gap = 0.0231 * u;
        // The height of one column's stack, used to centre it. It has to equal the steps y takes
        // in the loop, or the column would sit off centre.
        const qreal total = nameH + gap + 0.16 * u + gap + highH + gap + lowH;
        for (int i = 0; i < days.size(); ++i) {
            const WeatherDay &day = days[i];
            const qreal x = body.left() + i * colW;
            qreal y = body.center().y() - total / 2;
            WidgetText::line(painter,
                             QRectF(x, y, colW, nameH),
                             SkyText::dayName(day.day, c.now, m_locale),
                             nameFont,
                             secondary,
                             Qt::AlignCenter);
            y += nameH + gap;
            // The icon's 0.13 units sit inside a step of 0.16, with 0.015 free above and below:
            // 1.5 + 13 + 1.5 = 16 for a unit of 100.
            icon(painter, QRectF(x, y + 0.015 * u, colW, 0.13 * u), day.symbolCode, theme);
            y += 0.16 * u + gap;
            WidgetText::line(painter,
                             QRectF(x, y, colW, highH),
                             WeatherForecast::temperature(day.high, m_locale),
                             highFont,
                             theme.primary.toColor(),
                             Qt::AlignCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            y += highH + gap;
            WidgetText::line(painter,
                             QRectF(x, y, colW, lowH),
                             WeatherForecast::temperature(day.low, m_locale),
                             lowFont,
                             secondary,
                             Qt::AlignCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
        }
        return;
    }

    const qreal fs = 0.078 * u;
    const QFont font = rounded(fs, QFont::DemiBold);
    const bool wide = c.wide();
    // The days share the whole body, so fewer days give taller rows.
    const qreal rowH = body.height() / days.size();
    const qreal gap = (wide ? 0.5 : 0.3) * fs;
    // One scale for all rows, so that bars can be compared from day to day: the same temperature
    // falls at the same place in each.
    const Range scale = forecastScale(days);
    for (int i = 0; i < days.size(); ++i) {
        const WeatherDay &day = days[i];
        const QRectF row(body.left(), body.top() + i * rowH, body.width(), rowH);
        // Held to the row's height, so text boxes of neighbouring rows do not overlap when the
        // rows are low.
        const qreal lineH = std::min(rowH, WidgetText::lineHeight(font));
        const qreal y = row.center().y() - lineH / 2;
        qreal x = row.left();
        // A width taken from the type size, not from the day's name, lines up the icons under one
        // another. With a unit of 100, fs is 7.8 and a wide card's label is about 25.
        const qreal labelW = (wide ? 3.2 : 2.7) * fs;
        WidgetText::line(painter,
                         QRectF(x, y, labelW, lineH),
                         SkyText::dayName(day.day, c.now, m_locale),
                         font,
                         theme.primary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.7);
        x += labelW + gap;
        const qreal iconW = (wide ? 1.8 : 1.5) * fs;
        // The box is wider than it is tall, so icon() draws a square of 1.2 fs in its middle.
        icon(painter,
             QRectF(x, row.center().y() - 0.6 * fs, iconW, 1.2 * fs),
             day.symbolCode,
             theme);
        x += iconW + gap;
        const QString low = WeatherForecast::temperature(day.low, m_locale);
        const QString high = WeatherForecast::temperature(day.high, m_locale);
        if (wide) {
            // One width serves the low and the high, which gives every row's track the same start
            // and end.
            const qreal tempW = 2.4 * fs;
            WidgetText::line(painter,
                             QRectF(x, y, tempW, lineH),
                             low,
                             font,
                             secondary,
                             Qt::AlignRight | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            x += tempW + gap;
            // The bar takes what lies between the two temperature columns. With a right edge of
            // 300, x at 100, tempW 18.72 and a gap of 3.9, it is 177.38 long.
            const qreal barW = std::max<qreal>(0, row.right() - tempW - gap - x);
            const qreal barH = 0.0297 * u;
            const QRectF track(x, row.center().y() - barH / 2, barW, barH);
            capsule(painter, track, faded(theme.secondary, 0.22));
            const auto [offset, width] = rangeBar(day.low, day.high, scale, barW, barH);
            // Trims the minimum width that rangeBar() allows: on a track of 100 with a bar height
            // of 3, an offset of 99 leaves a width of 1 instead of 3.
            const QRectF fill(track.left() + offset,
                              track.top(),
                              std::min(width, barW - offset),
                              barH);
            // The gradient spans the filled part, not the track, so each bar runs through both
            // colours whatever its temperatures are.
            QLinearGradient gradient(fill.topLeft(), fill.topRight());
            gradient.setColorAt(0, barStart(theme));
            gradient.setColorAt(1, theme.accent.toColor());
            capsule(painter, fill, gradient);
            WidgetText::line(painter,
                             QRectF(row.right() - tempW, y, tempW, lineH),
                             high,
                             font,
                             theme.primary.toColor(),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
        } else {
            // Without a bar the numbers are set from the right edge inwards: the high first, then
            // the low to its left. Each box is measured from its own text, so the low's position
            // moves with the width of the high.
            const qreal highW = WidgetText::width(font, high) + 2;
            const qreal lowW = WidgetText::width(font, low) + 2;
            WidgetText::line(painter,
                             QRectF(row.right() - highW, y, highW, lineH),
                             high,
                             font,
                             theme.primary.toColor(),
                             Qt::AlignRight | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            WidgetText::line(painter,
                             QRectF(row.right() - highW - gap - lowW, y, lowW, lineH),
                             low,
                             font,
                             secondary,
                             Qt::AlignRight | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
        }
    }
}
