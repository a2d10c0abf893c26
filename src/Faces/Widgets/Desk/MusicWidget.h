#pragma once

#include "Core/Boards/WidgetKind.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Faces/Kit/PainterItem.h"

#include <QImage>
#include <QPointer>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>

// What plays, as a board card: the cover edge to edge (album art), the
// cover as the label of a turning record (record), or the cover with the
// title and transport buttons (mini player, and any other music kind).
class MusicWidget final : public PainterItem
{
public:
    static constexpr int FramesPerSecond = 30;
    // 33⅓ turns a minute.
    static constexpr double DegreesPerSecond = 360.0 * 33.333 / 60.0;
    // Where the disc rests while it does not turn.
    static constexpr double StillAngle = 24.0;

    // The model may be null (nothing ever plays) and outlives the widget.
    MusicWidget(WidgetKind kind, NowPlayingModel *model);
    ~MusicWidget() override;

    // A state to show instead of the model's (previews, tests).
    std::optional<NowPlayingState> fixed;

    WidgetKind kind() const { return m_kind; }
    NowPlayingState state() const;

    // The mini player's parts in a card of the bounds at unit u.
    struct MiniLayout
    {
        bool small = false;
        QRectF cover;
        qreal radius = 0;
        QRectF texts;
        // Previous, play or pause, next; only the middle one on a small card.
        std::array<QRectF, 3> buttons;
        std::array<qreal, 3> sizes{};
    };
    static MiniLayout miniLayout(const QRectF &bounds, qreal u);
    // The record's disc: its square and whether the texts sit beside it.
    struct RecordLayout
    {
        bool beside = false;
        QRectF disc;
        QRectF texts;
    };
    static RecordLayout recordLayout(const QRectF &bounds, qreal u);
    // The disc's angle at a moment, following the clock.
    static double angle(const QDateTime &moment);

    // The record holds still.
    void setReduceMotion(bool reduce) { m_reduceMotion = reduce; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // "Title, Artist" while something plays; the mini player's buttons.
    QString accessibleName(const Environment &env) const override;
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    bool turning(const Environment &env) const;
    void follow(bool showing) const;
    void paintAlbumArt(
        QPainter &, const QRectF &, qreal u, const NowPlayingInfo &, const Environment &) const;
    void paintRecord(
        QPainter &, const QRectF &, qreal u, const NowPlayingInfo &, const Environment &) const;
    void paintMiniPlayer(
        QPainter &, const QRectF &, qreal u, const NowPlayingInfo &, const Environment &) const;

    // The record's layers that turn, and its still sheen, drawn once for a
    // size, picture and palette and then only turned.
    struct DiscLayers
    {
        QByteArray key;
        QImage disc;
        QImage sheen;
    };
    const DiscLayers &discLayers(qreal side,
                                 qreal pixelRatio,
                                 const NowPlayingInfo &info,
                                 const Environment &env) const;

    WidgetKind m_kind;
    bool m_reduceMotion = false;
    QPointer<NowPlayingModel> m_model;
    mutable std::unique_ptr<NowPlayingModel::Follow> m_follow;
    mutable DiscLayers m_layers;
};
