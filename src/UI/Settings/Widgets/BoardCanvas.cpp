/*
 * Draws a small live copy of a widget board and turns clicks and drags on it into calls to onPick
 * and onMove. The item host paints the backdrop and board, invisible buttons stand for the
 * widgets, and an overlay draws the selection and the drop place; their positions all derive from
 * box(). Mouse events pass through these layers to the canvas, which follows them from press to
 * release. A drop does not change the canvas's own board: the owner hears of it through onMove and
 * hands a board back through setBoard.
 */
#include "UI/Settings/Widgets/BoardCanvas.h"

#include "Core/Look/BrandColors.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Backdrops/BackdropView.h"
#include "Faces/Boards/WidgetBoardView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/ItemHost.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// The board as the display draws it, on the user's backdrop.
class BoardCanvas::BoardLayer final : public PainterItem
{
public:
    BoardLayer(const FaceView::Context &context, const Defaults &defaults)
        : view(context, defaults)
    {}

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        // The clip and render hint set below must not leak into what the caller paints next, hence
        // the save and restore. Painting runs from back to front: background colour, backdrop,
        // board.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(bounds, 10, 10);
        // Intersecting keeps a clip the caller has already set, where the default would replace
        // it.
        painter.setClipPath(clip, Qt::IntersectClip);
        painter.fillRect(bounds, env.theme.background.toColor());
        if (backdrop)
            backdrop->paint(painter, bounds, env);
        view.paint(painter, bounds, env);
        painter.restore();
    }
    Redraw nextRedraw(const Environment &env) const override
    {
        // Both parts may move at their own pace, so the layer asks to be redrawn at the sooner of
        // the two times.
        const Redraw board = view.nextRedraw(env);
        return backdrop ? sooner(board, backdrop->nextRedraw(env)) : board;
    }

    WidgetBoardView view;
    std::unique_ptr<BackdropView> backdrop;
};

// The selection outline and the drop indicator, over the board.
class BoardCanvas::Overlay final : public QWidget
{
public:
    explicit Overlay(BoardCanvas *canvas)
        : QWidget(canvas)
        , m_canvas(canvas)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = m_canvas->box();
        // The corner radius scales with the shorter side of the box: at 480 by 300 it is 0.65 *
        // 0.05 * 300 = 9.75.
        const qreal radius = 0.65 * 0.05 * std::min(box.width(), box.height());
        const QColor yellow = Brand::yellow();
        for (const WidgetInstance &widget : m_canvas->board().widgets) {
            if (widget.id != m_canvas->picked())
                continue;
            // Stroked inside the shape.
            painter.setPen(QPen(yellow, 2));
            painter.setBrush(Qt::NoBrush);
            // A pen 2 wide reaches 1 to each side of its path, so an inset of 1 puts the outer
            // edge of the line on the frame.
            painter.drawRoundedRect(m_canvas->frameOf(widget).adjusted(1, 1, -1, -1),
                                    radius,
                                    radius);
        }
        if (const auto &drag = m_canvas->dragging()) {
            // The drop place is yellow where the widget fits and red where it does not.
            const QColor colour = drag->fits ? yellow : QColor(255, 59, 48);
            const QRectF frame = WidgetGrid::frame(drag->rect,
                                                   box.size(),
                                                   WidgetBoardView::isSquare(m_canvas->board()))
                                     .translated(box.topLeft());
            QColor fill = colour;
            fill.setAlphaF(0.25);
            QPen pen(colour, 2);
            pen.setDashPattern({3, 2}); // 6 and 4 points at a width of 2
            painter.setPen(pen);
            painter.setBrush(fill);
            painter.drawRoundedRect(frame.adjusted(1, 1, -1, -1), radius, radius);
        }
    }

private:
    BoardCanvas *m_canvas;
};

namespace {

// One widget's place on the canvas, as assistive technology sees it.
class HitArea final : public QAbstractButton
{
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so even a button that draws nothing has to
    // define it.
    void paintEvent(QPaintEvent *) override {}
};

} // namespace

BoardCanvas::BoardCanvas(const FaceView::Context &context,
                         const Defaults &defaults,
                         Clock &clock,
                         QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_host(new ItemHost(clock, this))
    , m_overlay(new Overlay(this))
{
    auto layer = std::make_unique<BoardLayer>(context, defaults);
    // The plain pointer is taken before the move, as the host owns the layer from then on.
    m_layer = layer.get();
    m_host->setItem(std::move(layer));
    m_host->setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // 480 / 1.6 gives a fixed height of 300; only the width follows the page.
    setFixedHeight(int(MaxWidth / Aspect));
    applyTheme();
    connect(&defaults, &Defaults::changed, this, [this](const QString &key) {
        // Theme and accent alter the environment itself. Other keys go to the board view, and the
        // host is told only if the view reports a change.
        if (key == QLatin1String(SettingKey::theme)
            || key == QLatin1String(SettingKey::customAccent))
            applyTheme();
        else if (m_layer->view.applySettings())
            m_host->itemChanged();
    });
    // Album-tinted cards take the colour of what plays, here as on the display.
    if (context.nowPlaying)
        connect(context.nowPlaying, &NowPlayingModel::stateChanged, this, [this] {
            if (m_layer->view.followArtwork())
                m_host->itemChanged();
        });
    layoutLayers();
}

BoardCanvas::~BoardCanvas() = default;

const WidgetBoardView &BoardCanvas::boardView() const
{
    return m_layer->view;
}

QSize BoardCanvas::sizeHint() const
{
    return {int(MaxWidth), int(MaxWidth / Aspect)};
}

void BoardCanvas::applyTheme()
{
    Environment env;
    env.theme = BoardEditing::theme(m_defaults);
    env.isCurrentFace = true;
    m_host->setEnvironment(env);
    if (m_layer->backdrop)
        m_layer->backdrop->setNight(env.theme.isNight);
}

void BoardCanvas::setBackdrop(std::unique_ptr<BackdropView> backdrop)
{
    // This destroys the former backdrop, and Qt drops its signal connection with it.
    m_layer->backdrop = std::move(backdrop);
    if (BackdropView *shown = m_layer->backdrop.get()) {
        connect(shown, &BackdropView::changed, m_host, [this] { m_host->itemChanged(); });
        shown->setGeometry(box().size(), devicePixelRatioF());
        // A backdrop set while the canvas is hidden starts at rest; showEvent wakes it later.
        shown->setVisible(isVisible());
    }
    // Run again so that the new backdrop learns whether the theme is a night one.
    applyTheme();
    m_host->itemChanged();
}

BackdropView *BoardCanvas::backdrop() const
{
    return m_layer->backdrop.get();
}

void BoardCanvas::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_layer->backdrop)
        m_layer->backdrop->setVisible(true);
}

void BoardCanvas::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A moving backdrop rests while the page is not shown.
    if (m_layer->backdrop)
        m_layer->backdrop->setVisible(false);
}

void BoardCanvas::setBoard(const WidgetBoard &board, const std::optional<QUuid> &picked)
{
    // Compared before m_board is overwritten. If only the picked widget differs, the buttons are
    // kept and just their checked state changes.
    const bool changed = board != m_board;
    m_board = board;
    m_picked = picked;
    if (m_layer->view.setBoard(board))
        m_host->itemChanged();
    if (changed)
        rebuildHitAreas();
    // The picked widget reads as checked, the nearest state buttons have.
    for (QAbstractButton *area : std::as_const(m_hitAreas))
        area->setChecked(picked && area->property("widgetId").toUuid() == *picked);
    m_overlay->update();
}

QRectF BoardCanvas::box() const
{
    // The widest 16 by 10 box that fits, capped at MaxWidth and centred. A canvas of 400 by 300
    // gives min(400, 480, 480) = 400, so a height of 250 with 25 free above and below.
    const qreal width = std::min<qreal>({qreal(this->width()), MaxWidth, height() * Aspect});
    const qreal height = width / Aspect;
    return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
}

QRectF BoardCanvas::frameOf(const WidgetInstance &widget) const
{
    const QRectF area = box();
    return WidgetGrid::frame(widget.rect, area.size(), WidgetBoardView::isSquare(m_board))
        .translated(area.topLeft());
}

void BoardCanvas::layoutLayers()
{
    // toAlignedRect rounds outwards to whole pixels, so no edge of the box is cut off.
    m_host->setGeometry(box().toAlignedRect());
    if (m_layer->backdrop)
        m_layer->backdrop->setGeometry(box().size(), devicePixelRatioF());
    m_overlay->setGeometry(rect());
    // New buttons are stacked above older siblings, so the overlay is raised again to keep the
    // outline on top.
    m_overlay->raise();
    for (QWidget *area : std::as_const(m_hitAreas)) {
        for (const WidgetInstance &widget : std::as_const(m_board.widgets)) {
            if (widget.id == area->property("widgetId").toUuid())
                area->setGeometry(frameOf(widget).toAlignedRect());
        }
    }
}

void BoardCanvas::rebuildHitAreas()
{
    // Deleted later, not at once: a button's click calls onPick, and the owner may set a new board
    // from there while that button is still handling its click.
    for (QWidget *area : std::as_const(m_hitAreas))
        area->deleteLater();
    m_hitAreas.clear();
    // Invisible, for assistive technology: its press picks the widget. The
    // canvas itself takes the pointer.
    for (const WidgetInstance &widget : std::as_const(m_board.widgets)) {
        auto *area = new HitArea(this);
        area->setAttribute(Qt::WA_TransparentForMouseEvents);
        area->setFocusPolicy(Qt::NoFocus);
        area->setCheckable(true);
        area->setProperty("widgetId", widget.id);
        area->setAccessibleName(title(widget.kind));
        area->setAccessibleDescription(
            tr("Shows this widget's settings below. Move it with the Place buttons there."));
        const QUuid id = widget.id;
        connect(area, &QAbstractButton::clicked, this, [this, id] {
            if (onPick)
                onPick(id);
        });
        // Qt does not show a child by itself when it is added to a parent that is already visible.
        area->show();
        m_hitAreas.append(area);
    }
    layoutLayers();
}

void BoardCanvas::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void BoardCanvas::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    if (isEnabled()) {
        // The widget owns its effect, so passing null also deletes the fading one.
        setGraphicsEffect(nullptr);
    } else {
        auto *faded = new QGraphicsOpacityEffect(this);
        faded->setOpacity(0.5);
        setGraphicsEffect(faded);
        // Forgets a press or drag in progress. A release that still arrives then finds no pressed
        // widget and reports nothing.
        m_pressed.reset();
        m_dragging = false;
        m_drag.reset();
    }
}

const WidgetInstance *BoardCanvas::widgetAt(const QPointF &point) const
{
    // If frames overlap, the first widget in the list wins. The result points into m_board, so it
    // holds only until the board is next replaced.
    for (const WidgetInstance &widget : m_board.widgets) {
        if (frameOf(widget).contains(point))
            return &widget;
    }
    return nullptr;
}

void BoardCanvas::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Taken here, so no drag ever reaches the window behind.
    event->accept();
    const WidgetInstance *widget = widgetAt(event->position());
    // The id is kept, not the pointer, since the board may be replaced before the release.
    m_pressed = widget ? std::optional<QUuid>(widget->id) : std::nullopt;
    m_pressAt = event->position();
    m_dragging = false;
}

void BoardCanvas::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
    if (!m_pressed)
        return;
    const QPointF translation = event->position() - m_pressAt;
    // Small jitters still count as a click: a move of (2, 3) is about 3.6 and stays below 4, while
    // (3, 4) is 5 and starts a drag. Once started, the drag goes on even if the pointer comes
    // back.
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < DragThreshold)
        return;
    m_dragging = true;
    // The distance is measured from the press, not from the last move, so the drag is worked out
    // afresh each time.
    m_drag = BoardEditing::drag(m_board, *m_pressed, translation, box().size());
    m_overlay->update();
}

void BoardCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !m_pressed)
        return;
    // The id and drag are copied out and the members reset first, so the callbacks below meet a
    // canvas with no drag under way.
    const QUuid id = *m_pressed;
    const std::optional<BoardEditing::Drag> drag = std::exchange(m_drag, std::nullopt);
    m_pressed.reset();
    m_dragging = false;
    m_overlay->update();
    // The page may rebuild this canvas's board from inside either call.
    if (drag) {
        // An empty result from drop means no onMove call. The widget is picked below in either
        // case, so a drag selects it as a click does.
        if (const auto origin = BoardEditing::drop(m_board, *drag); origin && onMove)
            onMove(id, origin->first, origin->second);
    }
    if (onPick)
        onPick(id);
}
