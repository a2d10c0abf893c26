/*
 * Works out the board editor's answers as free functions that leave the caller's board untouched.
 * Moves are tried on a copy: drag finds a landing place, and drop turns that into the origin to
 * commit. The gallery functions filter kinds by title, test for room and build the footer's
 * sentences. The inspector functions pair looks with shownLook, which must agree on which look the
 * first row stands for.
 */
#include "UI/Settings/Widgets/BoardEditing.h"

#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Boards/WidgetBoardView.h"

#include <algorithm>

namespace BoardEditing {

namespace {

// The pointer leads into the board's own list, so it holds only while that board lives and its
// widgets stay unchanged. Null means no widget has the id.
const WidgetInstance *find(const WidgetBoard &board, const QUuid &id)
{
    for (const WidgetInstance &widget : board.widgets) {
        if (widget.id == id)
            return &widget;
    }
    return nullptr;
}

// Narrows a window from both ends, so blanks inside the text stay. Two blanks, "clock" and one
// blank go from 0..8 to 2..7, and mid(2, 5) gives "clock". Blanks alone give an empty string.
QString trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

std::optional<Drag> drag(const WidgetBoard &board,
                         const QUuid &id,
                         const QPointF &translation,
                         const QSizeF &box)
{
    const WidgetInstance *widget = find(board, id);
    if (!widget)
        return std::nullopt;
    const GridRect target = WidgetGrid::target(widget->rect,
                                               translation,
                                               box,
                                               WidgetBoardView::isSquare(board));
    // move changes the board it is called on, so the trial needs a copy. When it refuses, the
    // target is still returned with fits false, and drop turns it down.
    WidgetBoard copy = board;
    if (!copy.move(id, target.column, target.row))
        return Drag{id, target, false};
    // A swap lands on the other widget's place, not under the pointer.
    return Drag{id, find(copy, id)->rect, true};
}

std::optional<std::pair<qint64, qint64>> drop(const WidgetBoard &board, const Drag &drag)
{
    // Looked up again in the board as passed now, so a drag whose widget has since gone yields
    // nothing.
    const WidgetInstance *widget = find(board, drag.id);
    if (!widget || !drag.fits || drag.rect == widget->rect)
        return std::nullopt;
    return std::make_pair(drag.rect.column, drag.rect.row);
}

Theme theme(const Defaults &defaults)
{
    return Theme::effective(defaults.string(QString::fromLatin1(SettingKey::theme)),
                            defaults.string(QString::fromLatin1(SettingKey::customAccent)),
                            false);
}

std::optional<WidgetInstance> shown(const WidgetBoard &board, const std::optional<QUuid> &picked)
{
    if (picked) {
        // An id that matches nothing falls through to the first widget, as if none were picked.
        if (const WidgetInstance *widget = find(board, *picked))
            return *widget;
    }
    if (board.widgets.isEmpty())
        return std::nullopt;
    return board.widgets.first();
}

QString countLabel(qsizetype count)
{
    return QString::number(count) + (count == 1 ? u" widget"_qs : u" widgets"_qs);
}

QList<WidgetKind> galleryKinds(std::optional<WidgetCategory> category, const QString &query)
{
    const QString wanted = trimmed(query);
    QList<WidgetKind> result;
    for (WidgetCategory group : allWidgetCategories()) {
        for (WidgetKind kind : widgetKinds(group)) {
            // With a query the category is ignored, and a match on the group's title keeps every
            // kind in that group. A query of blanks trims to nothing and leaves the category in
            // charge.
            const bool kept = wanted.isEmpty()
                                  ? (!category || *category == group)
                                  : (title(kind).contains(wanted, Qt::CaseInsensitive)
                                     || title(group).contains(wanted, Qt::CaseInsensitive));
            if (kept)
                result.append(kind);
        }
    }
    return result;
}

QString galleryFooter(const std::optional<QString> &added, bool full, const QString &boardTitle)
{
    // Tested before the two single cases, or the plain added branch would hide that the board has
    // filled up.
    if (added && full)
        return *added + u' ' + boardTitle + u" is now full."_qs;
    if (added)
        return *added;
    if (full)
        return boardTitle + u" is full. Remove a widget or make one smaller to add another."_qs;
    return u"Click a size to put it on "_qs + boardTitle + u'.';
}

QString addedSentence(WidgetKind kind, WidgetSize size, const QString &boardTitle)
{
    return title(kind) + u", "_qs + title(size) + u", is on "_qs + boardTitle + u'.';
}

bool hasRoom(const WidgetBoard &board, WidgetSize size)
{
    QList<GridRect> taken;
    for (const WidgetInstance &widget : board.widgets)
        taken.append(widget.rect);
    const auto [width, height] = span(size);
    return WidgetGrid::firstFree(width, height, taken).has_value();
}

QSizeF previewSize(WidgetSize size)
{
    constexpr qreal unit = 84;
    constexpr qreal gap = 10;
    const auto [width, height] = span(size);
    const auto side = [](qint64 cells) {
        // Two cells make one unit, and gaps stand only between units. A side of 4 cells is 2
        // units: 2 * 84 + 1 * 10 = 178. The floor of 1 keeps a one-cell side, which halves to 0,
        // at 84 instead of -10.
        const qreal units = qreal(std::max<qint64>(cells / 2, 1));
        return units * unit + (units - 1) * gap;
    };
    return {side(width), side(height)};
}

QString categorySymbol(WidgetCategory category)
{
    switch (category) {
    case WidgetCategory::Time:
        return u"clock"_qs;
    case WidgetCategory::Day:
        return u"calendar"_qs;
    case WidgetCategory::Weather:
        return u"cloud.sun"_qs;
    case WidgetCategory::Music:
        return u"music.note"_qs;
    case WidgetCategory::Work:
        return u"cup.and.saucer"_qs;
    case WidgetCategory::System:
        return u"cpu"_qs;
    case WidgetCategory::Desk:
        return u"lamp.desk"_qs;
    }
    return {};
}

std::optional<WidgetSize> sizeOf(const GridRect &rect)
{
    for (WidgetSize size : allWidgetSizes()) {
        if (span(size) == std::make_pair(rect.width, rect.height))
            return size;
    }
    return std::nullopt;
}

QList<WidgetSize> offeredSizes(const WidgetBoard &board, const WidgetInstance &widget)
{
    const QList<WidgetSize> resizable = board.sizes(widget.id);
    const std::optional<WidgetSize> own = sizeOf(widget.rect);
    QList<WidgetSize> result;
    // Walking the full list keeps its order and adds a size once even when both conditions hold.
    // An empty own equals no size, so a rectangle of another shape adds nothing.
    for (WidgetSize size : allWidgetSizes()) {
        if (resizable.contains(size) || own == size)
            result.append(size);
    }
    return result;
}

namespace {

// For these kinds no look and the first look share one row. looks and shownLook both ask here, so
// the two stay in step when a kind is added.
bool followsFirstLook(WidgetKind kind)
{
    return kind == WidgetKind::WorldClocks || kind == WidgetKind::Calendar;
}

} // namespace

std::optional<Looks> looks(WidgetKind kind)
{
    const std::optional<Face> own = face(kind);
    if (!own)
        return std::nullopt;
    const QList<FaceStyle> &all = styles(*own);
    if (all.size() < 2)
        return std::nullopt;
    // With looks A, B and C, such a kind gets A as the first row and B, C after it. Other kinds
    // get an "As the ... face" row, then A, B, C.
    if (followsFirstLook(kind))
        return Looks{title(all.first()), all.mid(1)};
    return Looks{u"As the "_qs + title(kind) + u" face"_qs, all};
}

std::optional<FaceStyle> shownLook(const WidgetInstance &widget)
{
    // looks leaves the first look out of rest for these kinds, so a stored first look would match
    // no row there. Returning none picks the first row instead; other looks pass through.
    if (followsFirstLook(widget.kind) && widget.look) {
        if (const std::optional<Face> own = face(widget.kind);
            own && !styles(*own).isEmpty() && styles(*own).first() == *widget.look)
            return std::nullopt;
    }
    return widget.look;
}

// Built on first use and kept until the program ends, so the reference stays valid. Rows count
// downward, so up is -1.
const QList<Step> &steps()
{
    static const QList<Step> list{{"arrow.left", "left", -1, 0},
                                  {"arrow.up", "up", 0, -1},
                                  {"arrow.down", "down", 0, 1},
                                  {"arrow.right", "right", 1, 0}};
    return list;
}

bool canStep(const WidgetBoard &board, const WidgetInstance &widget, const Step &step)
{
    // Rects are range-checked on reading, so these sums stay small.
    WidgetBoard copy = board;
    return copy.move(widget.id, widget.rect.column + step.columns, widget.rect.row + step.rows);
}

std::optional<QString> sourceNote(WidgetKind kind)
{
    using K = WidgetKind;
    switch (kind) {
    case K::Away:
    case K::Jobs:
        return u"What it watches is chosen under Integrations."_qs;
    case K::WorldClocks:
    case K::CityDials:
        return u"Its cities are set under Faces \u203A World Clocks."_qs;
    case K::Calendar:
    case K::Reminders:
    case K::UpNext:
    case K::MonthDots:
    case K::Agenda:
    case K::WeekAhead:
        return u"Calendar and Reminders access, and hiding names, are under Faces \u203A Calendar."_qs;
    case K::Weather:
    case K::SunTimes:
    case K::DailyBrief:
    case K::Temperature:
    case K::Hourly:
    case K::Wind:
    case K::Forecast:
        return u"Its place is set under Faces \u203A Weather."_qs;
    case K::Timers:
        return u"Pomodoro lengths are under Faces \u203A Timers."_qs;
    case K::Photos:
        return u"Its folder or album is chosen under Faces \u203A Photos."_qs;
    case K::Note:
        return u"Its message is written under Faces \u203A Note."_qs;
    case K::Breaks:
    case K::NextBreak:
    case K::ScreenTime:
    case K::BreakHistory:
        return u"Breaks are set up under Breaks."_qs;
    case K::Countdown:
    case K::DaysSince:
    case K::Status:
        return u"Its text is set at the bottom of this page."_qs;
    default:
        return std::nullopt;
    }
}

QString glassTitle(WidgetGlass glass)
{
    // Only the first letter changes, so "abc" becomes "Abc"; an empty name stays empty.
    const QString name = storedName(glass);
    return name.left(1).toUpper() + name.mid(1);
}

} // namespace BoardEditing
