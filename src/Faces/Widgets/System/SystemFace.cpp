/*
 * Paints the card of one system widget kind and keeps the result as an image until something it
 * depends on changes. SystemFace::paint follows the model, builds a key from the snapshot and the
 * surroundings, redraws the image through SystemWidget::paint when the key differs, then copies
 * its inked tiles to the screen. The SystemWidget functions keep no state: they send a kind to a
 * metric card or to the network, battery or summary painter. Following and caching both happen
 * inside const methods.
 */
#include "Faces/Widgets/System/SystemFace.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Regions.h"
#include "Faces/Widgets/System/MacBatteryWidget.h"
#include "Faces/Widgets/System/NetworkWidget.h"
#include "Faces/Widgets/System/SystemColours.h"
#include "Faces/Widgets/System/SystemSummaryWidget.h"

#include <QLocale>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>

// The model may be null: painting then uses an empty snapshot and one processor, and follow does
// nothing.
SystemFace::SystemFace(WidgetKind kind, SystemStatsModel *model)
    : m_kind(kind)
    , m_model(model)
{}

SystemFace::~SystemFace() = default;

bool SystemFace::isSystemKind(WidgetKind kind)
{
    // Keep this list in step with the switch in SystemWidget::paint, whose default draws the
    // summary for kinds it does not name.
    switch (kind) {
    case WidgetKind::Cpu:
    case WidgetKind::Memory:
    case WidgetKind::Disk:
    case WidgetKind::Network:
    case WidgetKind::Uptime:
    case WidgetKind::MacBattery:
    case WidgetKind::System:
        return true;
    default:
        return false;
    }
}

void SystemFace::follow(const Environment &env) const
{
    // Both paint and nextRedraw come through here; the test of m_follow below keeps repeated calls
    // from following twice.
    if (!m_model)
        return;
    // Off the current face the widget keeps its last figures and the
    // sampler rests unless another widget follows it.
    if (env.isCurrentFace && !m_follow)
        m_follow = m_model->follow();
    else if (!env.isCurrentFace)
        m_follow.reset();
}

QString SystemFace::accessibleName(const Environment &) const
{
    // Other kinds, a missing model and an absent reading all give an empty name.
    if (m_kind != WidgetKind::MacBattery || !m_model)
        return {};
    const std::optional<BatterySource::Reading> &reading = m_model->snapshot().battery;
    return reading ? MacBatteryWidget::accessibleLabel(*reading) : QString();
}

void SystemFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    follow(env);
    // Static, so it outlives the call and can stand in when there is no model.
    static const SystemSnapshot empty;
    const SystemSnapshot &snapshot = m_model ? m_model->snapshot() : empty;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QDateTime moment = env.moment();
    // Whatever changes the picture belongs in this key, or an old image stays on screen. Time
    // counts in whole minutes, so second 119 gives 1 and second 120 gives 2, and the clock alone
    // forces at most one redraw a minute.
    CacheKey key{snapshot,
                 bounds.size(),
                 ratio,
                 env.theme,
                 env.widgetUnit,
                 env.faceTypeScale,
                 moment.isValid() ? moment.toSecsSinceEpoch() / 60 : 0};
    const QSize pixels = (bounds.size() * ratio).toSize();
    if (pixels.isEmpty())
        return;
    // A scaled painter (a preview) would resample the layer: it draws afresh.
    if (painter.transform().type() > QTransform::TxTranslate) {
        SystemWidget::paint(painter,
                            bounds,
                            env,
                            m_kind,
                            snapshot,
                            m_model ? m_model->processorCount() : 1);
        return;
    }
    if (m_cacheKey != key) {
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Lets the layer be painted in logical units: at ratio 2 a card of 200 by 100 has 400 by
        // 200 pixels.
        m_cache.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so it must be cleared before painting.
        m_cache.fill(Qt::transparent);
        QPainter layer(&m_cache);
        layer.setRenderHints(painter.renderHints());
        // Drawn at the origin, not at bounds, so a widget that only moves can reuse the image.
        SystemWidget::paint(layer,
                            QRectF(QPointF(), bounds.size()),
                            env,
                            m_kind,
                            snapshot,
                            m_model ? m_model->processorCount() : 1);
        // Painting must be finished before the pixels are searched for ink.
        layer.end();
        // Only what holds ink is drawn: most of a widget's square is clear.
        m_inkTiles = Regions::inkTiles(m_cache, m_cache.rect(), 32);
        // Stored last, once the image and its tiles both match it.
        m_cacheKey = std::move(key);
    }
    // Tiles are in image pixels, while the target is in logical units: at ratio 2 a tile at 64, 32
    // lands 32, 16 from the widget's corner.
    for (const QRect &tile : m_inkTiles)
        painter.drawImage(QRectF(bounds.topLeft() + QPointF(tile.topLeft()) / ratio,
                                 QSizeF(tile.size()) / ratio),
                          m_cache,
                          tile);
}

Redraw SystemFace::nextRedraw(const Environment &env) const
{
    // A widget that has left the current face can stop following here even if it is not painted
    // again.
    follow(env);
    // New figures arrive through the sampler's change signal.
    return Redraw::Never;
}

namespace SystemWidget {

QString startText(const QDateTime &moment, double uptime)
{
    // A value that is not finite cannot be turned into whole milliseconds; the empty text makes
    // card leave the detail unset.
    if (!moment.isValid() || !std::isfinite(uptime))
        return QString();
    // The clamp keeps the product at 1e14 milliseconds or less, well inside qint64, and a negative
    // uptime counts as 0. An uptime of 7200 seconds gives a start two hours before the moment.
    const QDateTime start = moment.addMSecs(-qint64(std::clamp(uptime, 0.0, 1e11) * 1000));
    // The short weekday and the time of day as the locale writes them.
    const QLocale locale;
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QLatin1String(":ss"));
    return QStringLiteral("since ") + locale.dayName(start.date().dayOfWeek(), QLocale::ShortFormat)
           + u' ' + locale.toString(start.time(), format);
}

MetricCard card(WidgetKind kind,
                const SystemSnapshot &s,
                int processors,
                const QDateTime &moment,
                const Theme &theme)
{
    MetricCard card;
    card.symbol = symbol(kind);
    switch (kind) {
    case WidgetKind::Cpu:
        card.title = QStringLiteral("CPU");
        // Without a CPU figure the card shows a dash and has no fraction, and the tint is worked
        // out for a load of 0, which is the accent.
        card.value = s.cpu ? MetricCard::percentText(*s.cpu) : QStringLiteral("–");
        card.detail = QStringLiteral("%1 cores").arg(processors);
        card.fraction = s.cpu;
        card.history = s.cpuHistory;
        card.range = Sparkline::Range{0, 1};
        card.tint = SystemColours::load(s.cpu.value_or(0), theme);
        break;
    case WidgetKind::Memory:
        card.title = QStringLiteral("Memory");
        card.value = MetricCard::percentText(s.memoryShare());
        card.detail = SystemSnapshot::bytes(s.memoryUsed) + QStringLiteral(" of ")
                      + SystemSnapshot::bytes(s.memoryTotal);
        card.fraction = s.memoryShare();
        card.history = s.memoryHistory;
        card.range = Sparkline::Range{0, 1};
        card.tint = SystemColours::load(s.memoryShare(), theme);
        break;
    case WidgetKind::Disk:
        card.title = QStringLiteral("Disk");
        // The figure is the free space, while the fraction and the tint follow diskShare().
        card.value = SystemSnapshot::bytes(s.diskFree);
        card.detail = QStringLiteral("free of ") + SystemSnapshot::bytes(s.diskTotal);
        card.fraction = s.diskShare();
        card.tint = SystemColours::load(s.diskShare(), theme);
        break;
    // Uptime lands here and sets no fraction, history or tint.
    default:
        card.title = QStringLiteral("Uptime");
        card.value = SystemSnapshot::duration(s.uptime);
        if (const QString since = startText(moment, s.uptime); !since.isEmpty())
            card.detail = since;
        break;
    }
    return card;
}

void paint(QPainter &painter,
           const QRectF &bounds,
           const Environment &env,
           WidgetKind kind,
           const SystemSnapshot &snapshot,
           int processors)
{
    // The first four kinds share the metric card; the others have painters of their own.
    switch (kind) {
    case WidgetKind::Cpu:
    case WidgetKind::Memory:
    case WidgetKind::Disk:
    case WidgetKind::Uptime:
        card(kind, snapshot, processors, env.moment(), env.theme).draw(painter, bounds, env);
        return;
    case WidgetKind::Network:
        NetworkWidget::paint(painter, bounds, env, snapshot);
        return;
    case WidgetKind::MacBattery:
        MacBatteryWidget::paint(painter, bounds, env, snapshot.battery);
        return;
    default:
        SystemSummaryWidget::paint(painter, bounds, env, snapshot);
        return;
    }
}

} // namespace SystemWidget
