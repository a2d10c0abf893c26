/*
 * Paints a card that counts the days since a chosen date, with a title above and the date below
 * the count. Title and date are looked up on every paint: a value set on the widget wins over the
 * stored setting. Without a date the card shows a message and nothing else. Otherwise one reading
 * of the clock feeds both the count and the date line, so the two agree even around midnight.
 */
#include "Faces/Widgets/Desk/DaysSinceWidget.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/DateText.h"
#include "Core/Time/SameZone.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

DaysSinceWidget::DaysSinceWidget(const Defaults &defaults, QLocale locale)
    : m_defaults(defaults)
    , m_locale(std::move(locale))
{}

std::optional<QDateTime> DaysSinceWidget::storedDate(double seconds)
{
    // Out past year 9999 or in: QDateTime cannot hold it, and a cast of a
    // huge double to an integer is undefined.
    constexpr double Latest = 253402300799.0;
    // NaN passes both comparisons, so the finite check has to catch it.
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > Latest)
        return std::nullopt;
    // Milliseconds keep a fraction of a second: 1.5 becomes 1500. At the upper limit the product
    // is about 2.5e14, well inside a qint64.
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}

// Compares calendar dates, not elapsed hours: from 23:50 on Monday to 00:10 on Tuesday counts as
// 1, though only 20 minutes passed.
int DaysSinceWidget::dayCount(const QDateTime &start, const QDateTime &now)
{
    if (!start.isValid() || !now.isValid())
        return 0;
    const qint64 days = inZoneOf(start, now).date().daysTo(inZoneOf(now, now).date());
    // A start later than now gives a negative difference and ends as 0. The upper bound keeps the
    // cast to int from overflowing.
    return days >= 1 ? int(std::min<qint64>(days, std::numeric_limits<int>::max())) : 0;
}

// With u = 100, a 100 × 100 card gets 42, 200 × 100 gets 0.6 × 79 = 47.4, 100 × 200 gets 80, and
// 200 × 200 gets 107.4, where the height limit beats 120.
qreal DaysSinceWidget::countSize(qreal w, qreal h, qreal u)
{
    const qreal inner = std::max<qreal>(0, h - 0.21 * u);
    const bool wide = w > 1.9 * u;
    if (h > 1.5 * u)
        return std::min((wide ? 1.2 : 0.8) * u, 0.6 * inner);
    if (wide)
        return 0.6 * inner;
    return 0.42 * u;
}

QString DaysSinceWidget::sinceText(const QDateTime &start,
                                   const QDateTime &now,
                                   const QLocale &locale)
{
    // The start is moved to the zone of now, as in dayCount, so the printed day is the one the
    // count begins from.
    return u"since "_qs + DateText::date(inZoneOf(start, now).date(), locale, u"yMMMd"_qs);
}

QString DaysSinceWidget::shownTitle() const
{
    // A title set to an empty string still hides the stored one, and then falls through to the
    // default wording.
    const QString shown = title ? *title : m_defaults.string(SettingKey::daysSinceTitle);
    return shown.isEmpty() ? u"Days Since"_qs : shown;
}

std::optional<QDateTime> DaysSinceWidget::shownDate() const
{
    // The widget's own date skips the range check that stored seconds go through; dayCount answers
    // 0 if it is invalid.
    if (date)
        return date;
    return storedDate(m_defaults.doubleValue(SettingKey::daysSinceDate));
}

void DaysSinceWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const std::optional<QDateTime> start = shownDate();
    if (!start) {
        WidgetMessage{u"calendar.badge.checkmark"_qs,
                      u"No date set"_qs,
                      u"Set one in Settings › Widgets."_qs,
                      {}}
            .draw(painter, bounds, env);
        return;
    }
    const QDateTime now = env.moment();
    const int days = dayCount(*start, now);
    const WidgetFrame frame(bounds, env, true);
    const WidgetLayout &l = frame.layout();
    const QRectF a = frame.content();
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    // Title, count and date are heard together, as one sentence.
    DrawnTexts::group(painter, a);
    // The header goes first because its bottom edge limits the room for the count.
    const QRectF head
        = WidgetHeader::draw(painter, a, l, u"calendar.badge.checkmark"_qs, shownTitle(), theme);
    const QFont countFont = WidgetText::rounded(countSize(l.size.width(), l.size.height(), u),
                                                QFont::Bold);
    const QFont dayFont = WidgetText::rounded(0.078 * u, QFont::DemiBold);
    const QFont sinceFont = WidgetText::rounded(0.066 * u, QFont::Medium);
    const qreal sinceH = WidgetText::lineHeight(sinceFont);
    const qreal dayH = WidgetText::lineHeight(dayFont);
    // The two small lines keep their full height; the count gives way when the card is short.
    const qreal room = std::max<qreal>(0, a.bottom() - head.bottom() - sinceH - dayH);
    const qreal countH = std::min(WidgetText::lineHeight(countFont), room);
    // The three lines are stacked up from the bottom edge, so spare height collects between the
    // header and the count.
    qreal y = a.bottom() - sinceH - dayH - countH;
    WidgetText::line(painter,
                     QRectF(a.left(), y, a.width(), countH),
                     QString::number(days),
                     countFont,
                     theme.primary.toColor(),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.4,
                     WidgetText::Digits::Fixed);
    y += countH;
    WidgetText::line(painter,
                     QRectF(a.left(), y, a.width(), dayH),
                     days == 1 ? u"day"_qs : u"days"_qs,
                     dayFont,
                     theme.secondary.toColor());
    y += dayH;
    WidgetText::line(painter,
                     QRectF(a.left(), y, a.width(), sinceH),
                     sinceText(*start, now, m_locale),
                     sinceFont,
                     theme.secondary.toColor());
    painter.restore();
}
