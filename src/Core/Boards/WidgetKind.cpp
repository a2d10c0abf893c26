/*
 * Describes the kinds of widget through tables indexed by enum value, and leads stored names and
 * category titles back to their values. A kind and a face are matched only by having the same
 * stored name, in both directions. drawsAsWidget builds on that match to choose between the
 * compact widget and the full face.
 */
#include "Core/Boards/WidgetKind.h"

#include <QHash>

#include <array>

namespace {

constexpr std::array<const char16_t *, 50> s_names = {
    u"away",       u"digitalClock", u"analogClock", u"worldClocks", u"calendar",
    u"weather",    u"nowPlaying",   u"timers",      u"photos",      u"note",
    u"buddy",      u"breaks",       u"batteries",   u"reminders",   u"countdown",
    u"wordClock",  u"dotClock",     u"bigDate",     u"dayProgress", u"yearProgress",
    u"sunTimes",   u"moon",         u"cityDials",   u"upNext",      u"monthDots",
    u"agenda",     u"weekAhead",    u"dailyBrief",  u"temperature", u"hourly",
    u"wind",       u"forecast",     u"cpu",         u"memory",      u"disk",
    u"network",    u"uptime",       u"macBattery",  u"system",      u"nextBreak",
    u"screenTime", u"breakHistory", u"jobs",        u"albumArt",    u"miniPlayer",
    u"record",     u"quote",        u"wordOfDay",   u"daysSince",   u"status",
};

// Ties the table's length to the last kind. When a kind is added after Status, this line has to
// name the new one, as the old lengths would still agree. The order of the names is not checked
// here.
static_assert(s_names.size() == size_t(WidgetKind::Status) + 1);

} // namespace

const QList<WidgetKind> &allWidgetKinds()
{
    static const QList<WidgetKind> kinds = [] {
        QList<WidgetKind> list;
        for (size_t i = 0; i < s_names.size(); ++i)
            list.append(WidgetKind(i));
        return list;
    }();
    return kinds;
}

QString storedName(WidgetKind kind)
{
    return QString::fromUtf16(s_names.at(size_t(kind)));
}

std::optional<WidgetKind> widgetKindFromStoredName(const QString &name)
{
    // Built on the first call and kept, so later calls cost one hash lookup.
    static const QHash<QString, WidgetKind> byName = [] {
        QHash<QString, WidgetKind> map;
        for (WidgetKind kind : allWidgetKinds())
            map.insert(storedName(kind), kind);
        return map;
    }();
    const auto found = byName.constFind(name);
    if (found == byName.constEnd())
        return std::nullopt;
    return *found;
}

// None when no face has the kind's stored name, and also when that face is a board, so a board is
// never given as a widget's face.
std::optional<Face> face(WidgetKind kind)
{
    const std::optional<Face> named = faceFromStoredName(storedName(kind));
    if (!named || isBoard(*named))
        return std::nullopt;
    return named;
}

// Needs no test for boards: a face whose stored name is not in s_names finds nothing.
std::optional<WidgetKind> widgetKind(Face face)
{
    return widgetKindFromStoredName(storedName(face));
}

namespace {

// One row of the catalogue, found by position alone: Weather is value 5, so its row must be at
// index 5. A new kind needs its row at the end and a larger array size.
struct Entry
{
    const char *title;
    const char *symbol;
    WidgetCategory category;
};

using C = WidgetCategory;

// In case order.
constexpr std::array<Entry, 50> s_catalogue = {{
    {"Away", "figure.walk", C::Work},
    {"Clock", "clock", C::Time},
    {"Analog Clock", "deskclock", C::Time},
    {"World Clocks", "globe", C::Time},
    {"Calendar", "calendar", C::Day},
    {"Weather", "cloud.sun", C::Weather},
    {"Now Playing", "music.note", C::Music},
    {"Timers", "timer", C::Time},
    {"Photos", "photo.on.rectangle", C::Music},
    {"Note", "note.text", C::Desk},
    {"Desk Buddy", "bird.fill", C::Desk},
    {"Break Streak", "flame.fill", C::Work},
    {"Batteries", "battery.75percent", C::System},
    {"Reminders", "checklist", C::Day},
    {"Countdown", "hourglass", C::Time},
    {"Word Clock", "textformat.abc", C::Time},
    {"Dot Clock", "circle.grid.3x3.fill", C::Time},
    {"Date", "calendar.circle", C::Day},
    {"Day Progress", "sun.horizon", C::Time},
    {"Year Progress", "chart.bar.fill", C::Time},
    {"Sunrise & Sunset", "sunrise.fill", C::Time},
    {"Moon", "moonphase.waxing.gibbous", C::Time},
    {"City Dials", "globe.americas.fill", C::Time},
    {"Up Next", "calendar.badge.clock", C::Day},
    {"Month", "calendar", C::Day},
    {"Agenda", "list.bullet.rectangle", C::Day},
    {"Week Ahead", "calendar.day.timeline.left", C::Day},
    {"Daily Brief", "newspaper", C::Day},
    {"Temperature", "thermometer.medium", C::Weather},
    {"Hourly", "chart.xyaxis.line", C::Weather},
    {"Wind", "wind", C::Weather},
    {"Next Days", "cloud.sun.rain", C::Weather},
    {"CPU", "cpu", C::System},
    {"Memory", "memorychip", C::System},
    {"Disk", "internaldrive", C::System},
    {"Network", "network", C::System},
    {"Uptime", "power", C::System},
    {"Battery", "battery.100percent.bolt", C::System},
    {"System", "gauge.with.dots.needle.67percent", C::System},
    {"Next Break", "eye", C::Work},
    {"Screen Time", "hourglass.bottomhalf.filled", C::Work},
    {"Break History", "square.grid.3x3.fill", C::Work},
    {"Jobs", "square.stack.3d.up", C::Work},
    {"Album Art", "photo.artframe", C::Music},
    {"Mini Player", "play.circle", C::Music},
    {"Record", "opticaldisc", C::Music},
    {"Quote", "quote.opening", C::Desk},
    {"Word of the Day", "character.book.closed", C::Desk},
    {"Days Since", "calendar.badge.checkmark", C::Desk},
    {"Status", "dot.radiowaves.left.and.right", C::Desk},
}};

// In WidgetCategory order. The titles are also the stored form, so after changing one, text saved
// under the old title no longer matches.
constexpr std::array<const char *, 7> s_categoryTitles = {
    "Time",
    "Day",
    "Weather",
    "Music & Photos",
    "Away & Breaks",
    "System",
    "Desk",
};

} // namespace

const QList<WidgetCategory> &allWidgetCategories()
{
    static const QList<WidgetCategory> categories = [] {
        QList<WidgetCategory> list;
        for (size_t i = 0; i < s_categoryTitles.size(); ++i)
            list.append(WidgetCategory(i));
        return list;
    }();
    return categories;
}

QString title(WidgetCategory category)
{
    return QString::fromUtf8(s_categoryTitles.at(size_t(category)));
}

// Compares the whole title exactly: "Music & Photos" gives Music, while "Music" gives none.
std::optional<WidgetCategory> widgetCategoryFromTitle(const QString &text)
{
    for (WidgetCategory category : allWidgetCategories())
        if (title(category) == text)
            return category;
    return std::nullopt;
}

QString title(WidgetKind kind)
{
    return QString::fromUtf8(s_catalogue.at(size_t(kind)).title);
}

QString symbol(WidgetKind kind)
{
    return QString::fromUtf8(s_catalogue.at(size_t(kind)).symbol);
}

WidgetCategory category(WidgetKind kind)
{
    return s_catalogue.at(size_t(kind)).category;
}

// Follows the catalogue's category and not the name: SunTimes and Moon come with Time, not with
// Weather.
QList<WidgetKind> widgetKinds(WidgetCategory wanted)
{
    QList<WidgetKind> kinds;
    for (WidgetKind kind : allWidgetKinds())
        if (category(kind) == wanted)
            kinds.append(kind);
    return kinds;
}

// The tests run in order of precedence: a kind without a face is compact, then a large frame or
// Buddy means the face, and only after that does the look decide.
bool drawsAsWidget(WidgetKind kind, const GridRect &rect, std::optional<FaceStyle> look)
{
    const std::optional<Face> itsFace = face(kind);
    if (!itsFace)
        return true;
    // Both sides are capped before multiplying: stored rects are not trusted.
    const qint64 w = qMin<qint64>(rect.width, 1000);
    const qint64 h = qMin<qint64>(rect.height, 1000);
    // 48 cells is the area of a Half widget, 6 by 8, so Half and Full show the face while
    // LargeWide, with 24, can stay compact. Sides below 1 are never multiplied, and the cap keeps
    // the product at 1,000,000 or less.
    if (w >= 1 && h >= 1 && w * h >= 48)
        return false;
    if (kind == WidgetKind::Buddy)
        return false;
    if (!look)
        return true;
    const QList<FaceStyle> &offered = styles(*itsFace);
    // Besides the first style, a lyrics look is also compact here while the rect is under 4 rows
    // high: 4 by 2 is compact, 4 by 4 shows the face.
    if (kind == WidgetKind::NowPlaying) {
        if (!offered.isEmpty() && *look == offered.first())
            return true;
        return showsLyrics(*look) && rect.height < 4;
    }
    // Only the first offered style is drawn compact; another style, or an empty list, gives the
    // face.
    return !offered.isEmpty() && *look == offered.first();
}
