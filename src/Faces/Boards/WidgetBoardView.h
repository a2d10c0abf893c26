#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Faces/Boards/WidgetCard.h"
#include "Faces/Boards/WidgetView.h"
#include "Faces/Builder/FaceView.h"
#include "Faces/Kit/PainterItem.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QRegion>
#include <QSet>
#include <QUuid>

#include <memory>
#include <optional>

class Defaults;

// The models board widgets read; a change of one redraws only its readers.
enum class WidgetModel { Jobs, NowPlaying, Calendar, Weather, Breaks, Timers, System, Batteries };

// A board laid out on the grid: every widget on its card with its glass and
// tint, sized by the widget unit. Widgets keep their items, and with them
// their state, across board changes as long as their ids and views stay.
class WidgetBoardView final : public PainterItem
{
public:
    WidgetBoardView(FaceView::Context context, const Defaults &defaults);
    ~WidgetBoardView() override;

    const WidgetBoard &board() const { return m_board; }
    // False when nothing changed.
    bool setBoard(const WidgetBoard &board);
    // Re-reads the looks and hands every widget its settings; false when
    // nothing changed.
    bool applySettings();
    // The accent of the playing artwork, for album-tinted cards; their
    // cards are drawn afresh. False when nothing changed.
    bool setAlbumColor(std::optional<QColor> color);
    const std::optional<QColor> &albumColor() const { return m_albumColor; }
    // Takes the album colour from the artwork of what plays, when the board
    // uses the album tint; false when it stayed.
    bool followArtwork();
    // The album accent of artwork as an opaque colour; none without
    // artwork or accent.
    static std::optional<QColor> albumAccent(const std::optional<QByteArray> &artwork);
    void setBacking(WidgetCard::Backing backing) { m_backing = backing; }
    // Widgets that move hold still; new widgets take it as they are made.
    bool setReduceMotion(bool reduce);

    // The item drawn inside a widget's card; none for an unknown id.
    const PainterItem *item(const QUuid &id) const;
    PainterItem *item(const QUuid &id);
    QList<QUuid> ids() const { return m_slots.keys(); }

    // Marks the widgets whose drawing changed without a turn of the clock:
    // their cards are drawn afresh and reported by changedRegion() until
    // they are painted.
    void widgetChanged(const QUuid &id);
    void modelChanged(WidgetModel model);
    // Whether a widget's view draws figures of the model. Faces shown in a
    // widget count as reading every model.
    static bool reads(WidgetKind kind, bool drawnAsFace, WidgetModel model);
    // The cards marked changed and not painted since.
    QRegion changedRegion(const QRectF &bounds) const;

    // Square cells unless a widget spans the full height.
    static bool isSquare(const WidgetBoard &board);
    static qreal cardRadius(const QSizeF &area);
    // The side of a 2 by 2 widget in the area.
    static qreal widgetUnit(const QSizeF &area, bool square);
    static std::optional<QColor> tintColor(const WidgetBoard &board,
                                           const WidgetInstance &widget,
                                           const std::optional<QColor> &albumColor);
    // Whether the board needs the now-playing reader while it is on screen.
    static bool needsMusic(const WidgetBoard &board);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;
    // The cards that change at the next turn of the second or minute, each
    // on its own: far apart cards do not drag the space between them in.
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    // What a screen reader hears of a widget: its view's label, else its
    // kind's title; empty for a widget not on the board.
    QString cardLabel(const QUuid &id, const Environment &env) const;
    // What a card reads beyond its title: its view's label, else the texts it
    // draws in a frame outside the pieces read on their own, the title
    // leading them left out; empty for a widget not on the board, one that
    // draws only its title, and one whose texts are read as pieces among
    // the parts of it read as elements.
    QString cardText(const QUuid &id, const QRectF &frame, const Environment &env) const;
    // A click goes to the widget whose card lies under it; false when that
    // widget does nothing with it, or no card is there.
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // One piece per card in board order, named by the kind's title and
    // described by the card's text, holding the widget's own pieces (its
    // buttons), then the parts of its drawing read as one element each.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;
    // A face inside a widget never lets the backdrop pause.
    bool coversBackdrop() const override { return false; }

private:
    // A card drawn once into an image and copied while nothing it shows
    // changes: most widgets change once a minute or never, and drawing all
    // of them costs many times a copy.
    struct Layer
    {
        QImage image;
        // What it was drawn from; the offset places the frame's reach in
        // the image, fractions of a pixel and all.
        QRectF frame;
        QPointF offset;
        qreal radius = 0;
        WidgetGlass glass = WidgetGlass::Bare;
        std::optional<QColor> tint;
        WidgetCard::Backing backing = WidgetCard::Backing::Translucent;
        Environment env;
        qint64 stamp = 0;
    };

    struct Slot
    {
        WidgetKind kind;
        WidgetView::Choice choice;
        // Shared only so slots can live in a QHash; never held elsewhere.
        std::shared_ptr<PainterItem> item;
    };

    // A card as a reader hears it: its text and the pieces inside it.
    struct Reading
    {
        QString text;
        std::vector<AccessiblePart> parts;
    };
    Reading read(const Slot &slot, const QRectF &frame, const Environment &env) const;
    Environment widgetEnvironment(const QRectF &bounds, const Environment &env) const;
    QRectF frameOf(const WidgetInstance &widget, const QRectF &bounds) const;
    bool rebuild();
    void paintCard(QPainter &painter,
                   const WidgetInstance &widget,
                   const Slot &slot,
                   const QRectF &frame,
                   qreal radius,
                   const Environment &inner) const;
    void dropLayers();
    // Keeps the now-playing reader running while the board is on screen and
    // needs it.
    void follow(const Environment &env) const;

    FaceView::Context m_context;
    const Defaults &m_defaults;
    WidgetBoard m_board;
    QHash<QUuid, Slot> m_slots;
    std::optional<QColor> m_albumColor;
    // The artwork the album colour was taken from; none before the first look.
    std::optional<std::optional<QByteArray>> m_albumArtwork;
    mutable std::unique_ptr<NowPlayingModel::Follow> m_follow;
    WidgetCard::Backing m_backing = WidgetCard::Backing::Translucent;
    mutable QHash<QUuid, Layer> m_layers;
    mutable QSet<QUuid> m_changed;
    // Counts every change a copy may have missed.
    quint64 m_generation = 0;
    bool m_reduceMotion = false;
};
