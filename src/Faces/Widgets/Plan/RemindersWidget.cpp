/*
 * Draws the card of due reminders, or a message while access is not granted. paint() chooses by
 * access(), takes its rows from due() and keeps the button's rectangle in m_action, which tap()
 * and accessibleParts() read afterwards, so both answer for the last painted state. nextRedraw()
 * also starts and stops the following of the model through follow(), and the destructor gives back
 * what is still held. A fixed list stands in for the model in access, rows and following alike.
 */
#include "Faces/Widgets/Plan/RemindersWidget.h"

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/CalendarModel.h"
#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Calendar/CalendarFace.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"

#include <QLoggingCategory>
#include <QPainter>

#include <algorithm>

// With QtInfoMsg as the threshold, the qCDebug line in paint() stays silent until a logging rule
// turns debug on.
Q_LOGGING_CATEGORY(lcReminderCard, "velmarch.calendar.cards", QtInfoMsg)

namespace {

// Shared by the drawn button and its accessible part, so both carry the same words.
QString allowLabel()
{
    return QStringLiteral("Allow Reminders");
}

} // namespace

RemindersWidget::RemindersWidget(CalendarModel *model, const Defaults &defaults, QLocale locale)
    : m_model(model)
    , m_defaults(defaults)
    , m_locale(std::move(locale))
{}

RemindersWidget::~RemindersWidget()
{
    // A follow still held is returned here, with the same false argument that follow() passes, so
    // that the calls on the model stay paired.
    if (m_model && m_following)
        m_model->unfollow(false);
}

CalendarAccess RemindersWidget::access() const
{
    if (reminders)
        return CalendarAccess::Allowed;
    // Having no model reads as Denied, so paint() shows a message without a button.
    return m_model ? m_model->reminderAccess() : CalendarAccess::Denied;
}

QList<CalReminder> RemindersWidget::due(const QDateTime &now) const
{
    // A fixed list wins even when it is empty, because the test is whether it is set.
    QList<CalReminder> list = reminders ? *reminders
                                        : (m_model ? m_model->reminders() : QList<CalReminder>());
    // Masking works on the local copy and covers a fixed list too. Only the reminders are read
    // back from the result.
    if (m_defaults.boolValue(SettingKey::calendarHidesNames))
        list = CalendarFace::masked({CalendarAccess::Allowed, {}, list}).reminders;
    return Agenda::due(list, now);
}

// With u = 100, a width of 330 allows three columns, 250 two and 150 one.
int RemindersWidget::maxColumns(qreal w, qreal u)
{
    if (w > 3.2 * u)
        return 3;
    return w > 1.9 * u ? 2 : 1;
}

QString RemindersWidget::countText(int due, int shown, const QLocale &locale)
{
    if (due <= 0)
        return {};
    // With 9 due and 6 shown this gives "+3"; with 4 due and all shown the header reads "4".
    if (due > shown)
        return u"+"_qs + locale.toString(due - shown);
    return locale.toString(due);
}

RGB RemindersWidget::overdueColour(const Theme &theme)
{
    // Night is tested first, so the red stays out of night themes and lateness shows there by the
    // primary colour.
    if (theme.isNight)
        return theme.primary;
    if (theme.isLight())
        return Theme::signalRed.readable(theme.background, 3.0);
    return Theme::signalRed;
}

void RemindersWidget::follow(bool showing) const
{
    const bool want = showing && !reminders && m_model;
    // Acting on a change alone keeps follow and unfollow paired, however often this runs.
    // m_following can be true only if there was a model, so the unfollow below needs no null
    // check.
    if (want == m_following)
        return;
    m_following = want;
    if (want)
        m_model->follow(false);
    else
        m_model->unfollow(false);
}

Redraw RemindersWidget::nextRedraw(const Environment &env) const
{
    // Leaving the current face takes effect at this call, not before. The minute's redraw keeps
    // the due list and its labels in step with the clock.
    follow(env.isCurrentFace);
    return Redraw::NextMinute;
}

std::vector<AccessiblePart> RemindersWidget::accessibleParts(const QRectF &,
                                                             const Environment &) const
{
    // m_action stays empty until paint() has drawn the button. Access is asked again because it
    // may have changed since that paint.
    if (!m_model || m_action.isEmpty() || access() != CalendarAccess::NotAsked)
        return {};
    return {{m_action, allowLabel(), {}, AccessibleRole::Button, {}}};
}

bool RemindersWidget::tap(const QPointF &point, const QRectF &, const Environment &)
{
    // True is returned only when the point hit the button and the request was made.
    if (!m_model || m_action.isEmpty() || !m_action.contains(point)
        || access() != CalendarAccess::NotAsked)
        return false;
    m_model->requestAccess();
    return true;
}

void RemindersWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Cleared before access is looked at, so a card that no longer shows the button leaves no live
    // rectangle behind.
    m_action = QRectF();
    switch (access()) {
    case CalendarAccess::NotAsked:
        m_action = WidgetMessage{u"checklist"_qs,
                                 u"Reminders"_qs,
                                 u"Show what is due on this card."_qs,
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
    const QDateTime now = env.moment();
    const QList<CalReminder> list = due(now);
    const int n = int(list.size());
    // A count only: reminder names stay out of the log.
    if (std::exchange(m_loggedDue, n) != n)
        qCDebug(lcReminderCard) << "reminders card shows" << n << "due";
    const WidgetFrame frame(bounds, env, true);
    const WidgetLayout &l = frame.layout();
    const QRectF a = frame.content();
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    // The 0.21 is the row height in units and has to match rowH below, or the fitted rows and the
    // drawn rows would differ.
    const WidgetLayout::ListFit fit = l.list(n, 0.21, maxColumns(l.size.width(), u), true);
    // With 8 due and two columns of 3, 6 are shown and the header reads "+2".
    const int shown = std::min(n, fit.perColumn * fit.columns);
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    const QRectF head = WidgetHeader::draw(painter,
                                           a,
                                           l,
                                           u"checklist"_qs,
                                           u"Reminders"_qs,
                                           theme,
                                           std::nullopt,
                                           countText(n, shown, m_locale),
                                           theme.accent.toColor());
    // Rows and their text scale with the fit, while the space under the header keeps to the plain
    // unit.
    const qreal r = fit.scale * u;
    // The two lines are stacked up from the bottom edge, and the painter is restored here because
    // this path returns early.
    if (n == 0) {
        const QFont big = WidgetText::rounded(0.12 * r, QFont::DemiBold);
        const QFont small = WidgetText::rounded(0.066 * r, QFont::Medium);
        const qreal smallH = WidgetText::lineHeight(small);
        const qreal bigH = WidgetText::lineHeight(big);
        WidgetText::line(painter,
                         QRectF(a.left(), a.bottom() - smallH, a.width(), smallH),
                         u"Today is clear."_qs,
                         small,
                         theme.secondary.toColor());
        WidgetText::line(painter,
                         QRectF(a.left(), a.bottom() - smallH - bigH, a.width(), bigH),
                         u"Nothing due"_qs,
                         big,
                         theme.primary.toColor());
        painter.restore();
        return;
    }
    const qreal top = head.bottom() + 0.05 * u;
    const qreal gap = 0.105 * r;
    // A width of 300 with three columns and gaps of 12 gives (300 - 24) / 3 = 92 each.
    const qreal colW = std::max<qreal>(0, (a.width() - (fit.columns - 1) * gap) / fit.columns);
    const qreal rowH = 0.21 * r;
    const QColor overdue = overdueColour(theme).toColor();
    QColor ring = theme.secondary.toColor();
    ring.setAlphaF(0.7f);
    const QFont titleFont = WidgetText::rounded(0.092 * r, QFont::DemiBold);
    const QFont markFont = WidgetText::rounded(0.066 * r, QFont::Medium);
    const QFont overdueFont = WidgetText::rounded(0.066 * r, QFont::DemiBold);
    const qreal titleH = WidgetText::lineHeight(titleFont);
    const qreal markH = WidgetText::lineHeight(markFont);
    for (int i = 0; i < shown; ++i) {
        // Rows fill one column before the next: with 3 per column, i = 4 lands in column 1, row 1.
        // The max keeps the divisor above zero.
        const int column = i / std::max(1, fit.perColumn);
        const int row = i % std::max(1, fit.perColumn);
        const QRectF cell(a.left() + column * (colW + gap), top + row * rowH, colW, rowH);
        const CalReminder &reminder = list.at(i);
        const QString mark = CalendarFace::dueLabel(reminder, now, m_locale);
        // This word has to be the very one dueLabel() returns, since the overdue colour and the
        // bolder mark both hang on the match.
        const bool late = mark == u"Overdue"_qs;
        // One element a row, its title whole even where the row cuts it short.
        DrawnTexts::label(painter, cell, [&]() -> QString { return reminder.title + u", " + mark; });
        const qreal side = 0.105 * r;
        const qreal lineW = 0.011 * r;
        painter.save();
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(late ? overdue : ring, lineW));
        // The inset of half the pen width keeps the stroke's outer edge inside the side.
        painter.drawEllipse(QRectF(cell.left(), cell.center().y() - side / 2, side, side)
                                .adjusted(lineW / 2, lineW / 2, -lineW / 2, -lineW / 2));
        painter.restore();
        const qreal x = cell.left() + side + 0.0468 * r;
        const qreal w = std::max<qreal>(0, cell.right() - x);
        // Title, gap and mark are centred in the cell as one block.
        const qreal textTop = cell.center().y() - (titleH + 0.0099 * r + markH) / 2;
        WidgetText::line(painter,
                         QRectF(x, textTop, w, titleH),
                         reminder.title,
                         titleFont,
                         theme.primary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.8);
        WidgetText::line(painter,
                         QRectF(x, textTop + titleH + 0.0099 * r, w, markH),
                         mark,
                         late ? overdueFont : markFont,
                         late ? overdue : theme.secondary.toColor());
    }
    painter.restore();
}
