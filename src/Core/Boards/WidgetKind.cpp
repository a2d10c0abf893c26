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

std::optional<Face> face(WidgetKind kind)
{
    const std::optional<Face> named = faceFromStoredName(storedName(kind));
    if (!named || isBoard(*named))
        return std::nullopt;
    return named;
}

std::optional<WidgetKind> widgetKind(Face face)
{
    return widgetKindFromStoredName(storedName(face));
}
