/*
 * Wraps one of two time widgets, chosen once in the constructor, and hands it the place read from
 * the settings. The inner widget does the timing and painting; this one passes the calls on.
 */
#include "Faces/Widgets/Time/PlacedWidget.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <algorithm>
#include <cmath>

PlacedWidget::PlacedWidget(WidgetKind kind)
    : m_kind(kind)
{
    if (kind == WidgetKind::SunTimes)
        m_inner = std::make_unique<SunTimesWidget>();
    else
        m_inner = std::make_unique<DayProgressWidget>();
}

std::optional<SunTimesWidget::Place> PlacedWidget::place(const Defaults &defaults)
{
    const QString name = defaults.string(SettingKey::weatherPlace);
    if (name.isEmpty())
        return std::nullopt;
    // A stored value out of range would send the sun equation astray.
    auto bounded = [](double value, double limit) {
        // std::clamp would let NaN through, so values that are not finite become 0 first. A
        // latitude of 95 becomes 90.
        return std::isfinite(value) ? std::clamp(value, -limit, limit) : 0.0;
    };
    return SunTimesWidget::Place{name,
                                 bounded(defaults.doubleValue(SettingKey::weatherLatitude), 90),
                                 bounded(defaults.doubleValue(SettingKey::weatherLongitude), 180)};
}

bool PlacedWidget::readSettings(const Defaults &defaults)
{
    const std::optional<SunTimesWidget::Place> read = place(defaults);
    if (auto *sun = dynamic_cast<SunTimesWidget *>(m_inner.get()))
        return sun->setPlace(read);
    // The static cast holds because the constructor makes just these two types. This widget takes
    // the coordinates without the name.
    auto *day = static_cast<DayProgressWidget *>(m_inner.get());
    return day->setPlace(
        read ? std::optional<Sun::Place>(Sun::Place{read->latitude, read->longitude})
             : std::nullopt);
}
