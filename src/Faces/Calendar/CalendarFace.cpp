/*
 * Lays out upcoming events and due reminders, or a centred message when access is missing or
 * nothing is left. paint(), dirtyRegion() and accessibleParts() all run the same paintParts(),
 * with a painter, through a callback or only to note parts, so the three cannot drift apart.
 * paintParts() takes one snapshot from board(), already masked when names are hidden, and hands it
 * to paintMessage() or paintAgenda(). Separately, nextRedraw() starts and stops following the
 * model, and the destructor releases a follow that is still held.
 */
#include "Faces/Calendar/CalendarFace.h"

#include "Core/Time/SameZone.h"

#include "Core/Calendar/CalendarModel.h"
#include "Core/PlatformTexts.h"
#include "Faces/Kit/DrawnParts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QTimeZone>

#include <cmath>

// The threshold is info, so the debug line in paintAgenda() stays silent until logging rules
// enable debug for this category.
Q_LOGGING_CATEGORY(lcCalendarFace, "velmarch.calendar.face", QtInfoMsg)

CalendarFace::CalendarFace(CalendarModel *model, QLocale locale)
    : m_model(model)
    , m_locale(std::move(locale))
{}

// Balances a follow() still in force, so the model is not left with a follower that no longer
// exists.
CalendarFace::~CalendarFace()
{
    if (m_model && m_following)
        m_model->unfollow(false);
}

// Returns true only when the setting really changed, since exchange hands back the old value.
bool CalendarFace::setHidesNames(bool hides)
{
    return std::exchange(m_hidesNames, hides) != hides;
}

// Works on its own copy, so the model's lists keep their names. Times, all-day flags and counts
// stay, so the layout still shows when the user is busy; an event's location goes because it could
// give the event away.
CalendarFace::Board CalendarFace::masked(Board board)
{
    for (CalEvent &event : board.events) {
        event.title = u"Busy"_qs;
        event.location.reset();
    }
    for (CalReminder &reminder : board.reminders)
        reminder.title = u"Reminder"_qs;
    return board;
}

// Painting and the accessible reading both get their data here, so masking at this point covers
// the two of them.
CalendarFace::Board CalendarFace::board() const
{
    Board board;
    if (m_model)
        board = {m_model->eventAccess(), m_model->events(), m_model->reminders()};
    return m_hidesNames ? masked(std::move(board)) : board;
}

// Works out how many rows and reminders fit in the 0.84 of the height between the margins. At
// height 1000 and scale 1, u is 45, p 72 and h 300: rows are (840 - 300) / 72 = 7.5, so 7, and
// reminders are (840 - 63) / 126 = 6.2, so 6. The 1e-9 keeps a quotient that rounding left just
// under a whole number from losing a row, and both counts are at least 1.
CalendarFace::Counts CalendarFace::counts(qreal height, qreal typeScale)
{
    const qreal u = 0.045 * height * typeScale;
    const qreal p = 1.6 * u;
    const qreal h = 0.3 * height * std::clamp(typeScale, 0.85, 1.15);
    Counts counts;
    counts.rows = std::max(1, int(std::max(p, 0.84 * height - h) / p + 1e-9));
    counts.reminders = std::max(1, int((0.84 * height - 1.4 * u) / (2.8 * u) + 1e-9));
    return counts;
}

// With now at 14:00, a reminder timed 16:30 today shows its time, and one timed 09:00 today or
// dated yesterday shows "Overdue". One without a time stays "Today" all day. No label exists for
// later days, so an untimed reminder for tomorrow would also read "Today".
QString CalendarFace::dueLabel(const CalReminder &reminder,
                               const QDateTime &now,
                               const QLocale &locale)
{
    if (reminder.due < Agenda::startOfDay(now))
        return u"Overdue"_qs;
    if (reminder.hasTime)
        return reminder.due >= now ? Agenda::clock(inZoneOf(reminder.due, now), locale)
                                   : u"Overdue"_qs;
    return u"Today"_qs;
}

// Calls the model only when the state flips, so follow and unfollow strictly alternate however
// often a host asks. The flag changes inside a const method because nextRedraw(), which drives it,
// is const.
void CalendarFace::follow(bool showing) const
{
    if (!m_model || showing == m_following)
        return;
    m_following = showing;
    if (showing)
        m_model->follow(false);
    else
        m_model->unfollow(false);
}

// Asking for the next redraw is also what tells the face whether it is on screen. If the host
// stops asking, the last follow state holds until the face is destroyed.
Redraw CalendarFace::nextRedraw(const Environment &env) const
{
    follow(env.isCurrentFace);
    return Redraw::NextMinute;
}

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    // QFont rejects a pixel size of zero or less, which a very small frame would otherwise round
    // to.
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

void CalendarFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    DrawnParts parts(&painter);
    paintParts(parts, bounds, env);
}

QRegion CalendarFace::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    // The callback must lay out with the environment it is handed, not the outer one, because that
    // is the state minuteTurn() wants drawn.
    return DrawnParts::minuteTurn(bounds, env, [&](DrawnParts &parts, const Environment &at) {
        paintParts(parts, bounds, at);
    });
}

std::vector<AccessiblePart> CalendarFace::accessibleParts(const QRectF &bounds,
                                                          const Environment &env) const
{
    // With no painter the layout runs in full but draws nothing; only the rectangles and names
    // collected in reading are kept.
    DrawnParts noted;
    std::vector<AccessiblePart> reading;
    paintParts(noted, bounds, env, &reading);
    return reading;
}

void CalendarFace::paintParts(DrawnParts &parts,
                              const QRectF &bounds,
                              const Environment &env,
                              std::vector<AccessiblePart> *reading) const
{
    Fonts::registerAll();
    const Board shown = board();
    const QDateTime now = env.moment();
    switch (shown.access) {
    case CalendarAccess::NotAsked:
        paintMessage(parts,
                     bounds,
                     env,
                     u"Your next events"_qs,
                     u"Velmarch needs to see your calendars."_qs,
                     true);
        return;
    case CalendarAccess::Denied:
        paintMessage(parts,
                     bounds,
                     env,
                     PlatformTexts::noCalendars,
                     PlatformTexts::calendarsOff,
                     false);
        return;
    case CalendarAccess::Allowed:
        break;
    }
    // An event counts until it ends, so one already running keeps the agenda up. Due reminders
    // alone also keep it up, and paintAgenda() then has no next event for its header.
    const bool pending = std::any_of(shown.events.cbegin(),
                                     shown.events.cend(),
                                     [&](const CalEvent &e) { return e.end > now; });
    if (!pending && Agenda::due(shown.reminders, now).isEmpty()) {
        paintMessage(parts,
                     bounds,
                     env,
                     u"Nothing else today"_qs,
                     u"Nothing tomorrow either."_qs,
                     false);
        return;
    }
    paintAgenda(parts, bounds, env, shown, reading);
}

// Keeps one line if the text fits once shrunk to 75 percent, else cuts at the space nearest the
// middle, the earlier one on a tie. The 37-character text for access not yet asked has its middle
// at 18 and spaces at 17 and 21, so it is cut at 17. The space itself is dropped, and text without
// a space stays whole.
QStringList CalendarFace::detailLines(const QString &detail, const QFont &font, qreal width)
{
    if (FitText::wholeWidth(font, detail) * 0.75 <= width)
        return {detail};
    const qsizetype middle = detail.size() / 2;
    const qsizetype before = detail.lastIndexOf(u' ', middle);
    const qsizetype after = detail.indexOf(u' ', middle);
    const qsizetype cut = before < 0  ? after
                          : after < 0 ? before
                                      : (middle - before <= after - middle ? before : after);
    if (cut < 0)
        return {detail};
    return {detail.left(cut), detail.mid(cut + 1)};
}

void CalendarFace::paintMessage(DrawnParts &parts,
                                const QRectF &bounds,
                                const Environment &env,
                                const QString &title,
                                const QString &detail,
                                bool button) const
{
    const qreal W = bounds.width();
    const qreal H = bounds.height();
    const qreal s = env.faceTypeScale;
    const qreal spacing = 0.035 * H;
    const QRectF area = bounds.adjusted(0.1 * W, 0, -0.1 * W, 0);
    const qreal symbol = 0.12 * H * s;
    const qreal titleH = 0.08 * H * s * 1.2;
    const qreal detailH = 0.04 * H * s * 1.2;
    // The floor of 56 takes over in frames less than about 747 high. The type scale does not
    // change the button's height, only its label.
    const qreal buttonH = std::max(0.075 * H, 56.0);
    const QFont detailFont = rounded(0.04 * H * s, QFont::Medium);
    const QStringList details = detailLines(detail, detailFont, area.width());
    // At height 1000, scale 1 and one detail line this is 120 + 35 + 96 + 35 + 48 = 334, and the
    // button adds 130. It must match the steps of y below, or the column is no longer centred.
    qreal total = symbol + spacing + titleH + spacing + detailH * details.size();
    if (button)
        total += spacing + 0.02 * H + buttonH;
    qreal y = bounds.center().y() - total / 2;
    const QColor primary = env.theme.primary.toColor();
    QColor faded = primary;
    faded.setAlphaF(0.7f);
    // painter() is null when the layout is only being noted, so save and restore are both guarded
    // the same way.
    if (QPainter *painter = parts.painter())
        painter->save();
    const QRectF symbolRect(area.center().x() - symbol / 2, y, symbol, symbol);
    if (QPainter *painter = parts.add(symbolRect, quint64(faded.rgba64())))
        Symbols::draw(*painter, symbolRect, u"calendar"_qs, faded);
    y += symbol + spacing;
    parts.text(QRectF(area.left(), y, area.width(), titleH),
               Qt::AlignCenter,
               title,
               rounded(0.08 * H * s, QFont::DemiBold),
               primary,
               0.5);
    y += titleH + spacing;
    for (const QString &line : details) {
        parts.text(QRectF(area.left(), y, area.width(), detailH),
                   Qt::AlignCenter,
                   line,
                   detailFont,
                   env.theme.secondary.toColor(),
                   0.5);
        y += detailH;
    }
    y += spacing + 0.02 * H;
    if (button) {
        const QFont font = rounded(0.035 * H * s, QFont::DemiBold);
        const QString label = u"Allow Calendar Access"_qs;
        const qreal width = QFontMetricsF(font).horizontalAdvance(label) + 2 * 0.035 * H;
        const QRectF capsule(area.center().x() - width / 2, y, width, buttonH);
        QColor fill = primary;
        fill.setAlphaF(0.2f);
        if (QPainter *painter = parts.add(capsule, quint64(fill.rgba64()))) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(fill);
            painter->drawRoundedRect(capsule, buttonH / 2, buttonH / 2);
        }
        parts.text(capsule, Qt::AlignCenter, label, font, primary, 0.5);
    }
    if (QPainter *painter = parts.painter())
        painter->restore();
}

void CalendarFace::paintAgenda(DrawnParts &parts,
                               const QRectF &bounds,
                               const Environment &env,
                               const Board &board,
                               std::vector<AccessiblePart> *reading) const
{
    const auto read = [reading](const QRectF &rect, const QString &name) {
        if (reading)
            reading->push_back({rect, name, {}, AccessibleRole::Text, {}});
    };
    const QDateTime now = env.moment();
    const qreal W = bounds.width();
    const qreal H = bounds.height();
    const qreal s = env.faceTypeScale;
    // u, p and h repeat the formulas in counts(); change them in both places, or the limits no
    // longer match the space the rows take.
    const qreal u = 0.045 * H * s;
    const qreal p = 1.6 * u;
    const qreal h = 0.3 * H * std::clamp(s, 0.85, 1.15);
    const Counts limits = counts(H, s);
    const std::optional<CalEvent> next = Agenda::next(board.events, now);
    const QList<CalReminder> due = Agenda::due(board.reminders, now);
    const QList<Agenda::Row> rows = Agenda::rows(board.events, now, next, limits.rows);
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    // Counts and times only: event names stay out of the log.
    const QString shown = QString::number(rows.size() + (next ? 1 : 0)) + u" rows, next "_qs
                          + (next ? Agenda::when(*next, now, m_locale) : u"none"_qs);
    // The painter test comes first so that passes without a painter neither log nor overwrite
    // m_logged. Repaints with the same text stay quiet.
    if (parts.painter() && std::exchange(m_logged, shown) != shown)
        qCDebug(lcCalendarFace).noquote() << "calendar face shows" << shown;

    const QRectF area = bounds.adjusted(0.06 * W, 0.08 * H, -0.06 * W, -0.08 * H);
    const qreal remindersWidth = due.isEmpty() ? 0 : 0.28 * W;
    // At width 1600 with reminders due, the area is 1408, the column 448 and the gap 80, which
    // leaves 880 for events. Without reminders the events get all 1408.
    const qreal leftWidth = area.width() - (due.isEmpty() ? 0 : remindersWidth + 0.05 * W);
    if (QPainter *painter = parts.painter())
        painter->save();

    // The header block.
    qreal y = area.top();
    if (!next) {
        const QRectF line(area.left(), y, leftWidth, 0.08 * H * s * 1.2);
        parts.text(line,
                   Qt::AlignLeft | Qt::AlignTop,
                   u"Nothing else today"_qs,
                   rounded(0.08 * H * s, QFont::DemiBold),
                   primary,
                   0.5);
        read(line, u"Nothing else today"_qs);
    } else {
        // At height 1000 and scale 1 this is min(189, 125) = 125. The line under it starts 15
        // lower and is 62.5 high, so it ends at 202.5, inside the 300 of the header block.
        const qreal titleH = std::min(0.63 * h, 0.1 * H * s * 1.25);
        const QRectF title(area.left(), y, leftWidth, titleH);
        parts.text(title,
                   Qt::AlignLeft | Qt::AlignTop,
                   next->title,
                   rounded(0.1 * H * s, QFont::DemiBold),
                   primary,
                   0.5);
        read(title, next->title);
        QString when = Agenda::when(*next, now, m_locale);
        // A location longer than 32 UTF-16 units is left out whole, not cut, which keeps the line
        // short enough for the time to stay readable.
        if (next->location && !next->location->isEmpty() && next->location->size() <= 32)
            when += u" · "_qs + *next->location;
        const QRectF line(area.left(), y + titleH + 0.015 * H, leftWidth, 0.05 * H * s * 1.25);
        parts.text(line,
                   Qt::AlignLeft | Qt::AlignTop,
                   when,
                   rounded(0.05 * H * s, QFont::Medium),
                   secondary,
                   0.6);
        read(line, when);
    }
    // The header takes h whatever was drawn in it, the same height counts() set aside, so the rows
    // start at a fixed place.
    y += h;

    // The rows.
    const QFont rowFont = rounded(u, QFont::Medium);
    const QFont smallFont = rounded(0.8 * u, QFont::Medium);
    for (const Agenda::Row &row : rows) {
        const QRectF slot(area.left(), y, leftWidth, p);
        switch (row.kind) {
        case Agenda::Row::Kind::Event: {
            QString label;
            // All-day is tested first, since an all-day event that has already begun would
            // otherwise read "Now".
            if (row.event.allDay)
                label = u"All day"_qs;
            else if (row.event.start <= now)
                label = u"Now"_qs;
            else
                label = Agenda::clock(inZoneOf(row.event.start, now), m_locale);
            parts.text(QRectF(slot.left(), slot.top(), 5 * u, p),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       label,
                       rowFont,
                       secondary,
                       0.7);
            // Titles start at 5.8 u, leaving 0.8 u after the time column so they line up whatever
            // the label's length. The floor of 0 stops a narrow slot from giving a negative width.
            parts.text(QRectF(slot.left() + 5.8 * u,
                              slot.top(),
                              std::max(0.0, slot.width() - 5.8 * u),
                              p),
                       Qt::AlignLeft | Qt::AlignVCenter,
                       row.event.title,
                       rowFont,
                       primary,
                       0.7);
            // The row is one element: its time, then its title.
            if (reading)
                read(slot, label + u", "_qs + row.event.title);
            break;
        }
        case Agenda::Row::Kind::Header:
            parts.text(slot,
                       Qt::AlignLeft | Qt::AlignBottom,
                       row.header,
                       rounded(0.8 * u, QFont::DemiBold),
                       secondary,
                       0.7);
            read(slot, row.header);
            break;
        case Agenda::Row::Kind::More: {
            const QString more = u'+' + QString::number(row.more) + u" more"_qs;
            parts.text(slot, Qt::AlignLeft | Qt::AlignVCenter, more, smallFont, secondary, 0.7);
            read(slot, more);
            break;
        }
        }
        y += p;
    }

    // The reminders column.
    if (!due.isEmpty()) {
        const qreal x = area.right() - remindersWidth;
        const int fit = limits.reminders;
        // When not all fit, one place goes to the "more" line: with 8 due and room for 6, 5 are
        // listed and the line says "+3 more". With room for 1 and 2 due, none is listed and it
        // says "+2 more".
        const int shown = due.size() <= fit ? int(due.size()) : fit - 1;
        qreal ry = area.top();
        const QRectF heading(x, ry, remindersWidth, 0.8 * u * 1.25);
        parts.text(heading,
                   Qt::AlignLeft | Qt::AlignVCenter,
                   u"Reminders"_qs,
                   rounded(0.8 * u, QFont::DemiBold),
                   secondary,
                   0.7);
        read(heading, u"Reminders"_qs);
        ry += 0.8 * u * 1.25 + 0.6 * u;
        for (int i = 0; i < shown; ++i) {
            const CalReminder &reminder = due.at(i);
            const QRectF title(x, ry, remindersWidth, u * 1.25);
            parts.text(title,
                       Qt::AlignLeft | Qt::AlignVCenter,
                       reminder.title,
                       rowFont,
                       primary,
                       0.7);
            read(title, reminder.title);
            ry += u * 1.25 + 0.1 * u;
            const QRectF when(x, ry, remindersWidth, 0.7 * u * 1.25);
            const QString label = dueLabel(reminder, now, m_locale);
            parts.text(when,
                       Qt::AlignLeft | Qt::AlignVCenter,
                       label,
                       rounded(0.7 * u, QFont::Medium),
                       secondary,
                       0.7);
            read(when, label);
            ry += 0.7 * u * 1.25 + 0.6 * u;
        }
        if (shown < due.size()) {
            const QRectF line(x, ry, remindersWidth, 0.8 * u * 1.25);
            const QString more = u'+' + QString::number(due.size() - shown) + u" more"_qs;
            parts.text(line, Qt::AlignLeft | Qt::AlignVCenter, more, smallFont, secondary, 0.7);
            read(line, more);
        }
    }
    if (QPainter *painter = parts.painter())
        painter->restore();
}
