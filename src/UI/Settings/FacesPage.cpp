/*
 * Builds the faces page in two stacked parts: a list of faces that can be dragged and switched,
 * then a section for each settings slot that has content. The list keeps no state of its own.
 * Drags and switches are sent to FaceListModel, whose changed signal makes showFaces rebuild the
 * rows from the model. Both edits are queued, because the rebuild destroys the widgets that are
 * still sending the signal.
 */
#include "UI/Settings/FacesPage.h"

#include "Core/Faces/FaceListModel.h"
#include "Core/Faces/FaceSymbol.h"
#include "Faces/Kit/Symbols.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/ControlAccessible.h"
#include "UI/Kit/IconBadge.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsContext.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

constexpr int RowHeight = 36;
const char s_weatherLicence[] = "https://api.met.no/doc/License";

// The footnote is read only for a slot with a header: content that brings its own section is
// placed on the page bare, with no FormSection made here to carry one.
struct Slot
{
    SettingsSlot slot;
    const char *header; // null: the section brings its own
    const char *footnote;
};

// The order here is the order on the page.
const Slot s_slots[] = {
    {SettingsSlot::Clock, "Clock", nullptr},
    {SettingsSlot::AnalogClock, "Analog Clock", nullptr},
    {SettingsSlot::WorldClocks, "World Clocks", nullptr},
    {SettingsSlot::Calendar, "Calendar", nullptr},
    {SettingsSlot::Weather, "Weather", nullptr},
    {SettingsSlot::NowPlaying, nullptr, nullptr},
    {SettingsSlot::Timers,
     "Timers",
     "Start a timer, stopwatch or Pomodoro from the face. If one ends while the display is off, "
     "a notification tells you."},
    {SettingsSlot::Photos, "Photos", nullptr},
    {SettingsSlot::Note, "Note", "The three widget boards are laid out under Widgets."},
};

} // namespace

// The leading :: is needed: a plain symbol(face) would find this member first and call itself
// without end.
QString FacesPage::symbol(Face face)
{
    return ::symbol(face);
}

FacesPage::FacesPage(SettingsContext &context, QWidget *parent)
    : QWidget(parent)
    , m_faces(context.faces)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Without a model m_list stays null and the page holds only the slots. The list comes first
    // because both calls append to the same layout.
    if (m_faces)
        addFaceList();
    addSlots(context);
}

// Null for a face that has no row. The pointer is good only until the next showFaces, which
// replaces the switches.
BrandSwitch *FacesPage::switchFor(Face face) const
{
    return m_switches.value(face);
}

void FacesPage::addFaceList()
{
    auto *section = new FormSection(QString(), this);
    layout()->addWidget(section);
    m_list = new QListWidget;
    m_list->setDragDropMode(QAbstractItemView::InternalMove);
    m_list->setDefaultDropAction(Qt::MoveAction);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAccessibleName(tr("Faces"));
    // Each row reads as the face's name and whether it is on.
    ControlAccessible::exposeRows(m_list);
    section->addRow(m_list);
    section->setFootnote(
        tr("Drag to change the order. The display shows the faces that are on, swiping left to "
           "right; swipe up or down to change the look of a clock, World Clocks, Calendar or Now "
           "Playing."));
    // The model saves the move; its change rebuilds the rows.
    connect(m_list->model(),
            &QAbstractItemModel::rowsMoved,
            this,
            [this](const QModelIndex &, int start, int end, const QModelIndex &, int row) {
                // Rows start to end are inclusive, and row is the insertion point counted before
                // the move: dragging the first of three rows to the bottom gives from = {0} and
                // row = 3.
                QList<int> from;
                for (int i = start; i <= end; ++i)
                    from.append(i);
                // Queued so that the list finishes its own drop first; a rebuild from inside
                // rowsMoved would clear the items it is still working on.
                QMetaObject::invokeMethod(
                    this, [this, from, row] { m_faces->move(from, row); }, Qt::QueuedConnection);
            });
    connect(m_faces, &FaceListModel::changed, this, &FacesPage::showFaces);
    showFaces();
}

void FacesPage::showFaces()
{
    const FaceList &faces = m_faces->list();
    const QList<Face> enabled = faces.enabled();
    // Clearing the list discards the row widgets and the switches in them, so the map must be
    // emptied with it or it would hold dangling pointers.
    m_list->clear();
    m_switches.clear();
    for (Face face : faces.order) {
        auto *item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, RowHeight));
        // The item has no text of its own, since the title is drawn by the row widget, so a screen
        // reader gets it from this role.
        item->setData(Qt::AccessibleTextRole, title(face));
        auto *row = new QWidget;
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(4, 2, 4, 2);
        layout->addWidget(new IconBadge(symbol(face), 22, row));
        layout->addWidget(FormSection::plainLabel(title(face), row), 1);
        auto *toggle = FormSection::makeSwitch(row);
        toggle->setCheckable(true);
        toggle->setAccessibleName(title(face));
        toggle->setChecked(faces.on.contains(face));
        // The last face that is on stays on.
        toggle->setEnabled(!(enabled.size() == 1 && enabled.first() == face));
        // Connected after setChecked, so filling in the state does not write it back to the model.
        // The call is queued because the change it causes can delete this switch while it is still
        // emitting toggled.
        connect(toggle, &QAbstractButton::toggled, this, [this, face](bool on) {
            QMetaObject::invokeMethod(
                this, [this, face, on] { m_faces->set(face, on); }, Qt::QueuedConnection);
        });
        layout->addWidget(toggle);
        ControlAccessible::markRow(row, toggle);
        m_list->setItemWidget(item, row);
        m_switches.insert(face, toggle);
    }
    // The scroll bar is off, so the list must be tall enough for every row: five faces give 36 * 5
    // + 4 = 184 pixels.
    m_list->setFixedHeight(RowHeight * int(faces.order.size()) + 4);
}

void FacesPage::addSlots(SettingsContext &context)
{
    for (const Slot &slot : s_slots) {
        // Made without a parent; setParent or addRow below takes ownership. A null result leaves
        // the slot out, header included.
        QWidget *content = context.sections.make(slot.slot, *context.defaults, nullptr);
        if (!content)
            continue;
        if (!slot.header) {
            content->setParent(this);
            layout()->addWidget(content);
            continue;
        }
        auto *section = new FormSection(tr(slot.header), this);
        section->addRow(content);
        if (slot.footnote)
            section->setFootnote(tr(slot.footnote));
        if (slot.slot == SettingsSlot::Weather) {
            // The one rich text on the page: a fixed link, no outside text.
            QLabel *credit = section->footnote();
            // Footnotes are created as plain text, which would show the tags literally, so the
            // format has to change for the link to work.
            credit->setTextFormat(Qt::RichText);
            credit->setOpenExternalLinks(true);
            credit->setText(QStringLiteral("Weather data from <a href=\"%1\">MET Norway</a>, under "
                                           "CC BY 4.0.")
                                .arg(QLatin1String(s_weatherLicence)));
            // The text was set on the label directly and not through setFootnote, so the label is
            // still hidden from its construction.
            credit->show();
        }
        layout()->addWidget(section);
    }
}
