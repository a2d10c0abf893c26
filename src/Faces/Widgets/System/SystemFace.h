#pragma once

#include "Core/Boards/WidgetKind.h"
#include "Core/Look/Theme.h"
#include "Core/System/SystemStatsModel.h"
#include "Faces/Boards/Kit/MetricCard.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QImage>
#include <QRect>
#include <QRegion>

#include <memory>
#include <optional>

// A system widget: keeps the shared sampler reading while it is on the
// current face and draws the latest figures. Without a sampler it draws the
// empty figures.
class SystemFace final : public PainterItem
{
public:
    SystemFace(WidgetKind kind, SystemStatsModel *model);
    ~SystemFace() override;

    // cpu, memory, disk, network, uptime, the machine's battery and the summary.
    static bool isSystemKind(WidgetKind kind);

    WidgetKind kind() const { return m_kind; }
    bool isFollowing() const { return m_follow != nullptr; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // The battery reads its charge; the other kinds leave their title.
    QString accessibleName(const Environment &env) const override;

private:
    void follow(const Environment &env) const;

    // What the cached drawing was made for: the figures change every 2 s at
    // most, while hosts may repaint every frame.
    struct CacheKey
    {
        SystemSnapshot snapshot;
        QSizeF size;
        qreal pixelRatio = 1;
        Theme theme;
        qreal unit = 0;
        qreal typeScale = 1;
        qint64 minute = 0; // the uptime's start is written to the minute

        friend bool operator==(const CacheKey &, const CacheKey &) = default;
    };

    WidgetKind m_kind;
    SystemStatsModel *m_model;
    mutable std::unique_ptr<SystemStatsModel::Follow> m_follow;
    mutable std::optional<CacheKey> m_cacheKey;
    mutable QImage m_cache;
    // The parts of the cache that hold any ink, in its pixels: only these
    // are blended onto the frame.
    mutable QRegion m_inkTiles;
};

// What a system widget draws for a snapshot; no state of its own.
namespace SystemWidget {

// The metric card of the single-figure kinds (cpu, memory, disk, uptime);
// `moment` dates the start of the uptime, none leaves it out.
MetricCard card(WidgetKind kind,
                const SystemSnapshot &snapshot,
                int processors,
                const QDateTime &moment,
                const Theme &theme);
// "since Tue 09:41": the moment less the uptime, weekday and time in the locale.
QString startText(const QDateTime &moment, double uptime);

void paint(QPainter &painter,
           const QRectF &bounds,
           const Environment &env,
           WidgetKind kind,
           const SystemSnapshot &snapshot,
           int processors);

} // namespace SystemWidget
