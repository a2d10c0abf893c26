/*
 * Turns the weather model's cache and hours into a painted forecast or a message. content() picks
 * the state, and paint either shows a message view or hands the forecast to paintForecast;
 * dirtyRegion runs that same layout to learn what a new minute changes. Changing the place only
 * stores it: the model hears of it through follow, called from nextRedraw, which registers a
 * location under this face's own consumer id. The destructor withdraws a registration that is
 * still standing, so the model must outlive the face.
 */
#include "Faces/Weather/WeatherFace.h"

#include "Core/Time/SameZone.h"

#include "Core/Settings/Defaults.h"
#include "Core/Weather/WeatherModel.h"
#include "Faces/Kit/DrawnParts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FaceMessageView.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Weather/WeatherSymbols.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QTimeZone>

// The threshold is info, so the debug line in paintForecast stays silent until the category is
// enabled.
Q_LOGGING_CATEGORY(lcWeatherFace, "velmarch.weather.face", QtInfoMsg)

WeatherFace::Place WeatherFace::Place::read(const Defaults &defaults)
{
    // The values fill Place in the order its members are declared; reordering the members would
    // swap them silently.
    return {defaults.string(PlaceKey),
            defaults.doubleValue(LatitudeKey),
            defaults.doubleValue(LongitudeKey)};
}

WeatherFace::WeatherFace(WeatherModel *model, QLocale locale)
    : m_model(model)
    , m_locale(std::move(locale))
{}

WeatherFace::~WeatherFace()
{
    if (m_model && m_registered)
        m_model->setLocation(std::nullopt, m_consumer);
}

// Doesn't tell the model: the new location is registered at the next nextRedraw, while content()
// uses the new place at once.
bool WeatherFace::setPlace(const Place &place)
{
    if (place == m_place)
        return false;
    m_place = place;
    return true;
}

// Depends on its arguments alone. The checks run in order of precedence: no place, no cache for
// this place, no hours, then the forecast.
WeatherFace::Content WeatherFace::content(const Place &place,
                                          const std::optional<WeatherCache> &cache,
                                          const QList<WeatherHour> &hours)
{
    Content content;
    // The name alone decides whether a place is set; coordinates without one are ignored, here as
    // in follow.
    if (place.name.isEmpty()) {
        content.kind = Content::Kind::NoPlace;
        return content;
    }
    content.place = place.name;
    // A cache fetched for another place counts as loading, so the old city's hours don't appear
    // under the new name.
    if (!cache || !cache->belongsTo(WeatherLocation::from(place.latitude, place.longitude))) {
        content.kind = Content::Kind::Loading;
        return content;
    }
    if (hours.isEmpty()) {
        content.kind = cache->failures > 0 ? Content::Kind::Failed : Content::Kind::Loading;
        return content;
    }
    // Hours in hand win over a failed fetch. The failure is only passed on, and staleFetched then
    // has the footer show the fetch time.
    content.kind = Content::Kind::Forecast;
    content.hours = hours;
    content.fetched = cache->fetched;
    content.expires = cache->expires;
    content.failed = cache->failures > 0;
    return content;
}

WeatherFace::Content WeatherFace::content() const
{
    // Without a model there is no cache: a named place shows as loading, an unnamed one as not
    // set.
    if (!m_model)
        return content(m_place, std::nullopt, {});
    return content(m_place, m_model->cache(), m_model->hours());
}

std::optional<QDateTime> WeatherFace::staleFetched(const Content &content, const QDateTime &now)
{
    if (!content.fetched)
        return std::nullopt;
    // Data get five minutes' grace after they expire: expired at 12:00:00, they count as old from
    // 12:05:01, at 301 seconds. Data without an expiry time count as old at once.
    if (content.failed || !content.expires || content.expires->secsTo(now) > StaleSeconds)
        return content.fetched;
    return std::nullopt;
}

QString WeatherFace::details(const QList<WeatherHour> &hours,
                             const QDateTime &now,
                             const QLocale &locale)
{
    QStringList parts;
    if (auto range = WeatherForecast::highLow(hours, now))
        parts << u"H "_qs + WeatherForecast::temperature(range->high, locale) + u"  L "_qs
                     + WeatherForecast::temperature(range->low, locale);
    // The wind is looked up apart from the range, so either can be missing; with neither, the
    // joined text is empty and paintForecast skips the line.
    const std::optional<WeatherHour> current = WeatherForecast::current(hours, now);
    if (current && current->wind)
        parts << u"Wind "_qs + WeatherForecast::wind(*current->wind, locale);
    return parts.join(u"   ·   "_qs);
}

// Const because nextRedraw is; m_registered is mutable so that the last location sent can be
// remembered here.
void WeatherFace::follow(bool showing) const
{
    if (!m_model)
        return;
    std::optional<WeatherLocation> location;
    if (showing && !m_place.name.isEmpty())
        location = WeatherLocation::from(m_place.latitude, m_place.longitude);
    // Runs at every nextRedraw, so the model is called only on a change. A face that is hidden or
    // has lost its place arrives with no location, which withdraws an earlier one.
    if (location == m_registered)
        return;
    m_registered = location;
    m_model->setLocation(location, m_consumer);
}

// Also the point where the model learns whether the face is showing. The minute step holds in
// every state, since the current hour and the age of the data move with the clock.
Redraw WeatherFace::nextRedraw(const Environment &env) const
{
    follow(env.isCurrentFace);
    return Redraw::NextMinute;
}

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    // QFont takes only pixel sizes above 0, and a tiny face can round to 0.
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

// A weather symbol, as one piece.
static void symbol(DrawnParts &parts,
                   const QRectF &rect,
                   const QString &name,
                   const QColor &tint,
                   bool multicolour)
{
    // The key holds what the look depends on besides the rectangle; a new drawing parameter
    // belongs in it too. Without a painter the piece is only noted, not drawn.
    if (QPainter *painter = parts.add(rect,
                                      qHashMulti(0, name, quint64(tint.rgba64()), multicolour)))
        WeatherSymbols::draw(*painter, rect, name, tint, multicolour);
}

void WeatherFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    Fonts::registerAll();
    const Content shown = content();
    std::optional<FaceMessageView> message;
    switch (shown.kind) {
    case Content::Kind::NoPlace:
        message
            .emplace(u"cloud.sun"_qs,
                     u"No place set"_qs,
                     u"Type a city or use your location in Velmarch Settings › Faces › Weather."_qs);
        break;
    case Content::Kind::Loading:
        message.emplace(u"cloud.sun"_qs, u"Loading the weather…"_qs);
        break;
    case Content::Kind::Failed:
        message.emplace(u"wifi.slash"_qs,
                        u"The weather can't be reached"_qs,
                        u"Velmarch will try again by itself."_qs);
        break;
    // Returns before the scaling below, because paintForecast works the type scale into its own
    // sizes. Past the switch a message is therefore set.
    case Content::Kind::Forecast: {
        DrawnParts parts(&painter);
        paintForecast(parts, bounds, env, shown);
        return;
    }
    }
    painter.save();
    const qreal s = env.faceTypeScale;
    // Scales about the centre: with centre x = 400 and scale 1.5, x = 500 moves to 550 and 400
    // stays put.
    painter.translate(bounds.center());
    painter.scale(s, s);
    painter.translate(-bounds.center());
    message->paint(painter, bounds, env);
    painter.restore();
}

QRegion WeatherFace::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    // The forecast moves on with the clock; the messages stand still.
    const Content shown = content();
    if (shown.kind != Content::Kind::Forecast)
        return {};
    // The layout must take the time from the environment passed in, not from the outer one; the
    // content is the same for each run.
    return DrawnParts::minuteTurn(bounds, env, [&](DrawnParts &parts, const Environment &at) {
        paintForecast(parts, bounds, at, shown);
    });
}

// Serves both drawing and dirtyRegion, so every visible piece has to go through parts. Something
// drawn straight on the painter would be left out of the region.
void WeatherFace::paintForecast(DrawnParts &parts,
                                const QRectF &bounds,
                                const Environment &env,
                                const Content &content) const
{
    const QDateTime now = env.moment();
    const qreal W = bounds.width();
    const qreal H = bounds.height();
    const qreal s = env.faceTypeScale;
    // S follows the space and K adds the type scale. Bounds of 1600 by 900 give S = min(992, 900)
    // = 900, and K = 900 at scale 1; the examples below go on from there.
    const qreal S = std::min(0.62 * W, H);
    const qreal K = S * s;
    const QRectF area = bounds.adjusted(0.06 * W, 0.08 * H, -0.06 * W, -0.05 * H);
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    // Full colour is kept for dark themes outside night mode; otherwise the symbols take the
    // primary colour.
    const bool multicolour = !env.theme.isLight() && !env.theme.isNight;

    const std::optional<WeatherHour> current = WeatherForecast::current(content.hours, now);
    const QList<WeatherHour> upcoming = WeatherForecast::upcoming(content.hours, now, UpcomingCount);
    const std::optional<QDateTime> stale = staleFetched(content, now);
    // Runs without a painter only measure, so they neither log nor change m_logged. The exchange
    // logs a temperature once, until it changes.
    if (current && parts.painter()) {
        const QString shown = WeatherForecast::temperature(current->temperature, m_locale);
        if (std::exchange(m_logged, shown) != shown)
            qCDebug(lcWeatherFace).noquote() << "weather face shows" << shown;
    }

    // Heights of the three fixed parts; the free height goes to the three
    // flexible spaces alike, the two inner ones at least 0.04 K.
    const qreal lineHeight = 1.2;
    const QFont bigFont = rounded(0.26 * K, QFont::DemiBold);
    const QFont placeFont = rounded(0.055 * K, QFont::Medium);
    const QFont detailFont = rounded(0.04 * K, QFont::Medium);
    const qreal textHeight = (0.26 + 0.055 + 0.04) * K * lineHeight + 2 * 0.012 * K;
    // Tied to K for small type but capped by S, so above a scale of about 1.08 the symbol stops
    // growing while the text goes on.
    const qreal symbolFont = std::min(0.26 * S, 0.24 * K);
    const qreal symbolBox = std::min(0.34 * S, 0.32 * K);
    // The text is 0.45 K high, 405 here, and the symbol's share at most 0.288 K, so the text sets
    // the height.
    const qreal currentHeight = std::max(textHeight, symbolFont * 1.2);
    // Has to equal the steps of cy in the loop below plus its last line: 189.72 here. Without
    // hours the block takes no height.
    const qreal hoursHeight = upcoming.isEmpty()
                                  ? 0
                                  : (0.034 + 0.045) * K * lineHeight + 0.08 * K + 2 * 0.018 * K;
    const qreal footerSize = std::max(14.0, 0.022 * K);
    const qreal footerHeight = footerSize * lineHeight;
    // Here the area is 783 high, so free is 783 - 405 - 189.72 - 23.76 = 164.52 and each gap
    // 54.84, above the minimum of 36.
    const qreal free = std::max(0.0, area.height() - currentHeight - hoursHeight - footerHeight);
    qreal gap = free / 3;
    qreal top = gap;
    qreal inner = gap;
    // When tight, the top space gives way first: free = 90 gives inner 36 and top 18. With free =
    // 60 the inner ones share it, 30 each, and top is 0.
    if (gap < 0.04 * K) {
        inner = std::min(0.04 * K, free / 2);
        top = std::max(0.0, free - 2 * inner);
    }

    if (QPainter *painter = parts.painter())
        painter->save();
    // The current row, centred as a whole.
    const QString temperature = current
                                    ? WeatherForecast::temperature(current->temperature, m_locale)
                                    : u"–"_qs;
    const QString detailText = details(content.hours, now, m_locale);
    // The widest line sets the width, with 2 pixels to spare, up to what the symbol and its gap
    // leave. A longer temperature or detail text thus shifts the whole row, symbol included.
    const qreal textWidth = std::min(area.width() - symbolBox - 0.06 * K,
                                     std::max(
                                         {QFontMetricsF(bigFont).horizontalAdvance(temperature),
                                          QFontMetricsF(placeFont).horizontalAdvance(content.place),
                                          QFontMetricsF(detailFont).horizontalAdvance(detailText)})
                                         + 2);
    const qreal rowWidth = symbolBox + 0.06 * K + textWidth;
    qreal y = area.top() + top;
    const qreal left = area.center().x() - rowWidth / 2;
    const QRectF symbolRect(left, y + (currentHeight - symbolFont) / 2, symbolBox, symbolFont);
    symbol(parts,
           symbolRect,
           WeatherForecast::symbol(current ? current->symbolCode : std::nullopt),
           primary,
           multicolour);
    const qreal textLeft = left + symbolBox + 0.06 * K;
    qreal ty = y + (currentHeight - textHeight) / 2;
    parts.text(QRectF(textLeft, ty, textWidth, 0.26 * K * lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               temperature,
               bigFont,
               primary);
    ty += 0.26 * K * lineHeight + 0.012 * K;
    parts.text(QRectF(textLeft, ty, textWidth, 0.055 * K * lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter,
               content.place,
               placeFont,
               secondary);
    ty += 0.055 * K * lineHeight + 0.012 * K;
    // The line's height stays reserved when there is no text, so the temperature and place don't
    // jump.
    if (!detailText.isEmpty())
        parts.text(QRectF(textLeft, ty, textWidth, 0.04 * K * lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   detailText,
                   detailFont,
                   secondary);
    y += currentHeight + inner;

    // The coming hours in equal columns.
    if (!upcoming.isEmpty()) {
        // Divides by the hours at hand, not by UpcomingCount: eight take 176 pixels each of 1408,
        // and fewer spread wider.
        const qreal column = area.width() / upcoming.size();
        const QFont hourFont = rounded(0.034 * K, QFont::Medium);
        const QFont tempFont = rounded(0.045 * K, QFont::DemiBold);
        for (int i = 0; i < upcoming.size(); ++i) {
            const WeatherHour &hour = upcoming.at(i);
            const qreal x = area.left() + i * column;
            qreal cy = y;
            parts.text(QRectF(x, cy, column, 0.034 * K * lineHeight),
                       Qt::AlignCenter,
                       WeatherForecast::hourText(inZoneOf(hour.time, now), m_locale),
                       hourFont,
                       secondary);
            cy += 0.034 * K * lineHeight + 0.018 * K;
            symbol(parts,
                   QRectF(x, cy + 0.01 * K, column, 0.06 * K),
                   WeatherForecast::symbol(hour.symbolCode),
                   primary,
                   multicolour);
            // The symbol's 0.06 K sits in a band of 0.08 K, with 0.01 K above and below.
            cy += 0.08 * K + 0.018 * K;
            parts.text(QRectF(x, cy, column, 0.045 * K * lineHeight),
                       Qt::AlignCenter,
                       WeatherForecast::temperature(hour.temperature, m_locale),
                       tempFont,
                       primary);
        }
        y += hoursHeight + inner;
    }

    // The footer: the fetch time when old, and the source.
    const QFont footerFont = rounded(footerSize, QFont::Medium);
    // Hangs from the bottom of the area rather than from y. keepClear is relative to the bounds'
    // origin, so it is moved into the painter's coordinates first.
    const QRectF footer
        = clearOf(QRectF(area.left(), area.bottom() - footerHeight, area.width(), footerHeight),
                  env.keepClear.translated(bounds.topLeft()));
    // Each text keeps to its own half of the footer, so the two rectangles can't overlap.
    if (stale)
        parts.text(QRectF(footer.left(), footer.top(), footer.width() / 2, footer.height()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   WeatherForecast::updatedText(*stale, now, m_locale),
                   footerFont,
                   secondary,
                   0.6);
    parts.text(QRectF(footer.center().x(), footer.top(), footer.width() / 2, footer.height()),
               Qt::AlignRight | Qt::AlignVCenter,
               WeatherForecast::Attribution,
               footerFont,
               secondary,
               0.6);
    // Pairs with the save before the current row; both depend on the same painter being there.
    if (QPainter *painter = parts.painter())
        painter->restore();
}
