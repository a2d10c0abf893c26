#pragma once

#include "Core/NowPlaying/NowPlayingModel.h"
#include "Faces/Kit/PainterItem.h"

#include <QPointer>
#include <QRectF>
#include <QString>

#include <array>
#include <memory>
#include <optional>

// What plays, on a board: the cover filling the widget with the title, the
// artist and the progress over it, or on a wide, low widget a strip of cover,
// player, title, artist, times and transport. Follows the shared model
// while its board is on screen.
class NowPlayingWidget final : public PainterItem
{
public:
    // The model may be null (nothing ever plays) and outlives the widget.
    explicit NowPlayingWidget(NowPlayingModel *model);
    ~NowPlayingWidget() override;

    enum class Arrangement { Poster, Strip };
    static Arrangement arrangement(const QSizeF &size, qreal unit);
    // Taller than 1.5 units: the poster shows its larger type and the buttons.
    static bool isHigh(const QSizeF &size, qreal unit);

    // "62:05": whole seconds, minutes never folded into hours.
    static QString clock(double seconds);
    struct Times
    {
        QString elapsed;
        QString remaining; // "-0:00"
        friend bool operator==(const Times &, const Times &) = default;
    };
    // None unless the length, the elapsed time and its moment are known.
    static std::optional<Times> times(const NowPlayingInfo &info, double now);
    static std::optional<double> fraction(const NowPlayingInfo &info, double now);

    struct Transport
    {
        QString symbol;
        NowPlayingCommand command;
        QString label;
        qreal scale;
    };
    static std::array<Transport, 3> transport(bool playing);

    // Where the parts of the playing picture go.
    struct Layout
    {
        Arrangement arrangement = Arrangement::Poster;
        bool high = false;
        qreal unit = 0;
        QRectF cover;
        qreal coverScale = 1;
        QRectF header; // strip only
        QRectF title;
        QRectF artist;
        QRectF meter;
        QRectF elapsed;
        QRectF remaining;
        bool buttons = false;
        std::array<QRectF, 3> transport; // previous, play/pause, next
    };
    static Layout layout(const QRectF &bounds, qreal hostUnit, const NowPlayingInfo &info);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // A click on a transport button sends its command.
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // "Title, Artist" while something plays.
    QString accessibleName(const Environment &env) const override;
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    NowPlayingState state() const;
    void follow(const Environment &env) const;

    QPointer<NowPlayingModel> m_model;
    mutable std::unique_ptr<NowPlayingModel::Follow> m_follow;
};
