/*
 * Draws a calendar card chosen by m_kind and follows the calendar model while the card is on the
 * current face. paint settles access first: unless it is Allowed, a message fills the card, and if
 * access wasn't asked for yet, the message's button area stays in m_action for tap and
 * accessibleParts. Otherwise the list from events() goes to the paint function of the kind, which
 * takes its sizes as fractions of the layout's unit and much of its content from PlanLayouts.
 * nextRedraw starts and ends the following, and the destructor ends it if it is still on.
 */
#include "Faces/Widgets/Plan/PlanWidget.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/DateText.h"
#include "Core/Time/SameZone.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Widgets/Desk/TextBlock.h"
#include "Faces/Widgets/Plan/PlanLayouts.h"
#include "Faces/Widgets/Time/MonthGrid.h"
#include "Faces/Widgets/WidgetPaint.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

using namespace PlanLayouts;

using WidgetPaint::capsule;
using WidgetPaint::faded;
using WidgetText::rounded;

// The QtInfoMsg threshold leaves debug messages off by default, so the line written in paint shows
// only once logging rules turn on debug for this category.
Q_LOGGING_CATEGORY(lcPlanCards, "velmarch.calendar.cards", QtInfoMsg)

namespace {

// Shared by the drawn button and its accessible part, so that what is heard matches what is seen.
QString allowLabel()
{
    return QStringLiteral("Allow Calendar");
}

void divider(QPainter &painter, qreal left, qreal right, qreal y, const Theme &theme)
{
    // One unit high whatever the card's size, which is why paintUpNext adds 1 when it steps past
    // the line. The width is held at zero if right lies left of left.
    painter.fillRect(QRectF(left, y, std::max<qreal>(0, right - left), 1),
                     faded(theme.secondary, 0.22));
}

} // namespace

PlanWidget::PlanWidget(WidgetKind kind,
                       CalendarModel *model,
                       const Defaults &defaults,
                       QLocale locale)
    : m_kind(kind)
    , m_model(model)
    , m_defaults(defaults)
    , m_locale(std::move(locale))
{}

// The model is used here, so it has to outlive the widget. The argument must be the one follow()
// passed, which holds because both derive it from m_kind; m_following makes sure that no unfollow
// is sent without an earlier follow.
PlanWidget::~PlanWidget()
{
    if (m_model && m_following)
        m_model->unfollow(m_kind == WidgetKind::MonthDots);
}

CalendarAccess PlanWidget::access() const
{
    if (fixed)
        return fixed->access;
    // Without a model the card reads as Denied, so paint shows the message about calendars being
    // off instead of an empty card.
    return m_model ? m_model->eventAccess() : CalendarAccess::Denied;
}

QList<CalEvent> PlanWidget::events() const
{
    if (!fixed && !m_model)
        return {};
    // Fixed content wins over the model, in access as in events. The last member of the board is
    // left empty, as only its events are used here.
    CalendarFace::Board board = fixed ? CalendarFace::Board{fixed->access, fixed->events, {}}
                                      : CalendarFace::Board{m_model->eventAccess(),
                                                            m_model->events(),
                                                            {}};
    // This is the one place where the name-hiding setting is applied, to fixed events too. Paint
    // functions get their events from here, so reading m_model->events() directly in one of them
    // would bypass the setting.
    if (m_defaults.boolValue(SettingKey::calendarHidesNames))
        board = CalendarFace::masked(std::move(board));
    return board.events;
}

void PlanWidget::follow(bool showing) const
{
    // Acts only on a change, so calls to the model come in pairs however often a redraw is
    // planned: true, true, false gives one follow and one unfollow. Widgets with fixed content
    // never start following.
    if (!m_model || fixed || showing == m_following)
        return;
    m_following = showing;
    const bool month = m_kind == WidgetKind::MonthDots;
    if (showing)
        m_model->follow(month);
    else
        m_model->unfollow(month);
}

Redraw PlanWidget::nextRedraw(const Environment &env) const
{
    // Planning the redraw is also what tells the widget whether it is showing, so following
    // changes here and not in paint. The method is const, hence the mutable flag.
    follow(env.isCurrentFace);
    return Redraw::NextMinute;
}

std::vector<AccessiblePart> PlanWidget::accessibleParts(const QRectF &, const Environment &) const
{
    // m_action is set by paint, so no button is reported before the first paint. The access check
    // covers the time between an answer to the request and the next paint, while the old area is
    // still stored.
    if (!m_model || m_action.isEmpty() || access() != CalendarAccess::NotAsked)
        return {};
    return {{m_action, allowLabel(), {}, AccessibleRole::Button, {}}};
}

bool PlanWidget::tap(const QPointF &point, const QRectF &, const Environment &)
{
    // Same conditions as in accessibleParts, plus the hit test. Returning false leaves the tap
    // unused, so taps on a card that shows events do nothing here.
    if (!m_model || m_action.isEmpty() || !m_action.contains(point)
        || access() != CalendarAccess::NotAsked)
        return false;
    m_model->requestAccess();
    return true;
}

void PlanWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Cleared before anything is drawn, or the button's area would still take taps after the card
    // has moved on to the Denied message or to events.
    m_action = QRectF();
    switch (access()) {
    case CalendarAccess::NotAsked:
        // draw returns the area of the button it drew, in the same coordinates that tap compares
        // its point with. The Denied message has an empty label, and its result isn't kept.
        m_action = WidgetMessage{symbol(m_kind),
                                 title(m_kind),
                                 u"Show your calendar on this card."_qs,
                                 allowLabel()}
                       .draw(painter, bounds, env);
        return;
    case CalendarAccess::Denied:
        WidgetMessage{u"calendar"_qs, PlatformTexts::noCalendars, PlatformTexts::calendarsOff, {}}
            .draw(painter, bounds, env);
        return;
    case CalendarAccess::Allowed:
        break;
    }
    const WidgetFrame frame(bounds, env, true);
    const QList<CalEvent> shown = events();
    // Counts and times only: event names stay out of the log.
    const std::optional<CalEvent> next = Agenda::next(shown, env.moment());
    // The count comes from coming() and so leaves out all-day events, while the next event is
    // picked by Agenda::next.
    const QString logged = storedName(m_kind) + u" card shows "_qs
                           + QString::number(coming(shown, env.moment()).size())
                           + u" coming, next "_qs
                           + (next ? Agenda::when(*next, env.moment(), m_locale) : u"none"_qs);
    // paint can run often with nothing changed, so the text is compared with the last one and
    // written only when it differs. m_logged is updated even while debug output is off; once that
    // is turned on, the first line appears at the next change.
    if (std::exchange(m_logged, logged) != logged)
        qCDebug(lcPlanCards).noquote() << logged;
    painter.save();
    // Intersecting keeps any clip the caller has set. The save above and the restore below bracket
    // the switch, so the paint functions may return early but must balance any save of their own.
    painter.setClipRect(bounds, Qt::IntersectClip);
    switch (m_kind) {
    case WidgetKind::UpNext:
        paintUpNext(painter, frame.content(), frame.layout(), env, shown);
        break;
    case WidgetKind::MonthDots:
        paintMonth(painter, frame.content(), frame.layout(), env, shown);
        break;
    case WidgetKind::WeekAhead:
        paintWeek(painter, frame.content(), frame.layout(), env, shown);
        break;
    // The agenda is the fallback for any kind not named above.
    default:
        paintAgenda(painter, frame.content(), frame.layout(), env, shown);
        break;
    }
    painter.restore();
}

void PlanWidget::paintUpNext(QPainter &painter,
                             const QRectF &area,
                             const WidgetLayout &l,
                             const Environment &env,
                             const QList<CalEvent> &events) const
{
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    const QDateTime now = env.moment();
    const QRectF head
        = WidgetHeader::draw(painter, area, l, u"calendar.badge.clock"_qs, u"Up Next"_qs, theme);
    const qreal top = head.bottom() + 0.05 * u;
    const QList<CalEvent> next = coming(events, now);
    if (next.isEmpty()) {
        // The two lines are stacked upwards from the bottom edge: the small one sits on it, the
        // big one above with a gap of 0.05u. This is reached also when the day holds nothing but
        // all-day events, as coming() drops those.
        const QFont big = rounded(0.12 * u, QFont::DemiBold);
        const QFont small = rounded(0.066 * u, QFont::Medium);
        const qreal smallH = WidgetText::lineHeight(small);
        const qreal bigH = WidgetText::lineHeight(big);
        const qreal bottom = area.bottom();
        WidgetText::line(painter,
                         QRectF(area.left(), bottom - smallH, area.width(), smallH),
                         u"Your calendar is clear."_qs,
                         small,
                         theme.secondary.toColor());
        WidgetText::line(painter,
                         QRectF(area.left(), bottom - smallH - 0.05 * u - bigH, area.width(), bigH),
                         u"Nothing next"_qs,
                         big,
                         theme.primary.toColor());
        return;
    }
    const bool tall = isTall(l.size.height(), u);
    // Picks the title's scale only: with a unit of 100 the title is set at 0.1 * 100 * 1.5 = 15 on
    // a wide or tall card and at 11.5 on a small one.
    const bool big = isWide(l.size.width(), u) || tall;
    const CalEvent &first = next.first();

    // The event card: a bar beside the when, the title and the detail.
    const qreal bar = 0.0234 * u;
    // The text starts 0.0702u from the left edge, 0.0234u for the bar and 0.0468u of space. With a
    // unit of 100 that is 7.02.
    const qreal textLeft = area.left() + bar + 0.0468 * u;
    const qreal textWidth = std::max<qreal>(0, area.right() - textLeft);
    const qreal capsH = WidgetText::lineHeight(WidgetCaps::font(0.078 * u));
    const QFont detailFont = rounded(0.066 * u, QFont::Medium);
    const qreal detailH = WidgetText::lineHeight(detailFont);
    const qreal gap = 0.0165 * u;
    const QFont titleFont = rounded(0.1 * u * (big ? 1.5 : 1.15), QFont::Bold);
    // What is left for the title once the when, the detail and the two gaps have their heights. It
    // is held at zero on very low cards, and the block below gets at most two lines' height even
    // if there is more room.
    const qreal titleRoom = std::max<qreal>(0, area.bottom() - top - capsH - detailH - 2 * gap);
    const TextBlock title = TextBlock::fit(titleFont,
                                           first.title,
                                           QSizeF(textWidth,
                                                  std::min(titleRoom,
                                                           2 * WidgetText::lineHeight(titleFont))),
                                           2,
                                           0.7);
    // Uses the height the title really took, so the bar is as long as the text beside it: a title
    // of one line gives a shorter card than one of two.
    const qreal cardH = capsH + gap + title.height() + gap + detailH;
    // Tall cards start under the header to leave room for the list below. Others rest on the
    // bottom edge, but never rise into the header: with top 40 and bottom 150, a height of 60
    // starts at 90, while one of 130 would start at 20 and is held at 40.
    const qreal cardTop = tall ? top : std::max(top, area.bottom() - cardH);
    capsule(painter, QRectF(area.left(), cardTop, bar, cardH), theme.accent.toColor());
    qreal y = cardTop;
    WidgetCaps::draw(painter,
                     QRectF(textLeft, y, textWidth, capsH),
                     upNextWhen(first.start, now, m_locale),
                     0.078 * u,
                     theme.accent.toColor());
    y += capsH + gap;
    title.draw(painter,
               QRectF(textLeft, y, textWidth, title.height()),
               theme.primary.toColor(),
               Qt::AlignLeft);
    y += title.height() + gap;
    WidgetText::line(painter,
                     QRectF(textLeft, y, textWidth, detailH),
                     upNextDetail(first, now, m_locale),
                     detailFont,
                     theme.secondary.toColor());
    if (!tall)
        return;

    // The following events, one row each.
    y = cardTop + cardH + 0.05 * u;
    divider(painter, area.left(), area.right(), y, theme);
    // Steps over the line's own height of 1, then leaves the same gap below it as above.
    y += 1 + 0.05 * u;
    const QFont rowFont = rounded(0.078 * u, QFont::DemiBold);
    const QFont timeFont = rounded(0.066 * u, QFont::DemiBold);
    const qreal rowH = WidgetText::lineHeight(rowFont);
    // The first event is already in the card, so one less is left to list. With five coming events
    // and room for 7 rows, rows is 4 and the loop runs over indexes 1 to 4.
    const int rows = std::min<int>(upNextRows(l.size.height(), u), int(next.size()) - 1);
    // upNextRows estimates from the card's height alone, without knowing how tall the event card
    // came out, so each row is checked against the real bottom edge too. The 0.5 forgives small
    // rounding in the sum of heights.
    for (int i = 1; i <= rows && y + rowH <= area.bottom() + 0.5; ++i) {
        const CalEvent &event = next.at(i);
        const QString time = upNextRowTime(event, now, m_locale);
        // The time is measured first and the title gets the rest, less a gap of 0.05u. Capping the
        // time at half the width keeps space for the title on narrow cards.
        const qreal timeW = std::min(WidgetText::width(timeFont, time) + 2, 0.5 * area.width());
        WidgetText::line(painter,
                         QRectF(area.right() - timeW, y, timeW, rowH),
                         time,
                         timeFont,
                         theme.secondary.toColor(),
                         Qt::AlignRight | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
        WidgetText::line(painter,
                         QRectF(area.left(),
                                y,
                                std::max<qreal>(0, area.width() - timeW - 0.05 * u),
                                rowH),
                         event.title,
                         rowFont,
                         theme.primary.toColor());
        y += rowH + 0.05 * u;
    }
}

void PlanWidget::paintMonth(QPainter &painter,
                            const QRectF &area,
                            const WidgetLayout &l,
                            const Environment &env,
                            const QList<CalEvent> &events) const
{
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    const QDateTime now = env.moment();
    // The day is taken in the zone of now, the same moment that busyDays gets, so the marked day
    // and the busy days refer to the same month.
    const QDate today = inZoneOf(now, now).date();
    const QList<MonthGrid::Week> weeks = MonthGrid::weeks(today, DateText::firstWeekday(m_locale));
    const QSet<int> busy = Agenda::busyDays(now, events);
    const bool beside = monthBeside(l.size.width(), l.size.height(), u);
    // The dots are a picture of the month: the card is heard as today's date.
    DrawnTexts::label(painter, area, [&]() -> QString {
        return DateText::date(today, m_locale, u"MMMMd"_qs);
    });

    const auto caption = [&](const QRectF &rect) {
        const QString month = DateText::monthName(today.month(), m_locale, DateText::Width::Full);
        const QFont capsFont = WidgetCaps::font(0.078 * u);
        // Measures the month as WidgetCaps::shown gives it, then adds 0.08 of the text size for
        // each character and 2 to spare. For "March" at a unit of 100 that is 0.08 * 7.8 * 5 + 2 =
        // 5.12 more than the measured width. Too small a width here would crowd the year, which
        // starts right after it.
        const qreal monthW = std::min(WidgetText::width(capsFont, WidgetCaps::shown(month))
                                          + 0.08 * 0.078 * u * month.size() + 2,
                                      rect.width());
        WidgetCaps::draw(painter,
                         QRectF(rect.left(), rect.top(), monthW, rect.height()),
                         month,
                         0.078 * u,
                         theme.accent.toColor());
        // If the month fills the whole line, the year is left with a width of zero, never a
        // negative one.
        const qreal yearLeft = rect.left() + monthW + 0.0312 * u;
        WidgetText::line(painter,
                         QRectF(yearLeft,
                                rect.top(),
                                std::max<qreal>(0, rect.right() - yearLeft),
                                rect.height()),
                         DateText::date(today, m_locale, u"y"_qs),
                         rounded(0.078 * u, QFont::DemiBold),
                         theme.secondary.toColor());
    };
    const auto grid = [&](const QRectF &rect) {
        // At least 1, so that the division below is defined even with no weeks.
        const int r = std::max<int>(1, int(weeks.size()));
        const qreal cw = rect.width() / 7;
        const qreal rh = rect.height() / r;
        // The smaller side of a cell sizes the dots, so they stay round and inside their cells. A
        // grid of 140 by 90 with five weeks has cells of 20 by 18: today's dot is 0.66 * 18 =
        // 11.88 across, the others 7.92.
        const qreal side = std::min(cw, rh);
        // Leaves before painter.save(), so that the early return needs no restore.
        if (side <= 0)
            return;
        painter.save();
        painter.setPen(Qt::NoPen);
        for (int row = 0; row < weeks.size(); ++row) {
            for (int column = 0; column < 7; ++column) {
                const Dot kind = dot(weeks[row][column], today.day(), busy);
                QColor colour;
                switch (kind) {
                case Dot::Blank:
                    // Inside the switch this continues the column loop, so a blank cell draws
                    // nothing but still keeps its place in the week.
                    continue;
                case Dot::Today:
                    colour = theme.accent.toColor();
                    break;
                case Dot::Busy:
                    colour = theme.primary.toColor();
                    break;
                case Dot::Past:
                    colour = faded(theme.secondary, 0.5);
                    break;
                case Dot::Ahead:
                    colour = faded(theme.secondary, 0.22);
                    break;
                }
                const qreal d = side * (kind == Dot::Today ? 0.66 : 0.44);
                const QPointF centre(rect.left() + (column + 0.5) * cw,
                                     rect.top() + (row + 0.5) * rh);
                painter.setBrush(colour);
                painter.drawEllipse(centre, d / 2, d / 2);
            }
        }
        painter.restore();
    };

    const qreal captionH = WidgetText::lineHeight(rounded(0.078 * u, QFont::DemiBold));
    // Without the side column the caption takes one line at the top and the grid all that remains.
    // The busy count isn't drawn in this form.
    if (!beside) {
        caption(QRectF(area.left(), area.top(), area.width(), captionH));
        const qreal top = area.top() + captionH + 0.05 * u;
        grid(QRectF(area.left(), top, area.width(), std::max<qreal>(0, area.bottom() - top)));
        return;
    }
    // The grid's share is taken from the card's full width less 0.21u: a card 2u wide gives 1.79u
    // * 0.58 = 1.04u. The text column gets the rest of the area, less a gap of 0.105u.
    const qreal gridW = std::max<qreal>(0, l.size.width() - 0.21 * u) * 0.58;
    grid(QRectF(area.right() - gridW, area.top(), gridW, area.height()));
    const QRectF column(area.left(),
                        area.top(),
                        std::max<qreal>(0, area.width() - gridW - 0.105 * u),
                        area.height());
    caption(QRectF(column.left(), column.top(), column.width(), captionH));
    const QFont countFont = rounded(0.32 * u, QFont::DemiBold);
    const QFont wordFont = rounded(0.066 * u, QFont::DemiBold);
    const qreal wordH = WidgetText::lineHeight(wordFont);
    const qreal countH = WidgetText::lineHeight(countFont);
    // The word sits on the bottom edge and the number right above it. Only exactly 1 takes the
    // singular, so an empty month reads "0 busy days".
    WidgetText::line(painter,
                     QRectF(column.left(), column.bottom() - wordH, column.width(), wordH),
                     busy.size() == 1 ? u"busy day"_qs : u"busy days"_qs,
                     wordFont,
                     theme.secondary.toColor());
    WidgetText::line(painter,
                     QRectF(column.left(), column.bottom() - wordH - countH, column.width(), countH),
                     QString::number(busy.size()),
                     countFont,
                     theme.primary.toColor(),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.5,
                     WidgetText::Digits::Fixed);
}

void PlanWidget::paintWeek(QPainter &painter,
                           const QRectF &area,
                           const WidgetLayout &l,
                           const Environment &env,
                           const QList<CalEvent> &events) const
{
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    const QDateTime now = env.moment();
    const bool wide = isWide(l.size.width(), u);
    const bool tall = isTall(l.size.height(), u);
    // Has to equal the number of days drawn below, five rows or weekColumns columns, or the count
    // in the header would speak of days the card doesn't show.
    const int span = weekSpan(l.size.width(), l.size.height(), u);
    // Each event counts once here, even if it is drawn under several days, so the total can be
    // smaller than the sum of the chips and "+n" figures.
    const QString trailing = wide ? m_locale.toString(weekCount(events, now, span)) + u" events"_qs
                                  : QString();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           u"calendar.day.timeline.left"_qs,
                                           u"Week Ahead"_qs,
                                           theme,
                                           std::nullopt,
                                           trailing,
                                           theme.secondary.toColor());
    const qreal top = head.bottom() + 0.05 * u;
    const QRectF body(area.left(), top, area.width(), std::max<qreal>(0, area.bottom() - top));
    const QDate today = inZoneOf(now, now).date();
    const QColor secondary = theme.secondary.toColor();

    const auto dayColour = [&](int i) { return i == 0 ? theme.accent.toColor() : secondary; };
    const auto barColour = [&](int i) {
        return i == 0 ? theme.accent.toColor() : faded(theme.secondary, 0.6);
    };

    if (tall) {
        // The 5 here and in the loop goes with the span that weekSpan returns for a tall card;
        // change them together.
        const qreal rowH = body.height() / 5;
        const QFont nameFont = rounded(0.066 * u, QFont::Bold);
        const QFont numberFont = rounded(0.13 * u, QFont::DemiBold);
        const QFont titleFont = rounded(0.078 * u, QFont::DemiBold);
        const QFont timeFont = rounded(0.066 * u, QFont::Medium);
        const QFont moreFont = rounded(0.066 * u, QFont::DemiBold);
        for (int i = 0; i < 5; ++i) {
            const QRectF row(body.left(), body.top() + i * rowH, body.width(), rowH);
            if (i > 0)
                divider(painter, row.left(), row.right(), row.top(), theme);
            const QDate date = today.addDays(i);
            // The start is worked out afresh for each date in the zone of now. Adding 24 hours to
            // the previous start would drift on days when the clocks change.
            const QDateTime dayStart = dayStartIn(date, now);
            const QList<CalEvent> onDay = Agenda::eventsOnDay(events, dayStart);
            const qreal nameH = WidgetText::lineHeight(nameFont);
            const qreal numberH = WidgetText::lineHeight(numberFont);
            // Centres the name and number as one block in the row. The chips are centred the same
            // way, so both line up whatever their heights.
            const qreal labelTop = row.center().y() - (nameH + numberH) / 2;
            const qreal labelW = 0.26 * u;
            WidgetText::line(painter,
                             QRectF(row.left(), labelTop, labelW, nameH),
                             weekDayName(date, i, m_locale),
                             nameFont,
                             dayColour(i));
            WidgetText::line(painter,
                             QRectF(row.left(), labelTop + nameH, labelW, numberH),
                             m_locale.toString(date.day()),
                             numberFont,
                             theme.primary.toColor(),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            qreal x = row.left() + labelW + 0.105 * u;
            const qreal right = row.right();
            if (onDay.isEmpty()) {
                WidgetText::line(painter,
                                 QRectF(x, row.top(), std::max<qreal>(0, right - x), row.height()),
                                 u"Free"_qs,
                                 rounded(0.078 * u, QFont::Medium),
                                 secondary);
                continue;
            }
            QString more;
            qreal moreW = 0;
            // Two events at most get a chip. With five on the day, the text is "+3", and its width
            // is measured now because the chips have to make room for it.
            if (onDay.size() > 2) {
                more = u"+"_qs + m_locale.toString(qsizetype(onDay.size() - 2));
                moreW = WidgetText::width(moreFont, more) + 2;
            }
            // Days with no more than two events give the chips the full width, so chips can be
            // wider in one row than in the next.
            const qreal chipsRight = right - (moreW > 0 ? moreW + 0.105 * u : 0);
            // One chip shares the width with an empty space; two share it alike.
            const int shares = 2;
            // Takes one gap of 0.105u off and halves the rest. With a unit of 100 and 210.5
            // between x and chipsRight, each chip is (210.5 - 10.5) / 2 = 100 wide.
            const qreal chipW = std::max<qreal>(0, (chipsRight - x - 0.105 * u) / shares);
            const qreal titleH = WidgetText::lineHeight(titleFont);
            const qreal timeH = WidgetText::lineHeight(timeFont);
            const qreal chipH = titleH + timeH;
            const qreal chipTop = row.center().y() - chipH / 2;
            for (int k = 0; k < std::min<qsizetype>(2, onDay.size()); ++k) {
                const CalEvent &event = onDay.at(k);
                const qreal cx = x + k * (chipW + 0.105 * u);
                const qreal barW = 0.0198 * u;
                capsule(painter, QRectF(cx, chipTop, barW, chipH), barColour(i));
                const qreal tx = cx + barW + 0.0297 * u;
                const qreal tw = std::max<qreal>(0, cx + chipW - tx);
                WidgetText::line(painter,
                                 QRectF(tx, chipTop, tw, titleH),
                                 event.title,
                                 titleFont,
                                 theme.primary.toColor());
                WidgetText::line(painter,
                                 QRectF(tx, chipTop + titleH, tw, timeH),
                                 weekChipTime(event, dayStart, m_locale),
                                 timeFont,
                                 secondary,
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 0.5,
                                 WidgetText::Digits::Fixed);
            }
            if (!more.isEmpty())
                WidgetText::line(painter,
                                 QRectF(right - moreW, row.top(), moreW, row.height()),
                                 more,
                                 moreFont,
                                 secondary);
        }
        return;
    }

    const int days = weekColumns(l.size.width(), u);
    const qreal spacing = 0.05 * u;
    // Only the gaps between columns are taken off, one fewer than the columns. For 7 days in a
    // width of 330 with a unit of 100, that is (330 - 6 * 5) / 7 = 42.9 each.
    const qreal colW = std::max<qreal>(0, (body.width() - (days - 1) * spacing) / days);
    const QFont nameFont = rounded(0.066 * u, QFont::Bold);
    const QFont numberFont = rounded(0.1 * u, QFont::DemiBold);
    const QFont chipFont = rounded(0.066 * u, QFont::DemiBold);
    const QFont moreFont = rounded(0.066 * u, QFont::Medium);
    const qreal gap = 0.0264 * u;
    for (int i = 0; i < days; ++i) {
        const QRectF column(body.left() + i * (colW + spacing), body.top(), colW, body.height());
        // A day is heard whole, its name, date and events, day after day.
        DrawnTexts::group(painter, column);
        painter.save();
        // Each column has a clip of its own, so a long name or title can't run into the next day.
        // The save and restore sit inside the loop because clips only intersect: without them the
        // second column would be left with nothing.
        painter.setClipRect(column, Qt::IntersectClip);
        const QDate date = today.addDays(i);
        const QList<CalEvent> onDay = Agenda::eventsOnDay(events, dayStartIn(date, now));
        qreal y = column.top();
        const qreal nameH = WidgetText::lineHeight(nameFont);
        WidgetText::line(painter,
                         QRectF(column.left(), y, colW, nameH),
                         weekDayName(date, i, m_locale),
                         nameFont,
                         dayColour(i));
        y += nameH + gap;
        const qreal numberH = WidgetText::lineHeight(numberFont);
        WidgetText::line(painter,
                         QRectF(column.left(), y, colW, numberH),
                         m_locale.toString(date.day()),
                         numberFont,
                         theme.primary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.5,
                         WidgetText::Digits::Fixed);
        y += numberH + gap;
        const qreal chipH = WidgetText::lineHeight(chipFont);
        // Stops after two chips or when the next one would pass the bottom edge. Unlike the tall
        // rows, these chips carry a title and no time.
        for (int k = 0;
             k < std::min<qsizetype>(2, onDay.size()) && y + chipH <= column.bottom() + 0.5;
             ++k) {
            const qreal barW = 0.01848 * u;
            capsule(painter, QRectF(column.left(), y, barW, chipH), barColour(i));
            const qreal tx = column.left() + barW + 0.0231 * u;
            WidgetText::line(painter,
                             QRectF(tx, y, std::max<qreal>(0, column.right() - tx), chipH),
                             onDay.at(k).title,
                             chipFont,
                             theme.primary.toColor());
            y += chipH + gap;
        }
        // If the loop above ran out of height, y hasn't moved since and this same test fails too.
        // So "+n" appears only with both chips drawn, and size - 2 is the right number of events
        // left out.
        if (onDay.size() > 2 && y + chipH <= column.bottom() + 0.5)
            WidgetText::line(painter,
                             QRectF(column.left(), y, colW, chipH),
                             u"+"_qs + m_locale.toString(qsizetype(onDay.size() - 2)),
                             moreFont,
                             secondary);
        painter.restore();
    }
}

void PlanWidget::paintAgenda(QPainter &painter,
                             const QRectF &area,
                             const WidgetLayout &l,
                             const Environment &env,
                             const QList<CalEvent> &events) const
{
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    const QDateTime now = env.moment();
    const QRectF head
        = WidgetHeader::draw(painter, area, l, u"list.bullet.rectangle"_qs, u"Agenda"_qs, theme);
    // The budget follows from the card's height alone, before anything is measured. It trims the
    // list, and the loop below still checks each line against the real edge.
    const QList<Line> shown = agendaShown(agendaLines(events, now, m_locale),
                                          agendaBudget(l.size.height(), u));
    // agendaShown gives back at least one event whenever there is one, so an empty list means that
    // every event is over, not that the card is too small.
    if (shown.isEmpty()) {
        const QFont font = rounded(0.1 * u, QFont::DemiBold);
        const qreal h = WidgetText::lineHeight(font);
        WidgetText::line(painter,
                         QRectF(area.left(), area.bottom() - h, area.width(), h),
                         u"Nothing coming up"_qs,
                         font,
                         theme.primary.toColor());
        return;
    }
    const qreal spacing = 0.03 * u;
    qreal y = head.bottom() + spacing;
    const qreal dayH = WidgetText::lineHeight(WidgetCaps::font(0.066 * u));
    const QFont timeFont = rounded(0.066 * u, QFont::DemiBold);
    const QFont titleFont = rounded(0.078 * u, QFont::DemiBold);
    const qreal eventH = WidgetText::lineHeight(titleFont);
    // A fixed width for the times keeps all titles starting at the same place, whatever the length
    // of "All day" or a clock time.
    const qreal timeW = 0.3276 * u;
    for (const Line &line : shown) {
        const qreal h = line.kind == Line::Kind::Day ? dayH : eventH;
        // Ends the list instead of trying the next line: headers and events differ in height, and
        // a later line that happened to fit would land under the wrong day.
        if (y + h > area.bottom() + 0.5)
            break;
        if (line.kind == Line::Kind::Day) {
            // The accent depends on the exact text that agendaDay returns for the current day. If
            // that word is changed or translated there, the comparison has to change with it, or
            // today's header loses its colour.
            WidgetCaps::draw(painter,
                             QRectF(area.left(), y, area.width(), h),
                             line.day,
                             0.066 * u,
                             line.day == u"Today"_qs ? theme.accent.toColor()
                                                     : theme.secondary.toColor());
        } else {
            WidgetText::line(painter,
                             QRectF(area.left(), y, timeW, h),
                             agendaTime(line.event, now, m_locale),
                             timeFont,
                             theme.secondary.toColor(),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            const qreal left = area.left() + timeW + 0.039 * u;
            WidgetText::line(painter,
                             QRectF(left, y, std::max<qreal>(0, area.right() - left), h),
                             line.event.title,
                             titleFont,
                             theme.primary.toColor());
        }
        y += h + spacing;
    }
}
