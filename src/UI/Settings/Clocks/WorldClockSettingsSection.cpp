/*
 * Edits the list of world clock cities, which is stored as one comma-separated text. Dragging,
 * removing and adding each work out a new text from the stored one and hand it to write; the
 * changed signal then runs rebuild, which makes all rows anew. The widgets therefore never hold
 * the truth about the order. Below the list, searchFor keeps m_results and m_resultButtons in the
 * same order, and eventFilter relies on that to move between them and to choose by keyboard.
 */
#include "UI/Settings/Clocks/WorldClockSettingsSection.h"

#include "Core/Clocks/WorldCities.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Clocks/WorldClocksFace.h"
#include "Faces/Kit/Symbols.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Settings/Clocks/FaceStylePicker.h"
#include "UI/Settings/FormSection.h"

#include <QAbstractItemModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QString spaced(QString text)
{
    return text.replace(QLatin1Char('_'), QLatin1Char(' '));
}

QIcon plusIcon(const QColor &tint)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::draw(painter, QRectF(0, 0, 32, 32), QStringLiteral("plus.circle"), tint);
    painter.end();
    return QIcon(pixmap);
}

} // namespace

WorldClockSettingsSection::WorldClockSettingsSection(Defaults &defaults, QWidget *parent)
    : QWidget(parent)
    , m_defaults(defaults)
    , m_list(new QListWidget(this))
    , m_full(new QLabel(tr("Six cities fit on the face. Remove one to add another."), this))
    , m_adding(new QWidget(this))
    , m_search(new QLineEdit(m_adding))
    , m_resultRows(new QVBoxLayout)
{
    // The settings page heads the section with the face's title.
    QVBoxLayout *column = FormSection::rowsOf(this);
    column->setSpacing(6);
    column->addWidget(new FaceStylePicker(Face::WorldClocks, defaults, this));

    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Each city reads as its row, its Remove button inside.
    ControlAccessible::exposeRows(m_list);
    column->addWidget(m_list);
    // The stored text still has the order from before the drag, so the move is repeated on it.
    // With three cities, dragging the first to the end reports from 0 and to 3, which becomes 2;
    // dragging the last to the top reports 2 and 0, which stays 0.
    connect(m_list->model(),
            &QAbstractItemModel::rowsMoved,
            this,
            [this](const QModelIndex &, int from, int, const QModelIndex &, int to) {
                // The model counts the destination before the move. The list
                // is rebuilt from the stored text once the drop has ended.
                const QString saved = moved(ids(), from, to > from ? to - 1 : to);
                // Writing at once would lead to rebuild clearing the list while it is still moving
                // its rows.
                QTimer::singleShot(0, this, [this, saved] { write(saved); });
            });

    m_full->setTextFormat(Qt::PlainText);
    m_full->setForegroundRole(QPalette::PlaceholderText);
    m_full->setWordWrap(true);
    column->addWidget(m_full);

    QVBoxLayout *adding = FormSection::rowsOf(m_adding);
    m_search->setPlaceholderText(tr("Search, such as Paris or Mumbai"));
    m_search->setMinimumWidth(240);
    adding->addWidget(FormSection::labelledRow(tr("Add a city"), m_search, {}, m_adding));
    adding->addLayout(m_resultRows);
    column->addWidget(m_adding);
    connect(m_search, &QLineEdit::textChanged, this, &WorldClockSettingsSection::searchFor);
    // The filter lets Down and Enter in the field reach the results.
    m_search->installEventFilter(this);

    rebuild();
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == SettingKey::worldCities)
            rebuild();
    });
}

QString WorldClockSettingsSection::removed(const QStringList &ids, int row)
{
    // The last city stays: a list of one comes back unchanged, as it does for a row out of range.
    if (ids.size() <= 1 || row < 0 || row >= ids.size())
        return ids.join(QLatin1Char(','));
    QStringList rest = ids;
    rest.removeAt(row);
    return rest.join(QLatin1Char(','));
}

QString WorldClockSettingsSection::moved(const QStringList &ids, int from, int to)
{
    QStringList result = ids;
    // QList::move needs both positions inside the list; any other pair leaves the order as it was.
    if (from >= 0 && from < result.size() && to >= 0 && to < result.size())
        result.move(from, to);
    return result.join(QLatin1Char(','));
}

QString WorldClockSettingsSection::added(const QStringList &ids, const QString &id)
{
    QStringList result = ids;
    // Only ids the system knows: a stored id becomes a zone, and a zone
    // built from any other text may open a file by that path.
    if (WorldCities::zone(id) && !result.contains(id))
        result.append(id);
    return result.join(QLatin1Char(','));
}

QString WorldClockSettingsSection::rowTitle(const QString &id)
{
    return WorldCities::cityName(id) + QStringLiteral(" — ") + spaced(id);
}

QStringList WorldClockSettingsSection::ids() const
{
    // Every edit starts from this fresh reading of the setting, not from the rows on screen.
    return WorldClocksFace::ids(m_defaults.string(SettingKey::worldCities));
}

void WorldClockSettingsSection::write(const QString &saved)
{
    m_defaults.setString(SettingKey::worldCities, saved);
}

void WorldClockSettingsSection::choose(const QString &id)
{
    // Nothing may use id after this call. Enter in the search field passes a reference into
    // m_results, and the rebuild that follows a write replaces that list.
    write(added(ids(), id));
    m_search->clear();
}

void WorldClockSettingsSection::rebuild()
{
    const QStringList list = ids();
    m_list->clear();
    for (int row = 0; row < list.size(); ++row) {
        const QString &id = list[row];
        auto *item = new QListWidgetItem(m_list);
        item->setData(Qt::UserRole, id);
        auto *widget = new QWidget;
        widget->setAccessibleName(WorldCities::cityName(id));
        ControlAccessible::markRow(widget);
        auto *line = new QHBoxLayout(widget);
        auto *names = new QLabel(widget);
        names->setTextFormat(Qt::PlainText);
        names->setText(WorldCities::cityName(id) + QLatin1Char('\n') + spaced(id));
        line->addWidget(names, 1);
        auto *remove = new QPushButton(tr("Remove"), widget);
        // Matches the rule in removed, which would refuse to take away the only city.
        remove->setEnabled(list.size() != 1);
        remove->setAccessibleName(tr("Remove ") + WorldCities::cityName(id));
        // The row number stays right because a change of the stored list makes new buttons with
        // new numbers.
        connect(remove, &QPushButton::clicked, this, [this, row] { write(removed(ids(), row)); });
        line->addWidget(remove);
        // The list does not measure an item's widget by itself; the height summed up below is
        // taken from this hint as well.
        item->setSizeHint(widget->sizeHint());
        m_list->setItemWidget(item, widget);
    }
    // As tall as its rows: the page scrolls, not the list.
    int height = 2 * m_list->frameWidth();
    // With a frame of 1 and three rows of 40 the height comes to 2 + 120 = 122.
    for (int row = 0; row < m_list->count(); ++row)
        height += m_list->item(row)->sizeHint().height();
    m_list->setFixedHeight(height);
    const bool full = list.size() >= MaximumCities;
    m_full->setVisible(full);
    m_adding->setVisible(!full);
    if (full)
        m_search->clear();
    // The search depends on the stored cities as well as on the query, so it runs again even when
    // the text in the field has not changed.
    searchFor(m_search->text());
}

void WorldClockSettingsSection::searchFor(const QString &query)
{
    // Emptied before the buttons are deleted, so that the list never points at one that is gone.
    m_resultButtons.clear();
    while (QLayoutItem *item = m_resultRows->takeAt(0)) {
        // takeAt hands over the layout item, and deleting that item does not delete its widget, so
        // both are deleted here.
        delete item->widget();
        delete item;
    }
    m_results = WorldCities::search(query, ids(), SearchLimit);
    const QIcon plus = plusIcon(palette().color(QPalette::ButtonText));
    for (const QString &id : m_results) {
        auto *button = new QPushButton(plus, rowTitle(id), m_adding);
        button->setFlat(true);
        button->setStyleSheet(QStringLiteral("text-align: left"));
        // The id is captured by value, because the next search replaces m_results while this
        // button's handler may still need it.
        connect(button, &QPushButton::clicked, this, [this, id] { choose(id); });
        button->installEventFilter(this);
        m_resultButtons.append(button);
        m_resultRows->addWidget(button);
    }
}

bool WorldClockSettingsSection::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_search) {
        // Other keys go on to the field, and so do Down and Enter when there is no result to act
        // on.
        if (m_results.isEmpty() || (key != Qt::Key_Down && !enter))
            return false;
        if (enter)
            choose(m_results.first());
        else
            m_resultButtons.first()->setFocus(Qt::TabFocusReason);
        return true;
    }
    // An object that is not a result button gives -1 and is left to the base class.
    const int at = int(m_resultButtons.indexOf(qobject_cast<QWidget *>(watched)));
    if (at < 0)
        return QWidget::eventFilter(watched, event);
    if (enter) {
        // Choosing rebuilds the results, this button among them: once it
        // is done with the key, and then typing goes on in the field.
        QMetaObject::invokeMethod(
            this,
            [this, id = m_results.value(at)] {
                choose(id);
                m_search->setFocus(Qt::OtherFocusReason);
            },
            Qt::QueuedConnection);
        return true;
    }
    // On the last result Down is not taken here and goes on to the button itself.
    if (key == Qt::Key_Down && at + 1 < m_resultButtons.size()) {
        m_resultButtons.at(at + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    // Up from the first result leads back to the search field.
    if (key == Qt::Key_Up) {
        QWidget *above = at > 0 ? m_resultButtons.at(at - 1) : m_search;
        above->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}
