/*
 * Draws today's date with coming events and, on larger cards, the month, or a message in place of
 * it all while the calendars may not be read. The host supplies the board of access and events;
 * `draw` looks at the access first and lays out a card only when it is allowed. The request button
 * has one source, `accessButton`, which `tap` and `accessibleParts` both use, so the place that
 * reacts is the place that is announced. Inside `draw`, small helpers paint the date block, one
 * event, the agenda and the month, and each layout only arranges them.
 */
#include "Faces/Widgets/Time/CalendarWidget.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Widgets/Time/MonthGrid.h"

#include <QLocale>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

namespace {

// Only the state that has not been asked yet carries an action text. `accessibleParts` relies on
// this when it reads the action without a test.
WidgetMessage message(CalendarAccess access)
{
    if (access == CalendarAccess::NotAsked)
        return {QStringLiteral("calendar"),
                QStringLiteral("Calendar"),
                QStringLiteral("Show what is next on this card."),
                QStringLiteral("Allow Calendar")};
    return {QStringLiteral("calendar"),
            PlatformTexts::noCalendars,
            PlatformTexts::calendarsOff,
            std::nullopt};
}

// Lines stay whole: the integer part, never negative.
int whole(qreal value)
{
    // NaN, infinities and negatives become 0. The cap comes before the conversion because turning
    // a value too large for an int into one is undefined; 3.9 gives 3.
    return std::isfinite(value) && value > 0 ? int(std::min<qreal>(value, 1000)) : 0;
}

} // namespace

// The model may be null: `accessButton` then reports no button, which keeps `tap` from reaching
// for it.
CalendarWidget::CalendarWidget(CalendarModel *model, std::optional<QDateTime> now)
    : TimeWidget(std::move(now))
    , m_model(model)
    , m_host(model)
{}

bool CalendarWidget::readSettings(const Defaults &defaults)
{
    // The setting is kept by the host, which also supplies the board that `draw` reads, and the
    // host's answer is passed back to the caller.
    return m_host.setHidesNames(defaults.boolValue(SettingKey::calendarHidesNames));
}

CalendarWidget::Layout CalendarWidget::layout(const CardSize &size)
{
    // An extra wide card has no layout of its own; `draw` adds the month to the wide one instead.
    if (size.tall())
        return size.wide() ? Layout::Large : Layout::Tall;
    return size.wide() ? Layout::Wide : Layout::Small;
}

int CalendarWidget::agendaLines(const CardSize &size)
{
    const qreal u = size.u;
    // Written as a negation so that NaN is caught along with zero and negatives, before the unit
    // is divided by.
    if (!(u > 0))
        return 1;
    switch (layout(size)) {
    case Layout::Large:
        // A line with its gap takes 0.25 units, the 0.21 and 0.04 used in `draw`, and the agenda
        // counts on 0.4 of the height. At 300 high with a unit of 100 that is 120 / 25, so 4
        // lines. Change these factors together with those in `draw`.
        return std::max(1, whole(size.innerHeight() * 0.4 / (0.25 * u)));
    case Layout::Wide:
        // The last line needs no gap after it, so one gap is added before dividing. At 146 high
        // with a unit of 100, 150 / 25 gives 6 lines, and 6 * 21 + 5 * 4 is exactly 146; without
        // the added gap it would be 5.
        return std::max(1, whole((size.innerHeight() + 0.04 * u) / (0.25 * u)));
    case Layout::Tall:
        return 1;
    case Layout::Small:
        // The small layout draws the next event itself and has no agenda.
        return 0;
    }
    return 1;
}

QString CalendarWidget::timeLine(const CalEvent &event, const QDateTime &now, const QLocale &locale)
{
    // Tested first, because an all-day event that has begun would otherwise read as "Now".
    if (event.allDay)
        return QStringLiteral("All day");
    if (event.start <= now)
        return QStringLiteral("Now");
    // Shifted to the zone of the shown moment, so an event stored in another zone reads in the
    // time the card goes by.
    return Agenda::clock(event.start.toTimeZone(now.timeZone()), locale);
}

Redraw CalendarWidget::nextRedraw(const Environment &env) const
{
    // Asking the host keeps the model following while the widget shows.
    m_host.nextRedraw(env);
    // The host's own answer is dropped; the pace of repaints comes from the widget's clock.
    return m_clock.redraw();
}

QRectF CalendarWidget::accessButton(const QRectF &bounds, const Environment &env) const
{
    if (m_host.board().access != CalendarAccess::NotAsked || !m_model)
        return {};
    // The button's place is known only from drawing the message, so it is drawn onto a throwaway
    // image of one pixel. The rectangle is worked out from the real bounds and therefore matches
    // what `draw` puts on screen.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scratch);
    return message(CalendarAccess::NotAsked).draw(painter, bounds, env);
}

bool CalendarWidget::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    const QRectF action = accessButton(bounds, env);
    if (action.isEmpty() || !action.contains(point))
        return false;
    // A button with an area means that there is a model, since `accessButton` returns an empty
    // rectangle without one.
    m_model->requestAccess();
    return true;
}

std::vector<AccessiblePart> CalendarWidget::accessibleParts(const QRectF &bounds,
                                                            const Environment &env) const
{
    const QRectF action = accessButton(bounds, env);
    if (action.isEmpty())
        return {};
    return {{action, *message(CalendarAccess::NotAsked).action, {}, AccessibleRole::Button, {}}};
}

void CalendarWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const CalendarFace::Board board = m_host.board();
    // Every state but allowed ends here with a message, so no event is touched below unless access
    // was given.
    if (board.access != CalendarAccess::Allowed) {
        message(board.access).draw(painter, bounds, env);
        return;
    }
    const std::optional<TimeCard> card = this->card(bounds, env);
    if (!card)
        return;
    const auto &[frame, size, now, area] = *card;
    const QLocale locale;
    const Theme &theme = env.theme;
    const qreal u = size.u;
    const QDate today = now.date();
    const QColor secondary = TimeText::secondary(theme);

    // The date block: weekday and month caps over the day number.
    const QFont capsFont = WidgetCaps::font(0.078 * u);
    const QFont dayFont = TimeText::rounded(0.42 * u, QFont::Bold);
    const QString weekday = WidgetCaps::shown(
        DateText::weekdayName(DateText::weekday(today), locale, DateText::Width::Short));
    const QString month = WidgetCaps::shown(
        DateText::monthName(today.month(), locale, DateText::Width::Short));
    const QString number = QString::number(today.day());
    // The wider of the caption line and the day number, with 2 pixels to spare. The caption's gap
    // is the same one `dateBlock` leaves between weekday and month.
    const qreal blockWidth = std::max(TimeText::width(capsFont, weekday) + 0.078 * 0.4 * u
                                          + TimeText::width(capsFont, month),
                                      TimeText::width(dayFont, number, true))
                             + 2;
    const qreal blockHeight = TimeText::height(capsFont) + TimeText::height(dayFont);
    // Below `reach` the lines under the block are read on their own.
    auto dateBlock = [&](const QPointF &topLeft, qreal width, qreal reach = qInf()) {
        // One label with the full date stands for the weekday, month and number drawn below.
        // `reach` shortens only this label: with the top at 10 and a block of 60, a reach of 50
        // leaves 40, while the drawing keeps its size.
        DrawnTexts::label(painter,
                          QRectF(topLeft, QSizeF(width, std::min(blockHeight, reach - topLeft.y()))),
                          [&]() -> QString {
                              return DateText::date(today, locale, QStringLiteral("EEEEMMMMd"));
                          });
        // The weekday may use half the width at most. The month starts after the width really
        // used, so a short weekday leaves it more.
        const qreal used = TimeText::line(painter,
                                          QRectF(topLeft,
                                                 QSizeF(width / 2, TimeText::height(capsFont))),
                                          weekday,
                                          capsFont,
                                          theme.accent.toColor());
        const qreal x = topLeft.x() + used + 0.078 * 0.4 * u;
        TimeText::line(painter,
                       QRectF(x,
                              topLeft.y(),
                              std::max<qreal>(0, topLeft.x() + width - x),
                              TimeText::height(capsFont)),
                       month,
                       capsFont,
                       secondary);
        TimeText::line(painter,
                       QRectF(topLeft.x(),
                              topLeft.y() + TimeText::height(capsFont),
                              width,
                              TimeText::height(dayFont)),
                       number,
                       dayFont,
                       theme.primary.toColor(),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       0.5,
                       true);
    };

    const QFont titleFont = TimeText::rounded(0.1 * 0.92 * u, QFont::DemiBold);
    const QFont smallFont = TimeText::rounded(0.066 * u, QFont::Medium);
    const qreal lineHeight = 0.21 * u;
    const qreal lineGap = 0.04 * u;
    auto row = [&](const QRectF &rect, const CalEvent &event, bool next) {
        // The next event has its own wording and an accent bar; the other rows give a plain time
        // and a half transparent bar.
        const QString when = next ? Agenda::when(event, now, locale) : timeLine(event, now, locale);
        // One element a row, its title whole even where the row cuts it short.
        DrawnTexts::label(painter, rect, [&]() -> QString { return event.title + u", " + when; });
        const qreal bar = 0.078 * 0.28 * u;
        // Pen, brush and antialiasing are changed for the bar alone and put back before the texts
        // are drawn.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(next ? theme.accent.toColor() : TimeText::withAlpha(theme.secondary, 0.5));
        painter.drawRoundedRect(QRectF(rect.left(), rect.top(), bar, rect.height()),
                                bar / 2,
                                bar / 2);
        painter.restore();
        const qreal x = rect.left() + bar + 0.078 * 0.5 * u;
        const qreal width = std::max<qreal>(0, rect.right() - x);
        // Title and time are centred as one block: the title starts at its top, and the time is
        // set from its bottom, which leaves the small gap between them.
        const qreal textHeight = TimeText::height(titleFont) + 0.066 * 0.15 * u
                                 + TimeText::height(smallFont);
        const qreal y = rect.center().y() - textHeight / 2;
        TimeText::line(painter,
                       QRectF(x, y, width, TimeText::height(titleFont)),
                       event.title,
                       titleFont,
                       theme.primary.toColor());
        TimeText::line(painter,
                       QRectF(x,
                              y + textHeight - TimeText::height(smallFont),
                              width,
                              TimeText::height(smallFont)),
                       when,
                       smallFont,
                       secondary);
    };
    // The next event, then today's and tomorrow's rows cut to the lines.
    struct AgendaLines
    {
        std::optional<CalEvent> next;
        QList<Agenda::Row> list;

        // At least one, because an empty agenda still draws a line saying that nothing else is on.
        int count() const { return std::max<int>(1, int(list.size()) + (next ? 1 : 0)); }
    };
    auto agendaLinesFor = [&](int lines) {
        AgendaLines result;
        result.next = Agenda::next(board.events, now);
        // The next event uses up one of the lines: of 4 lines, 3 remain for the list, or all 4
        // when there is no next event. With a single line and a next event the limit is 0.
        const int limit = result.next ? std::max(lines, 1) - 1 : std::max(lines, 1);
        result.list = Agenda::rows(board.events, now, result.next, limit);
        return result;
    };
    auto agendaHeight = [&](int lines) {
        // Gaps only between lines: 3 lines with a unit of 100 need 3 * 21 + 2 * 4 = 71. It counts
        // through the same helper that `agenda` draws from, so the measured height fits the drawn
        // content.
        const int count = agendaLinesFor(lines).count();
        return count * lineHeight + (count - 1) * lineGap;
    };
    auto agenda = [&](const QRectF &rect, int lines) {
        const AgendaLines shown = agendaLinesFor(lines);
        const std::optional<CalEvent> &next = shown.next;
        const QList<Agenda::Row> &list = shown.list;
        qreal y = rect.top();
        if (next) {
            row(QRectF(rect.left(), y, rect.width(), lineHeight), *next, true);
            y += lineHeight + lineGap;
        }
        for (const Agenda::Row &entry : list) {
            // Stops at the first line that would pass the bottom edge, so no row is drawn in part.
            // The half pixel allows for rounding where the lines fit exactly. The next event above
            // is drawn without this test, so it shows even in a low rectangle.
            if (y + lineHeight > rect.bottom() + 0.5)
                break;
            switch (entry.kind) {
            case Agenda::Row::Kind::Event:
                row(QRectF(rect.left(), y, rect.width(), lineHeight), entry.event, false);
                break;
            case Agenda::Row::Kind::Header:
                TimeText::line(painter,
                               QRectF(rect.left(), y, rect.width(), lineHeight),
                               WidgetCaps::shown(entry.header),
                               WidgetCaps::font(0.066 * u),
                               secondary);
                break;
            case Agenda::Row::Kind::More:
                TimeText::line(painter,
                               QRectF(rect.left(), y, rect.width(), lineHeight),
                               QStringLiteral("+%1 more").arg(entry.more),
                               smallFont,
                               secondary);
                break;
            }
            y += lineHeight + lineGap;
        }
        // Nothing has been drawn at this point, so the text goes in the place of the first line.
        if (!next && list.isEmpty())
            TimeText::line(painter,
                           QRectF(rect.left(), rect.top(), rect.width(), lineHeight),
                           QStringLiteral("Nothing else today"),
                           TimeText::rounded(0.078 * u, QFont::Medium),
                           secondary);
    };
    auto divider = [&](const QRectF &rect) {
        painter.fillRect(rect, TimeText::withAlpha(theme.secondary, 0.22));
    };
    // The month in the top right corner; returns its size.
    auto monthAtRight = [&](qreal cell) {
        // The size is returned as well as used here, since the callers place their dividers and
        // the agenda by it.
        const QSizeF grid = MonthGrid::size(today, locale, cell);
        MonthGrid::paint(painter,
                         QPointF(area.right() - grid.width(), area.top()),
                         today,
                         cell,
                         theme,
                         locale);
        return grid;
    };

    switch (layout(size)) {
    case Layout::Small: {
        const std::optional<CalEvent> next = Agenda::next(board.events, now);
        const QFont nextFont = TimeText::rounded(0.078 * u, QFont::DemiBold);
        // The lines under the block have their own texts, so the block's label ends where they
        // begin: two lines up from the bottom with a next event, one without.
        dateBlock(area.topLeft(),
                  area.width(),
                  area.bottom() - TimeText::height(smallFont)
                      - (next ? TimeText::height(nextFont) : 0));
        if (next) {
            const qreal y = area.bottom() - TimeText::height(nextFont)
                            - TimeText::height(smallFont);
            TimeText::line(painter,
                           QRectF(area.left(), y, area.width(), TimeText::height(nextFont)),
                           next->title,
                           nextFont,
                           theme.primary.toColor());
            TimeText::line(painter,
                           QRectF(area.left(),
                                  y + TimeText::height(nextFont),
                                  area.width(),
                                  TimeText::height(smallFont)),
                           Agenda::when(*next, now, locale),
                           smallFont,
                           secondary);
        } else {
            TimeText::line(painter,
                           QRectF(area.left(),
                                  area.bottom() - TimeText::height(smallFont),
                                  area.width(),
                                  TimeText::height(smallFont)),
                           QStringLiteral("Nothing else today"),
                           smallFont,
                           secondary);
        }
        break;
    }
    case Layout::Tall: {
        dateBlock(area.topLeft(), area.width());
        // The full inner width goes to the seven columns; unlike in the large layout, the height
        // sets no limit.
        const qreal cell = size.innerWidth() / 7;
        MonthGrid::paint(painter,
                         QPointF(area.left(), area.top() + blockHeight + 0.05 * u),
                         today,
                         cell,
                         theme,
                         locale);
        // Measured for a single line and set on the bottom edge, so the height is the same whether
        // an event or the empty text is shown.
        const qreal height = std::min(agendaHeight(1), area.height());
        agenda(QRectF(area.left(), area.bottom() - height, area.width(), height), 1);
        break;
    }
    case Layout::Wide: {
        // A third of the width at most, which keeps the larger part for the agenda.
        const qreal width = std::min(blockWidth, area.width() / 3);
        dateBlock(area.topLeft(), width);
        qreal x = area.left() + width + 0.105 * u;
        divider(QRectF(x, area.top(), 1, area.height()));
        x += 1 + 0.105 * u;
        qreal right = area.right();
        // `right` moves left past the month, a gap, the divider and another gap. From 600 with a
        // month 140 wide and a unit of 100, the divider stands at 449.5 and the agenda ends at
        // 439.
        if (size.extraWide()) {
            const qreal cell = size.innerHeight() / 7;
            const QSizeF grid = monthAtRight(cell);
            right = area.right() - grid.width() - 0.105 * u;
            divider(QRectF(right, area.top(), 1, area.height()));
            right -= 0.105 * u;
        }
        agenda(QRectF(x, area.top(), std::max<qreal>(0, right - x), area.height()),
               agendaLines(size));
        break;
    }
    case Layout::Large: {
        dateBlock(area.topLeft(), std::min(blockWidth, area.width() / 2));
        // The month may take 0.52 of the height and 0.6 of the width, whichever gives the smaller
        // cell: at 350 by 350 that is 26 against 30, so 26.
        const qreal cell = std::min(size.innerHeight() * 0.52 / 7, size.innerWidth() * 0.6 / 7);
        const QSizeF grid = monthAtRight(cell);
        // The divider goes below the taller of date block and month, since either can reach
        // further down.
        const qreal y = area.top() + std::max(blockHeight, grid.height()) + 0.105 * 0.7 * u;
        divider(QRectF(area.left(), y, area.width(), 1));
        const qreal top = y + 1 + 0.105 * 0.7 * u;
        // The number of lines is reckoned from a fixed part of the card, but the rectangle is what
        // is really left under the divider. Where that is less, the bottom test in `agenda` drops
        // the list lines that do not fit.
        agenda(QRectF(area.left(), top, area.width(), std::max<qreal>(0, area.bottom() - top)),
               agendaLines(size));
        break;
    }
    }
}
