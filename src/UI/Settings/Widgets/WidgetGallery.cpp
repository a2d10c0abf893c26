/*
 * Builds a dialog with a search field and category sidebar that choose the kinds, a scrolling list
 * of them, and a footer that reports the last addition. A change of search or category ends in
 * rebuildList, which replaces the whole list, then has refreshButtons set the buttons and footer
 * and startVisiblePreviews fill the rows in view. Scrolling, showing and resizing call only that
 * last step, so previews start and stop without a rebuild. A click goes to the caller's callback,
 * and the dialog's own copy of the board changes only through setBoard.
 */
#include "UI/Settings/Widgets/WidgetGallery.h"

#include "Core/NowPlaying/NowPlayingModel.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Boards/WidgetCard.h"
#include "Faces/Boards/WidgetView.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/ItemHost.h"
#include "Faces/Kit/Symbols.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/Widgets/BoardEditing.h"

#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// The order matters: entry i here belongs to previews[i] and buttons[i] of each Row, and the loops
// below index this array by button and preview position.
constexpr WidgetSize Offered[] = {WidgetSize::Small, WidgetSize::Medium, WidgetSize::Large};

QIcon symbolIcon(const QString &name, const QColor &tint, int side = 16)
{
    // Drawn at twice the size for sharp edges on dense displays: a side of 16 gives 32 by 32
    // pixels. With the ratio set before the painter opens, drawing still uses coordinates from 0
    // to side.
    QPixmap pixmap(side * 2, side * 2);
    pixmap.setDevicePixelRatio(2);
    // A new pixmap's contents are undefined, so it is cleared before the symbol goes on top.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::draw(painter, QRectF(0, 0, side, side), name, tint);
    return QIcon(pixmap);
}

// One widget on the board's card, as the board would draw it.
class CardPreview final : public PainterItem
{
public:
    // Takes over the content, which must not be null: paint and nextRedraw use it unchecked.
    CardPreview(std::unique_ptr<PainterItem> content, WidgetGlass glass, std::optional<QColor> tint)
        : m_content(std::move(content))
        , m_glass(glass)
        , m_tint(tint)
    {}

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override
    {
        painter.setRenderHint(QPainter::Antialiasing);
        const PainterItem &content = *m_content;
        WidgetCard::paint(painter,
                          bounds,
                          m_glass,
                          m_tint,
                          0.17 * WidgetGallery::Unit,
                          env,
                          [&content](QPainter &p, const QRectF &f, const Environment &e) {
                              content.paint(p, f, e);
                          });
    }
    // The card adds no timing of its own, so the preview redraws when its content asks to.
    Redraw nextRedraw(const Environment &env) const override { return m_content->nextRedraw(env); }

private:
    std::unique_ptr<PainterItem> m_content;
    WidgetGlass m_glass;
    std::optional<QColor> m_tint;
};

// The strip the three sizes stand on, in the theme's background.
class Strip final : public QWidget
{
public:
    // The colour is fixed for the strip's life; a changed theme shows once rebuildList makes new
    // strips.
    explicit Strip(const QColor &background, QWidget *parent)
        : QWidget(parent)
        , m_background(background)
    {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 12, 12);
        painter.fillPath(path, m_background);
    }

private:
    QColor m_background;
};

} // namespace

// A plain record of pointers into the current list. The widgets belong to their Qt parents, so
// deleting a Row leaves them alive, and a Row must not be used after its list is gone.
struct WidgetGallery::Row
{
    WidgetKind kind;
    QWidget *widget = nullptr;
    QList<ItemHost *> previews;
    QList<QPushButton *> buttons;
};

WidgetGallery::WidgetGallery(const WidgetBoard &board,
                             const QString &boardTitle,
                             const FaceView::Context &context,
                             const Defaults &defaults,
                             Clock &clock,
                             Add add,
                             QWidget *parent)
    : QDialog(parent)
    , m_board(board)
    , m_boardTitle(boardTitle)
    , m_context(context)
    , m_defaults(defaults)
    , m_clock(clock)
    , m_add(std::move(add))
    , m_search(new QLineEdit(this))
    , m_sidebar(new QListWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_footer(FormSection::secondaryLabel(QString(), this))
{
    setWindowTitle(tr("Add Widget"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(820, 560);
    // m_context is the dialog's own copy, so switching the controls off for previews leaves the
    // caller's context as it was.
    m_context.controlsVisible = false;

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setSpacing(0);
    auto *side = new QWidget(this);
    side->setFixedWidth(200);
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(12, 12, 12, 0);
    sideLayout->setSpacing(10);
    m_search->setPlaceholderText(tr("Search Widgets"));
    m_search->setClearButtonEnabled(true);
    m_search->setAccessibleName(tr("Search Widgets"));
    sideLayout->addWidget(m_search);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->viewport()->setAutoFillBackground(false);
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    const QColor ink = palette().color(QPalette::WindowText);
    auto *all = new QListWidgetItem(symbolIcon(u"square.grid.2x2"_qs, ink), tr("All Widgets"));
    // The empty string stands for no category; the selection handler below turns it back into an
    // empty optional.
    all->setData(Qt::UserRole, QString());
    m_sidebar->addItem(all);
    auto *heading = new QListWidgetItem(tr("Categories"));
    // Without flags the heading cannot be selected. It also carries no data and so reads as an
    // empty name like "All Widgets", which is why setCategory checks the flags as well.
    heading->setFlags(Qt::NoItemFlags);
    QFont small = heading->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    small.setBold(true);
    heading->setFont(small);
    // Room above the heading parts it from "All Widgets"; its text sits low,
    // near the categories it names.
    heading->setTextAlignment(Qt::AlignLeft | Qt::AlignBottom);
    heading->setSizeHint(QSize(0, qRound(QFontMetricsF(small).height() * 2.4)));
    m_sidebar->addItem(heading);
    for (WidgetCategory group : allWidgetCategories()) {
        auto *item = new QListWidgetItem(symbolIcon(BoardEditing::categorySymbol(group), ink),
                                         title(group));
        // The title doubles as the key: widgetCategoryFromTitle reads it back on selection, and
        // setCategory searches for it. It must therefore stay the same text that title gives.
        item->setData(Qt::UserRole, title(group));
        m_sidebar->addItem(item);
    }
    // Selected before the handler is connected, so this does not build the list; the call at the
    // end of the constructor does.
    m_sidebar->setCurrentRow(0);
    sideLayout->addWidget(m_sidebar, 1);
    top->addWidget(side);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(u"color: palette(mid);"_qs);
    top->addWidget(divider);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    top->addWidget(m_scroll, 1);
    outer->addLayout(top, 1);

    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setStyleSheet(u"color: palette(mid);"_qs);
    outer->addWidget(rule);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(20, 12, 20, 12);
    m_footer->setAccessibleDescription(tr("Changes often"));
    bar->addWidget(m_footer, 1);
    auto *done = new QPushButton(tr("Done"), this);
    done->setDefault(true);
    done->setAutoDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    bar->addWidget(done);
    outer->addLayout(bar);

    connect(m_search, &QLineEdit::textChanged, this, &WidgetGallery::setQuery);
    connect(m_sidebar, &QListWidget::currentItemChanged, this, [this](QListWidgetItem *item) {
        // With no current item the last category stays in force.
        if (!item)
            return;
        const QString name = item->data(Qt::UserRole).toString();
        m_category = name.isEmpty() ? std::nullopt : widgetCategoryFromTitle(name);
        rebuildList();
    });
    connect(m_scroll->verticalScrollBar(),
            &QScrollBar::valueChanged,
            this,
            &WidgetGallery::startVisiblePreviews);

    // The dialog is not visible yet, so this lays out the rows but starts no preview; showEvent
    // does that.
    rebuildList();
}

WidgetGallery::~WidgetGallery()
{
    // Frees only the Row records; the widgets they point to go with the dialog's child tree.
    qDeleteAll(m_rows);
}

void WidgetGallery::setBoard(const WidgetBoard &board)
{
    m_board = board;
    // The list is not rebuilt, so the scroll position and the running previews survive a change of
    // board.
    refreshButtons();
}

// Works through the sidebar: making the item current fires the handler, which stores the category
// and rebuilds the list. If the item is already current, no signal comes and nothing is rebuilt.
void WidgetGallery::setCategory(std::optional<WidgetCategory> category)
{
    const QString name = category ? title(*category) : QString();
    for (int i = 0; i < m_sidebar->count(); ++i) {
        QListWidgetItem *item = m_sidebar->item(i);
        if (item->flags() != Qt::NoItemFlags && item->data(Qt::UserRole).toString() == name) {
            m_sidebar->setCurrentItem(item);
            return;
        }
    }
}

void WidgetGallery::setQuery(const QString &query)
{
    // A call from code first lands here with a differing text, and setText calls this method again
    // with the field already matching. Typing arrives in that second state directly. Either way
    // the field and m_query agree, and the list is rebuilt once.
    if (m_search->text() != query) {
        m_search->setText(query); // comes back through textChanged
        return;
    }
    m_query = query;
    rebuildList();
}

QString WidgetGallery::footer() const
{
    return m_footer->text();
}

// Null for a kind that is filtered out or a size that is not in Offered. The pointer holds only
// until the next rebuildList, which replaces the buttons.
QPushButton *WidgetGallery::button(WidgetKind kind, WidgetSize size) const
{
    for (const Row *row : m_rows) {
        if (row->kind != kind)
            continue;
        for (qsizetype i = 0; i < qsizetype(std::size(Offered)); ++i) {
            if (Offered[i] == size)
                return row->buttons.value(i);
        }
    }
    return nullptr;
}

int WidgetGallery::livePreviews() const
{
    int live = 0;
    for (const Row *row : m_rows) {
        for (const ItemHost *preview : row->previews)
            live += preview->item() ? 1 : 0;
    }
    return live;
}

// Replaces every row, so pointers to earlier rows, previews and buttons end here. The steps are
// ordered: filter, drop the old records, build the widgets, place them, then set the buttons and
// start previews.
void WidgetGallery::rebuildList()
{
    m_shown = BoardEditing::galleryKinds(m_category, m_query);
    // The records go first because they point into the list that is about to be deleted.
    qDeleteAll(m_rows);
    m_rows.clear();
    if (m_list)
        m_list->deleteLater();
    m_list = new QWidget;
    auto *column = new QVBoxLayout(m_list);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(28);

    // Read from the settings on each rebuild, so new rows follow the theme as it is now.
    const Theme theme = BoardEditing::theme(m_defaults);
    const QColor ink = palette().color(QPalette::WindowText);
    if (m_shown.isEmpty()) {
        column->addSpacing(80 - 28);
        auto *none = FormSection::plainLabel(tr("No Results for \u201C%1\u201D").arg(m_query),
                                             m_list);
        none->setAlignment(Qt::AlignCenter);
        QFont big = none->font();
        big.setPointSizeF(big.pointSizeF() * 1.3);
        big.setBold(true);
        none->setFont(big);
        column->addWidget(none);
        auto *hint = FormSection::secondaryLabel(tr("Check the spelling or try a new search."),
                                                 m_list);
        hint->setAlignment(Qt::AlignCenter);
        column->addWidget(hint);
    }
    for (WidgetKind kind : std::as_const(m_shown)) {
        auto *row = new Row{kind, new QWidget(m_list), {}, {}};
        auto *rowLayout = new QVBoxLayout(row->widget);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(10);
        auto *label = new QHBoxLayout;
        label->setSpacing(6);
        auto *icon = new QLabel(row->widget);
        icon->setPixmap(symbolIcon(symbol(kind), ink, 18).pixmap(18, 18));
        label->addWidget(icon);
        auto *name = FormSection::plainLabel(title(kind), row->widget);
        QFont headline = name->font();
        headline.setBold(true);
        name->setFont(headline);
        label->addWidget(name);
        label->addStretch(1);
        rowLayout->addLayout(label);

        auto *strip = new Strip(theme.background.toColor(), row->widget);
        auto *sizes = new QHBoxLayout(strip);
        sizes->setContentsMargins(18, 18, 18, 18);
        sizes->setSpacing(18);
        for (WidgetSize size : Offered) {
            auto *sizeColumn = new QVBoxLayout;
            sizeColumn->setSpacing(6);
            // The host starts without an item; startVisiblePreviews gives it one when its row
            // comes into view.
            auto *preview = new ItemHost(m_clock, strip);
            // The fixed size keeps the row's height the same with or without an item, so starting
            // a preview never shifts the list.
            preview->setFixedSize(BoardEditing::previewSize(size).toSize());
            // The preview is a picture only; clicks meant for adding go to the button below it.
            preview->setAttribute(Qt::WA_TransparentForMouseEvents);
            Environment env;
            env.theme = theme;
            // The same 84 that previewSize uses for its own unit. The two constants must change
            // together, or the content would no longer match its frame.
            env.widgetUnit = Unit;
            // The batteries preview must not start the device survey.
            env.isCurrentFace = kind != WidgetKind::Batteries;
            preview->setEnvironment(env);
            // Aligned to the bottom so that previews of different heights stand on one line above
            // their buttons.
            sizeColumn->addWidget(preview, 0, Qt::AlignHCenter | Qt::AlignBottom);
            auto *add = new QPushButton(title(size), strip);
            add->setAccessibleName(tr("Add %1, %2").arg(title(kind), title(size)));
            add->setMinimumHeight(24);
            add->setCursor(Qt::PointingHandCursor);
            QFont caption = add->font();
            caption.setPointSizeF(caption.pointSizeF() * 0.85);
            caption.setWeight(QFont::Medium);
            add->setFont(caption);
            // kind and size are captured by value, since the loop variables are gone by the time
            // of a click.
            connect(add, &QPushButton::clicked, this, [this, kind, size] { clicked(kind, size); });
            sizeColumn->addWidget(add, 0, Qt::AlignHCenter);
            sizes->addLayout(sizeColumn);
            row->previews.append(preview);
            row->buttons.append(add);
        }
        sizes->addStretch(1);
        rowLayout->addWidget(strip);
        column->addWidget(row->widget);
        m_rows.append(row);
    }
    column->addStretch(1);
    // The scroll area takes ownership of the new list and deletes the one it held.
    m_scroll->setWidget(m_list);
    // Rows need their places before the ones in view can start.
    m_list->resize(m_scroll->viewport()->width(), m_list->sizeHint().height());
    // Runs the layout now instead of at the next event, because startVisiblePreviews reads each
    // row's geometry just below.
    column->activate();
    refreshButtons();
    startVisiblePreviews();
}

void WidgetGallery::refreshButtons()
{
    const QColor ink = palette().color(QPalette::WindowText);
    for (const Row *row : std::as_const(m_rows)) {
        for (qsizetype i = 0; i < row->buttons.size(); ++i) {
            const WidgetSize size = Offered[i];
            QPushButton *add = row->buttons.at(i);
            // Room depends on the size alone, so a size is enabled or disabled alike in every row.
            const bool fits = BoardEditing::hasRoom(m_board, size);
            add->setEnabled(fits);
            add->setIcon(symbolIcon(u"plus.circle.fill"_qs, fits ? ink : ink.darker(200), 12));
            add->setToolTip(fits ? tr("Add %1 at %2").arg(title(row->kind), title(size))
                                 : tr("No room for this size on %1. Remove a widget or choose "
                                      "a smaller size.")
                                       .arg(m_boardTitle));
            add->setStyleSheet(
                QStringLiteral("QPushButton { border: none; border-radius: 12px; padding: 0 8px;"
                               " background: rgba(%1, %2, %3, %4); }")
                    .arg(ink.red())
                    .arg(ink.green())
                    .arg(ink.blue())
                    .arg(fits ? 0.16 : 0.06));
        }
    }
    // Full means that not even a small widget fits. A board with room for a small but not a large
    // one disables the large buttons and keeps the normal footer.
    const bool full = !BoardEditing::hasRoom(m_board, WidgetSize::Small);
    m_footer->setText(BoardEditing::galleryFooter(m_added, full, m_boardTitle));
}

// Brings each preview in line with whether its row is in view: an item is made on entering and
// dropped on leaving. Calling it again without a change does nothing, so it can run on every
// scroll step.
void WidgetGallery::startVisiblePreviews()
{
    if (!m_list)
        return;
    // The visible part in the list's own coordinates, the same ones the rows' geometry uses.
    // Scrolled to 300 with a viewport 480 high, it covers 300 to 779.
    const QRect view(QPoint(0, m_scroll->verticalScrollBar()->value()),
                     m_scroll->viewport()->size());
    for (const Row *row : std::as_const(m_rows)) {
        // While the dialog is hidden no row counts as in view, so a rebuild then starts nothing.
        const bool inView = row->widget->geometry().intersects(view) && isVisible();
        for (qsizetype i = 0; i < row->previews.size(); ++i) {
            ItemHost *preview = row->previews.at(i);
            // Already in the wanted state; going on would restart a running preview.
            if (inView == (preview->item() != nullptr))
                continue;
            if (!inView) {
                preview->setItem(nullptr);
                continue;
            }
            // A throw-away widget at the size, with no look, glass or tint of its own.
            const auto [width, height] = span(Offered[i]);
            const WidgetInstance widget{QUuid::createUuid(),
                                        row->kind,
                                        GridRect{0, 0, width, height},
                                        {},
                                        {},
                                        {}};
            const WidgetView::Choice choice = WidgetView::choose(widget, m_defaults);
            // Glass and tint come from the board as it is when the preview starts. A tint that rgb
            // cannot turn into a colour is passed on as none.
            preview->setItem(std::make_unique<CardPreview>(
                WidgetView::makeItem(widget, choice, m_context, m_defaults),
                m_board.glass,
                rgb(m_board.tint) ? std::optional<QColor>(rgb(m_board.tint)->toColor())
                                  : std::nullopt));
        }
    }
}

void WidgetGallery::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The check on m_following keeps a repeated show from following twice. hideEvent lets the
    // handle go, so the next show follows afresh.
    if (m_context.nowPlaying && !m_following)
        m_following = m_context.nowPlaying->follow();
    startVisiblePreviews();
}

void WidgetGallery::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_following.reset();
}

void WidgetGallery::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    startVisiblePreviews();
}

void WidgetGallery::clicked(WidgetKind kind, WidgetSize size)
{
    // An absent callback or a refusal leaves the footer and buttons as they were.
    if (!m_add || !m_add(kind, size))
        return;
    // Stored before the refresh, which writes it to the footer. If the callback has already passed
    // in the new board through setBoard, this second refresh adds the sentence, along with the
    // note that the board is full when it is.
    m_added = BoardEditing::addedSentence(kind, size, m_boardTitle);
    refreshButtons();
}
