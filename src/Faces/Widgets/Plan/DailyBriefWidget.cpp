/*
 * Paints a card with a greeting, the current weather and the next calendar event, plus further
 * events when the card is tall. Each paint gathers its data into one snapshot, from the weather
 * feed and calendar or from a preset that replaces both, and then measures the blocks and places
 * them in one of three arrangements. Following the two sources is handled by the redraw query and
 * not by painting, so that query has to run for the data to be kept current. Text selection sits
 * in functions that work from their arguments alone.
 */
#include "Faces/Widgets/Plan/DailyBriefWidget.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/DateText.h"
#include "Core/Time/SameZone.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Weather/WeatherSymbols.h"
#include "Faces/Widgets/Desk/TextBlock.h"

#include <QPainter>

#include <algorithm>

DailyBriefWidget::DailyBriefWidget(WeatherModel *weather,
                                   CalendarModel *calendar,
                                   const Defaults &defaults,
                                   QLocale locale)
    : m_calendar(calendar)
    , m_defaults(defaults)
    , m_locale(std::move(locale))
    , m_feed(weather)
{}

DailyBriefWidget::~DailyBriefWidget()
{
    // Gives back a follow that is still open. The flag keeps this from releasing one that was
    // never taken or that nextRedraw() has already returned.
    if (m_calendar && m_following)
        m_calendar->unfollow(false);
}

// Hours from 5 to 11 are morning and 12 to 16 afternoon. Everything else is evening, including the
// night: at 3 the card still says "Good evening".
QString DailyBriefWidget::greeting(int hour)
{
    if (hour >= 5 && hour <= 11)
        return u"Good morning"_qs;
    if (hour >= 12 && hour <= 16)
        return u"Good afternoon"_qs;
    return u"Good evening"_qs;
}

DailyBriefWidget::EventLines DailyBriefWidget::eventLines(CalendarAccess access,
                                                          const QList<CalEvent> &events,
                                                          const QDateTime &now,
                                                          const QLocale &locale)
{
    // The two cases without access return fixed texts and never look at the events. Their last
    // value, false, later gives the caption the quieter colour instead of the accent.
    switch (access) {
    case CalendarAccess::NotAsked:
        return {u"Calendar"_qs,
                u"Calendar unavailable"_qs,
                u"Allow access in Settings › Faces › Calendar."_qs,
                false};
    case CalendarAccess::Denied:
        return {u"Calendar"_qs, PlatformTexts::noCalendars, PlatformTexts::calendarsOff, false};
    case CalendarAccess::Allowed:
        break;
    }
    // An empty day is not an error: with access but no next event the card says so and still
    // counts as allowed.
    if (const std::optional<CalEvent> next = Agenda::next(events, now))
        return {Agenda::when(*next, now, locale), next->title, std::nullopt, true};
    return {u"Free"_qs, u"Nothing else today"_qs, std::nullopt, true};
}

QString DailyBriefWidget::weatherCaption(const WeatherFace::Content &content,
                                         const QDateTime &now,
                                         const QLocale &locale)
{
    // Collecting parts first means the separator appears just between parts that exist. A forecast
    // without a place name shows the range alone, and anything other than a forecast gives an
    // empty caption.
    QStringList parts;
    if (!content.place.isEmpty() && content.kind == WeatherFace::Content::Kind::Forecast)
        parts << content.place;
    if (content.kind == WeatherFace::Content::Kind::Forecast) {
        if (const auto range = WeatherForecast::highLow(content.hours, now))
            parts << u"H "_qs + WeatherForecast::temperature(range->high, locale) + u"  L "_qs
                         + WeatherForecast::temperature(range->low, locale);
    }
    return parts.join(u" · "_qs);
}

DailyBriefWidget::Fixed DailyBriefWidget::shown() const
{
    // A preset wins over both sources, and nextRedraw() then leaves them unfollowed as well.
    if (fixed)
        return *fixed;
    Fixed now;
    now.weather = m_feed.content(m_defaults);
    // A missing calendar is treated as denied access, so the card shows the matching message
    // instead of claiming a free day.
    now.access = m_calendar ? m_calendar->eventAccess() : CalendarAccess::Denied;
    if (m_calendar && now.access == CalendarAccess::Allowed) {
        CalendarFace::Board board{now.access, m_calendar->events(), {}};
        // Masking happens while the snapshot is built, before any text is chosen, so the next
        // event and the further rows both work from the masked list.
        if (m_defaults.boolValue(SettingKey::calendarHidesNames))
            board = CalendarFace::masked(std::move(board));
        now.events = board.events;
    }
    return now;
}

Redraw DailyBriefWidget::nextRedraw(const Environment &env) const
{
    if (!fixed) {
        m_feed.follow(env.isCurrentFace, m_defaults);
        // Acts on a change of visibility alone, so every follow is matched by one unfollow however
        // often the redraw is asked for. m_following is updated first and is what the destructor
        // goes by.
        if (m_calendar && env.isCurrentFace != m_following) {
            m_following = env.isCurrentFace;
            if (m_following)
                m_calendar->follow(false);
            else
                m_calendar->unfollow(false);
        }
    }
    // The greeting, the current hour and the "Now" labels depend on the time, so the card is due
    // each minute even when neither source has news.
    return Redraw::NextMinute;
}

void DailyBriefWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // One snapshot and one moment serve the whole paint, so the blocks cannot disagree about
    // access, events or time.
    const Fixed data = shown();
    const QDateTime t = env.moment();
    const WidgetFrame frame(bounds, env, true);
    const WidgetLayout &l = frame.layout();
    const QRectF a = frame.content();
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    const bool wide = l.wide();
    const bool tall = l.tall();
    // Tall cards enlarge the weather symbol and temperature by 1.7; the caption and the updated
    // line keep their size.
    const qreal k = tall ? 1.7 : 1.0;
    const QColor primary = theme.primary.toColor();
    const QColor secondary = theme.secondary.toColor();
    const qreal spacing = 0.05 * u;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);

    // The greeting, with the date on wide cards.
    const QString hello = greeting(inZoneOf(t, t).time().hour());
    qreal headerH = 0;
    if (wide) {
        const QFont helloFont = WidgetText::rounded(0.12 * u, QFont::Bold);
        const QFont dateFont = WidgetText::rounded(0.078 * u, QFont::DemiBold);
        headerH = WidgetText::lineHeight(helloFont);
        const QString date = DateText::date(inZoneOf(t, t).date(), m_locale, u"EEEEMMMd"_qs);
        // The date is measured first, with 2 to spare, and may take at most half the width. The
        // greeting gets the rest, so the two do not overlap.
        const qreal dateW = std::min(WidgetText::width(dateFont, date) + 2, 0.5 * a.width());
        WidgetText::line(painter,
                         QRectF(a.right() - dateW, a.top(), dateW, headerH),
                         date,
                         dateFont,
                         secondary,
                         Qt::AlignRight | Qt::AlignBottom);
        WidgetText::line(painter,
                         QRectF(a.left(),
                                a.top(),
                                std::max<qreal>(0, a.width() - dateW - spacing),
                                headerH),
                         hello,
                         helloFont,
                         primary);
    } else {
        const QFont helloFont = WidgetText::rounded(0.11 * u, QFont::Bold);
        headerH = WidgetText::lineHeight(helloFont);
        WidgetText::line(painter,
                         QRectF(a.left(), a.top(), a.width(), headerH),
                         hello,
                         helloFont,
                         primary,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.7);
    }

    // The weather block: symbol, temperature, caption and the updated line.
    const bool forecast = data.weather.kind == WeatherFace::Content::Kind::Forecast;
    // Anything but a forecast leaves the hours empty, so no old reading is shown; the temperature
    // falls back to a dash when there is no current hour.
    const QList<WeatherHour> hours = forecast ? data.weather.hours : QList<WeatherHour>();
    const std::optional<WeatherHour> current = WeatherForecast::current(hours, t);
    const std::optional<QDateTime> stale = forecast ? WeatherFace::staleFetched(data.weather, t)
                                                    : std::nullopt;
    const QFont tempFont = WidgetText::rounded(0.15 * u * k, QFont::DemiBold);
    const QFont captionFont = WidgetText::rounded(0.066 * u, QFont::Medium);
    const QFont staleFont = WidgetText::rounded(0.0594 * u, QFont::Medium);
    const qreal tempH = WidgetText::lineHeight(tempFont);
    const qreal captionH = WidgetText::lineHeight(captionFont);
    // Zero when the forecast is fresh, which lets temperature and caption centre as if the line
    // did not exist.
    const qreal staleH = stale ? WidgetText::lineHeight(staleFont) : 0;
    // The block is as high as the taller of the symbol and the stack of text lines. It is fixed
    // before drawing because the arrangements below place the block by this height.
    const qreal weatherH = std::max(0.16 * u * k, tempH + captionH + staleH);
    const auto weather = [&](const QRectF &rect) {
        const qreal side = 0.16 * u * k;
        const QRectF symbolRect(rect.left(), rect.center().y() - side / 2, side, side);
        // The last argument is true just for themes that are neither light nor night.
        WeatherSymbols::draw(painter,
                             symbolRect,
                             WeatherForecast::symbol(current ? current->symbolCode : std::nullopt),
                             primary,
                             !(theme.isLight() || theme.isNight));
        const qreal x = rect.left() + side + 0.039 * u * k;
        const qreal w = std::max<qreal>(0, rect.right() - x);
        // Centres the text stack on the same middle line as the symbol, whichever of the two is
        // taller.
        qreal y = rect.center().y() - (tempH + captionH + staleH) / 2;
        WidgetText::line(painter,
                         QRectF(x, y, w, tempH),
                         current ? WeatherForecast::temperature(current->temperature, m_locale)
                                 : u"–"_qs,
                         tempFont,
                         primary,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
        y += tempH;
        WidgetText::line(painter,
                         QRectF(x, y, w, captionH),
                         weatherCaption(data.weather, t, m_locale),
                         captionFont,
                         secondary);
        y += captionH;
        if (stale)
            WidgetText::line(painter,
                             QRectF(x, y, w, staleH),
                             WeatherForecast::updatedText(*stale, t, m_locale),
                             staleFont,
                             secondary,
                             Qt::AlignLeft | Qt::AlignVCenter,
                             0.7);
    };

    // The event block.
    const EventLines lines = eventLines(data.access, data.events, t, m_locale);
    const qreal capsH = WidgetText::lineHeight(WidgetCaps::font(0.066 * u));
    const QFont titleFont = WidgetText::rounded(0.1 * u, QFont::DemiBold);
    const QFont detailFont = WidgetText::rounded(0.066 * u, QFont::Medium);
    // Measures the block and, if asked, draws it standing on the bottom edge of `rect`. The height
    // has to be known before the first line is drawn, since a title of one or two lines moves the
    // start up or down. Callers use the returned height to put a divider above the block.
    const auto eventBlock = [&](const QRectF &rect, bool draw) {
        const TextBlock title = TextBlock::fit(titleFont,
                                               lines.title,
                                               QSizeF(rect.width(),
                                                      2 * WidgetText::lineHeight(titleFont)),
                                               2,
                                               1.0);
        TextBlock detail;
        // Tall cards alone have room for the detail. Elsewhere it stays empty and adds neither
        // height nor gap.
        if (tall && lines.detail)
            detail = TextBlock::fit(detailFont,
                                    *lines.detail,
                                    QSizeF(rect.width(), 2 * WidgetText::lineHeight(detailFont)),
                                    2,
                                    1.0);
        const qreal gap = 0.0132 * u;
        const qreal height = capsH + gap + title.height()
                             + (detail.lines.isEmpty() ? 0 : gap + detail.height());
        if (draw) {
            qreal y = rect.bottom() - height;
            WidgetCaps::draw(painter,
                             QRectF(rect.left(), y, rect.width(), capsH),
                             lines.caption,
                             0.066 * u,
                             lines.allowed ? theme.accent.toColor() : secondary);
            y += capsH + gap;
            title.draw(painter,
                       QRectF(rect.left(), y, rect.width(), title.height()),
                       primary,
                       Qt::AlignLeft);
            y += title.height() + gap;
            if (!detail.lines.isEmpty())
                detail.draw(painter,
                            QRectF(rect.left(), y, rect.width(), detail.height()),
                            secondary,
                            Qt::AlignLeft);
        }
        return height;
    };

    const qreal top = a.top() + headerH + spacing;
    if (wide && !tall) {
        // Two equal columns with padding on both sides of a divider 1 wide. At a unit of 100 and a
        // width of 200 a column is (200 - 21 - 1) / 2 = 89, the divider stands at 99.5 and the
        // event starts at 111, which again leaves 89.
        const qreal blockW = (a.width() - 2 * 0.105 * u - 1) / 2;
        const QRectF left(a.left(), a.bottom() - weatherH, blockW, weatherH);
        weather(left);
        const qreal dividerX = left.right() + 0.105 * u;
        painter.fillRect(QRectF(dividerX, a.bottom() - 0.3 * u, 1, 0.3 * u), [&] {
            QColor c = theme.secondary.toColor();
            c.setAlphaF(0.22f);
            return c;
        }());
        const qreal eventLeft = dividerX + 1 + 0.105 * u;
        eventBlock(QRectF(eventLeft,
                          top,
                          std::max<qreal>(0, a.right() - eventLeft),
                          a.bottom() - top),
                   true);
        // Each arrangement that returns early has to undo the save from the top itself, or the
        // clip would stay on the caller's painter.
        painter.restore();
        return;
    }
    QColor line = theme.secondary.toColor();
    line.setAlphaF(0.22f);
    if (!tall) {
        // The small card is stacked from the bottom: event, divider, weather. The event's height
        // decides the rest. With a bottom of 200, an event 40 high and a spacing of 5, the divider
        // is at 154 and the weather ends at 149.
        const qreal eventH = eventBlock(QRectF(a.left(), top, a.width(), a.bottom() - top), false);
        eventBlock(QRectF(a.left(), top, a.width(), a.bottom() - top), true);
        const qreal dividerY = a.bottom() - eventH - spacing - 1;
        painter.fillRect(QRectF(a.left(), dividerY, a.width(), 1), line);
        weather(QRectF(a.left(), dividerY - spacing - weatherH, a.width(), weatherH));
        painter.restore();
        return;
    }
    weather(QRectF(a.left(), top, a.width(), weatherH));
    // Further events under the next one, at the bottom of a tall card.
    QList<Agenda::Row> rows;
    // Without access there are no rows, so the message in the event block stands alone at the
    // bottom.
    if (data.access == CalendarAccess::Allowed)
        rows = Agenda::rows(data.events, t, Agenda::next(data.events, t), 3);
    const QFont rowFont = WidgetText::rounded(0.078 * u, QFont::Medium);
    const QFont timeFont = WidgetText::rounded(0.066 * u, QFont::DemiBold);
    const qreal rowH = WidgetText::lineHeight(rowFont);
    qreal bottom = a.bottom();
    QList<CalEvent> further;
    // The agenda can return rows of other kinds; they are dropped before counting, because the
    // count sets the space reserved below.
    for (const Agenda::Row &row : rows)
        if (row.kind == Agenda::Row::Kind::Event)
            further << row.event;
    // Reserves one row and one spacing per event. Two rows of 10 with a spacing of 5 and a bottom
    // of 300 give 270; the rows then start at 275 and 290, and the last ends exactly at 300. With
    // no rows the bottom stays put.
    bottom -= further.size() * (rowH + spacing);
    qreal y = bottom + spacing;
    for (const CalEvent &event : further) {
        // The order matters: an all-day event keeps its own label even though it may have started
        // already, and an event starting at this very moment counts as "Now". Only later starts
        // show a clock time, after passing through inZoneOf() with the card's moment.
        const QString time = event.allDay       ? u"All day"_qs
                             : event.start <= t ? u"Now"_qs
                                                : Agenda::clock(inZoneOf(event.start, t), m_locale);
        const qreal timeW = std::min(WidgetText::width(timeFont, time) + 2, 0.5 * a.width());
        WidgetText::line(painter,
                         QRectF(a.right() - timeW, y, timeW, rowH),
                         time,
                         timeFont,
                         secondary,
                         Qt::AlignRight | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
        WidgetText::line(painter,
                         QRectF(a.left(), y, std::max<qreal>(0, a.width() - timeW - spacing), rowH),
                         event.title,
                         rowFont,
                         primary);
        y += rowH + spacing;
    }
    // The next event stands on `bottom`, directly above the further rows. It is drawn after they
    // are counted because their number decides where that edge lies, and its height in turn places
    // the divider.
    const qreal eventH = eventBlock(QRectF(a.left(), top, a.width(), bottom - top), true);
    painter.fillRect(QRectF(a.left(), bottom - eventH - spacing - 1, a.width(), 1), line);
    painter.restore();
}
