/*
 * Builds the form rows for one widget in the constructor and turns the user's input into board
 * edits. The pickers are filled from the widget and board passed in, and their rows carry stored
 * names that the handlers parse back into enum values. Handlers touch neither that widget nor that
 * board: they pass a function to m_write, which applies it to a board of the caller's choosing.
 * Look, glass and tint go through change(), while size, place and removal hand over their own
 * board edits. Pickers react to activated, which Qt emits for a user's choice and not for
 * setCurrentIndex, so filling the form writes nothing.
 */
#include "UI/Settings/Widgets/WidgetInspector.h"

#include "Faces/Kit/Symbols.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/Widgets/BoardEditing.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Draws at twice the logical size for sharp icons on dense screens: a side of 14 gives a 28 by 28
// pixel map that still lays out as 14 by 14. The ratio has to be set before the painter is opened,
// because the painter takes its coordinates from it and the symbol is drawn in logical units.
QPixmap symbolPixmap(const QString &name, const QColor &tint, int side)
{
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    // A new QPixmap has undefined contents, so it is cleared before the symbol is drawn over it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::draw(painter, QRectF(0, 0, side, side), name, tint);
    return pixmap;
}

// Items carry the stored name, or nothing for the "none" row.
template<typename Enum>
void select(QComboBox &picker, const std::optional<Enum> &value)
{
    const QString name = value ? storedName(*value) : QString();
    // findData gives -1 for a name that has no row, and the picker then shows no selection instead
    // of a wrong one.
    picker.setCurrentIndex(picker.findData(name));
}

} // namespace

WidgetInspector::WidgetInspector(const WidgetInstance &widget,
                                 const WidgetBoard &board,
                                 Write write,
                                 QWidget *parent)
    : QWidget(parent)
    , m_id(widget.id)
    , m_write(std::move(write))
    , m_section(new FormSection(title(widget.kind), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_section);

    // The header carries the kind's symbol before its title.
    if (QLabel *header = m_section->header()) {
        // The section's own header label is kept and moved: the holder takes its slot in the
        // section's layout, then the label becomes the holder's child beside the icon. The label's
        // margins are zeroed because the row now supplies the left inset of 10.
        auto *holder = new QWidget(m_section);
        auto *row = new QHBoxLayout(holder);
        row->setContentsMargins(10, 0, 0, 0);
        row->setSpacing(6);
        auto *icon = new QLabel(holder);
        icon->setPixmap(
            symbolPixmap(symbol(widget.kind), palette().color(QPalette::WindowText), 14));
        row->addWidget(icon);
        m_section->layout()->replaceWidget(header, holder);
        header->setParent(holder);
        header->setContentsMargins(0, 0, 0, 0);
        row->addWidget(header);
        row->addStretch(1);
    }
    if (const std::optional<QString> note = BoardEditing::sourceNote(widget.kind))
        m_section->setFootnote(*note);

    // Size.
    m_size = m_section->addPicker(tr("Size"));
    for (WidgetSize size : BoardEditing::offeredSizes(board, widget))
        m_size->addItem(title(size), storedName(size));
    // The size shown is worked out from the widget's rectangle, which is also what a size edit
    // changes.
    select(*m_size, BoardEditing::sizeOf(widget.rect));
    connect(m_size, &QComboBox::activated, this, [this](int index) {
        const std::optional<WidgetSize> size = widgetSizeFromStoredName(
            m_size->itemData(index).toString());
        // A size must parse before anything is written, unlike the look, glass and tint below,
        // where an empty result is itself a value to store.
        if (!size)
            return;
        const QUuid id = m_id;
        // The id and size are captured by value, so the edit does not reach back into this
        // inspector, which the page may replace as a result of the write.
        m_write([id, size](WidgetBoard &fresh) {
            // The place for the new size is looked up on the fresh board, since the rectangle may
            // have to move to fit. Without a spot the board is left as it was.
            const std::optional<GridRect> spot = fresh.spot(id, *size);
            if (!spot)
                return;
            for (WidgetInstance &each : fresh.widgets) {
                if (each.id == id) {
                    each.rect = *spot;
                    return;
                }
            }
        });
    });

    // Look.
    if (const std::optional<BoardEditing::Looks> looks = BoardEditing::looks(widget.kind)) {
        // Made only when the kind offers looks, so m_look stays null otherwise. The first row
        // carries no name, and the rest carry their style's stored name.
        m_look = m_section->addPicker(tr("Look"));
        m_look->addItem(looks->firstTitle, QString());
        for (FaceStyle look : looks->rest)
            m_look->addItem(title(look), storedName(look));
        select(*m_look, BoardEditing::shownLook(widget));
        connect(m_look, &QComboBox::activated, this, [this](int index) {
            const std::optional<FaceStyle> look = faceStyleFromStoredName(
                m_look->itemData(index).toString());
            // The optional is stored as parsed, so a row whose name gives no style clears the
            // widget's own look.
            change([look](WidgetInstance &each) { each.look = look; });
        });
    }

    // Glass.
    m_glass = m_section->addPicker(tr("Glass"));
    // Read apart from the board's glass and tint above.
    m_glass->setAccessibleName(tr("%1 glass").arg(title(widget.kind)));
    m_glass->addItem(tr("As the board"), QString());
    for (WidgetGlass glass : allWidgetGlasses())
        m_glass->addItem(BoardEditing::glassTitle(glass), storedName(glass));
    select(*m_glass, widget.glass);
    connect(m_glass, &QComboBox::activated, this, [this](int index) {
        const std::optional<WidgetGlass> glass = widgetGlassFromStoredName(
            m_glass->itemData(index).toString());
        // An empty result is stored too: it removes the widget's own glass, which the first row
        // presents as following the board.
        change([glass](WidgetInstance &each) { each.glass = glass; });
    });

    // Tint, only where the card shows one.
    if (board.takesTint(widget)) {
        // Whether this row exists is decided once, from the board passed in. A change of the
        // board's glass reaches it only when a new inspector is built.
        m_tint = m_section->addPicker(tr("Tint"));
        m_tint->setAccessibleName(tr("%1 tint").arg(title(widget.kind)));
        m_tint->addItem(tr("As the board"), QString());
        for (WidgetTint tint : allWidgetTints())
            m_tint->addItem(title(tint), storedName(tint));
        select(*m_tint, widget.tint);
        connect(m_tint, &QComboBox::activated, this, [this](int index) {
            const std::optional<WidgetTint> tint = widgetTintFromStoredName(
                m_tint->itemData(index).toString());
            change([tint](WidgetInstance &each) { each.tint = tint; });
        });
    }

    // Place.
    auto *place = new QWidget;
    auto *buttons = new QHBoxLayout(place);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(2);
    const QColor ink = palette().color(QPalette::WindowText);
    for (const BoardEditing::Step &step : BoardEditing::steps()) {
        auto *button = new QToolButton(place);
        button->setAutoRaise(true);
        button->setFixedSize(24, 22);
        button->setIcon(QIcon(symbolPixmap(QString::fromLatin1(step.symbol), ink, 14)));
        const QString name = QString::fromLatin1(step.name);
        button->setToolTip(tr("Move %1").arg(name));
        button->setAccessibleName(tr("Move %1 %2").arg(title(widget.kind), name));
        // Judged against the board as it was when the inspector was built, as is the target cell
        // below.
        button->setEnabled(BoardEditing::canStep(board, widget, step));
        // The target is an absolute cell fixed now, not an offset applied at the click. A widget
        // at column 2, row 1 with a step of -1 columns and 0 rows gets a button that moves it to
        // column 1, row 1, however often that same button fires.
        const qint64 column = widget.rect.column + step.columns;
        const qint64 row = widget.rect.row + step.rows;
        connect(button, &QToolButton::clicked, this, [this, column, row] {
            const QUuid id = m_id;
            m_write([id, column, row](WidgetBoard &fresh) { fresh.move(id, column, row); });
        });
        buttons->addWidget(button);
        m_place.append(button);
    }
    m_section->addLabelled(tr("Place"), place);

    // Remove, at once and without asking.
    auto *removeRow = new QWidget;
    auto *removeLayout = new QHBoxLayout(removeRow);
    removeLayout->setContentsMargins(0, 0, 0, 0);
    removeLayout->addStretch(1);
    m_remove = new QPushButton(tr("Remove %1").arg(title(widget.kind)), removeRow);
    m_remove->setStyleSheet(u"QPushButton { color: #ff453a; }"_qs);
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const QUuid id = m_id;
        // Removal goes by id on the fresh board, so it does not depend on the widget's position in
        // the list.
        m_write([id](WidgetBoard &fresh) { fresh.remove(id); });
    });
    removeLayout->addWidget(m_remove);
    m_section->addRow(removeRow);
}

// Wraps an edit of one widget as an edit of the whole board: the widget is looked up by id on the
// fresh board and changed in place. The search stops at the first match, and when the id is gone
// the board passes through unchanged. Both the id and the edit are copied into the function handed
// to m_write.
void WidgetInspector::change(const std::function<void(WidgetInstance &)> &edit)
{
    const QUuid id = m_id;
    m_write([id, edit](WidgetBoard &fresh) {
        for (WidgetInstance &each : fresh.widgets) {
            if (each.id == id) {
                edit(each);
                return;
            }
        }
    });
}
