#pragma once

#include "Core/Boards/WidgetBoard.h"
#include "Faces/Builder/FaceView.h"
#include "UI/Settings/Widgets/BoardEditing.h"

#include <QHash>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BackdropView;
class Clock;
class QAbstractButton;
class Defaults;
class ItemHost;
class WidgetBoardView;

// The live board at the top of the Widgets page, shrunk into a 16 by 10 box.
// A click picks a widget and a drag moves it; the canvas tries each move on
// a copy and hands only allowed ones to the page, which stores them and
// gives the canvas the stored board back.
class BoardCanvas final : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal MaxWidth = 480;
    static constexpr qreal Aspect = 1.6;
    static constexpr int DragThreshold = 4;

    // Context, settings and clock outlive the canvas.
    BoardCanvas(const FaceView::Context &context,
                const Defaults &defaults,
                Clock &clock,
                QWidget *parent = nullptr);
    ~BoardCanvas() override;

    // The user's backdrop under the board, as the display lays it; without
    // one the board sits on the theme's background.
    void setBackdrop(std::unique_ptr<BackdropView> backdrop);
    BackdropView *backdrop() const;

    void setBoard(const WidgetBoard &board, const std::optional<QUuid> &picked);
    const WidgetBoard &board() const { return m_board; }
    std::optional<QUuid> picked() const { return m_picked; }

    std::function<void(const QUuid &)> onPick;
    std::function<void(const QUuid &, qint64 column, qint64 row)> onMove;

    // The board's box, and a widget's frame in it, in canvas coordinates.
    QRectF box() const;
    QRectF frameOf(const WidgetInstance &widget) const;
    const std::optional<BoardEditing::Drag> &dragging() const { return m_drag; }
    const WidgetBoardView &boardView() const;
    // The invisible buttons that stand for the widgets to assistive technology.
    const QList<QAbstractButton *> &hitAreas() const { return m_hitAreas; }

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Overlay;
    class BoardLayer;

    void layoutLayers();
    void applyTheme();
    void rebuildHitAreas();
    const WidgetInstance *widgetAt(const QPointF &point) const;

    const Defaults &m_defaults;
    WidgetBoard m_board;
    std::optional<QUuid> m_picked;
    ItemHost *m_host;
    BoardLayer *m_layer;
    Overlay *m_overlay;
    QList<QAbstractButton *> m_hitAreas;

    std::optional<QUuid> m_pressed;
    QPointF m_pressAt;
    bool m_dragging = false;
    std::optional<BoardEditing::Drag> m_drag;
};
