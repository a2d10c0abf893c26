/*
 * Runs a page whose visible state is derived from the stored board document. Edits from the
 * canvas, the pickers, the inspector and the gallery meet in write(), which stores a new document
 * text. The resulting Defaults::changed signal for the boards key leads to rebuild(), which reads
 * the document again and refreshes the controls, so write() itself updates no widget. Only the
 * face being edited and the picked id are kept between rebuilds, and changing either one calls
 * rebuild() directly. The text sections for days since, status and countdown write to their own
 * keys and bypass the document.
 */
#include "UI/Settings/Widgets/WidgetSettings.h"

#include "Core/Calendar/CalendarModel.h"
#include "Core/Faces/FaceListModel.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/Time/SystemClock.h"
#include "Faces/Backdrops/BackdropView.h"
#include "UI/Kit/BrandSwitch.h"
#include "UI/Kit/SegmentedControl.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsBinding.h"
#include "UI/Settings/SettingsContext.h"
#include "UI/Settings/Widgets/BoardCanvas.h"
#include "UI/Settings/Widgets/BoardEditing.h"
#include "UI/Settings/Widgets/WidgetGallery.h"
#include "UI/Settings/Widgets/WidgetInspector.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTimeZone>
#include <QVBoxLayout>

namespace {

const QString s_boards = QString::fromLatin1(SettingKey::widgetBoards);
const QString s_newerNote = QStringLiteral(
    "These boards were saved by a newer Velmarch. Update to edit them.");
const QString s_dragNote = QStringLiteral(
    "Drag a widget to move it; dropped on another, the two change places. Click one to change it "
    "below. Its place among the faces is under Faces.");

// A text field on a String key, both ways.
QLineEdit *textField(Defaults &defaults, const char *key, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    const QString name = QString::fromLatin1(key);
    field->setText(defaults.string(name));
    // textEdited fires for typing and not for setText, so text arriving from the defaults is not
    // written back.
    QObject::connect(field,
                     &QLineEdit::textEdited,
                     &defaults,
                     [&defaults, name](const QString &text) { defaults.setString(name, text); });
    // The field is the context object, so this connection ends with the field when its section is
    // deleted.
    QObject::connect(&defaults,
                     &Defaults::changed,
                     field,
                     [field, &defaults, name](const QString &k) {
                         // The comparison matters while typing: the field's own write can come
                         // back as a change with the same text, and calling setText then would
                         // throw the cursor to the end.
                         if (k == name && field->text() != defaults.string(name))
                             field->setText(defaults.string(name));
                     });
    field->setMinimumWidth(220);
    return field;
}

} // namespace

// The context may lack a job store or a clock, and the page then owns one itself. The initialisers
// depend on the member order in the header: m_ownJobs and m_ownClock must exist before
// m_faceContext and m_clock, which refer to them. The rest builds the sections from top to bottom,
// connects them, and ends with a first rebuild() that fills in the values.
WidgetSettings::WidgetSettings(SettingsContext &context, QWidget *parent)
    : QWidget(parent)
    , m_defaults(*context.defaults)
    , m_ownJobs(context.jobs ? nullptr : std::make_unique<JobStore>())
    , m_ownClock(context.clock ? nullptr : std::make_unique<SystemClock>())
    // Hosts only read the clock.
    , m_clock(context.clock ? const_cast<Clock *>(context.clock) : m_ownClock.get())
    , m_faceContext(context.faceContext(context.jobs ? *context.jobs : *m_ownJobs))
    , m_faces(context.faces)
    , m_layout(new QVBoxLayout(this))
    , m_top(new FormSection(QString(), this))
    , m_boardSection(new FormSection(tr("Board"), this))
{
    m_faceContext.defaults = &m_defaults;
    // Calendar access is settled at once from the calendar folder; a device
    // battery read has no reader on this system yet.
    requestAccess = [calendar = context.calendar](Access access) {
        if (access == Access::Calendar && calendar)
            calendar->requestAccess();
    };
    // m_now must be set before the first rebuild() below, because the date sections made there
    // read the time through it.
    const Clock *clock = m_clock;
    m_now = [clock] { return clock->now(); };

    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(8);

    // Section 1: the board picker, the canvas and the display switch.
    auto *segments = new QWidget;
    auto *segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 6, 0, 6);
    segmentRow->setSpacing(0);
    segmentRow->addStretch(1);
    m_boards = new SegmentedControl(segments);
    m_boards->setAccessibleName(tr("Board"));
    // Each segment carries its face as an integer, which is how setFace() and boardButton() find a
    // segment and how the click handler gets the face back.
    for (Face board : {Face::Board1, Face::Board2, Face::Board3}) {
        QAbstractButton *segment = m_boards->addSegment(title(board), int(board));
        segment->setMinimumWidth(110);
        // Read apart from the sidebar's page of the same name.
        segment->setAccessibleName(tr("%1 board").arg(title(board)));
    }
    m_boards->setCurrentIndex(m_boards->findData(int(m_face)));
    connect(m_boards, &SegmentedControl::activated, this, [this] {
        setFace(Face(m_boards->currentData().toInt()));
    });
    segmentRow->addWidget(m_boards);
    segmentRow->addStretch(1);
    m_top->addRow(segments);

    m_canvas = new BoardCanvas(m_faceContext, m_defaults, *m_clock);
    // The backdrop needs both services; if either is missing the canvas goes without one.
    if (context.backdropPower && context.reselection)
        m_canvas->setBackdrop(std::make_unique<BackdropView>(m_defaults,
                                                             *context.backdropPower,
                                                             *context.reselection));
    // The canvas only reports what the user did. A pick or a move takes the same path as one from
    // the inspector, and the canvas gets its new board back from rebuild().
    m_canvas->onPick = [this](const QUuid &id) { pick(id); };
    m_canvas->onMove = [this](const QUuid &id, qint64 column, qint64 row) {
        write([id, column, row](WidgetBoard &fresh) { fresh.move(id, column, row); });
    };
    auto *canvasRow = new QWidget;
    auto *canvasLayout = new QVBoxLayout(canvasRow);
    canvasLayout->setContentsMargins(0, 8, 0, 8);
    canvasLayout->addWidget(m_canvas);
    m_top->addRow(canvasRow);

    // Without a face list there is no switch, so m_show stays null and refreshShowSwitch() has to
    // allow for that.
    if (m_faces) {
        m_show = m_top->addSwitch(tr("Show this board on the display"));
        // clicked comes from the user and not from setChecked. The refresh after set() puts the
        // switch back to what the list holds, in case the list did not take the change.
        connect(m_show, &QAbstractButton::clicked, this, [this](bool on) {
            m_faces->set(m_face, on);
            refreshShowSwitch();
        });
        connect(m_faces, &FaceListModel::changed, this, &WidgetSettings::refreshShowSwitch);
    }
    m_layout->addWidget(m_top);

    // Section 2: the board's glass, tint, reset and add.
    m_glass = m_boardSection->addPicker(tr("Glass"));
    // Read apart from the widget's own glass and tint below.
    m_glass->setAccessibleName(tr("Board glass"));
    for (WidgetGlass glass : allWidgetGlasses())
        m_glass->addItem(BoardEditing::glassTitle(glass), storedName(glass));
    connect(m_glass, &QComboBox::activated, this, [this](int index) {
        const std::optional<WidgetGlass> glass = widgetGlassFromStoredName(
            m_glass->itemData(index).toString());
        // The board's glass is a plain value with no empty state, so a name that does not parse is
        // dropped and not stored, unlike in the widget's own picker.
        if (glass)
            write([glass](WidgetBoard &fresh) { fresh.glass = *glass; });
    });
    m_tint = m_boardSection->addPicker(tr("Tint"));
    m_tint->setAccessibleName(tr("Board tint"));
    for (WidgetTint tint : allWidgetTints())
        m_tint->addItem(title(tint), storedName(tint));
    connect(m_tint, &QComboBox::activated, this, [this](int index) {
        const std::optional<WidgetTint> tint = widgetTintFromStoredName(
            m_tint->itemData(index).toString());
        if (tint)
            write([tint](WidgetBoard &fresh) { fresh.tint = *tint; });
    });
    auto *countRow = new QWidget;
    auto *actionRow = new QHBoxLayout(countRow);
    actionRow->setContentsMargins(0, 4, 0, 4);
    // The label starts empty; rebuild() fills in the count.
    m_count = FormSection::plainLabel(QString(), countRow);
    actionRow->addWidget(m_count, 1);
    auto *reset = new QPushButton(tr("Reset Board\u2026"), countRow);
    reset->setToolTip(tr("Back to the board a new copy of Velmarch starts with"));
    connect(reset, &QPushButton::clicked, this, &WidgetSettings::confirmReset);
    auto *addButton = new QPushButton(tr("Add Widget\u2026"), countRow);
    addButton->setToolTip(tr("Choose from every widget, at each of its sizes"));
    connect(addButton, &QPushButton::clicked, this, &WidgetSettings::openGallery);
    actionRow->addWidget(reset);
    actionRow->addWidget(addButton);
    m_boardSection->addRow(countRow);
    m_layout->addWidget(m_boardSection);
    // Sections come and go above this; the page keeps to the top.
    m_layout->addStretch(1);

    // The one route by which a stored edit reaches the page, whether it was made here or
    // elsewhere. Other keys are ignored, so typing in a shared text field does not rebuild the
    // page.
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_boards)
            rebuild();
    });
    rebuild();
    refreshShowSwitch();
}

// Child widgets are deleted by the QWidget base destructor, after this class's own members are
// gone. The gallery was handed m_faceContext, the clock and a callback into this page, so it is
// deleted here while they still exist. The QPointer is null when the gallery has already been
// closed and deleted.
WidgetSettings::~WidgetSettings()
{
    if (m_gallery)
        delete m_gallery.data();
}

// Parses the stored text on each call, so the result is a snapshot that later edits do not change.
WidgetBoard WidgetSettings::board() const
{
    return BoardDocument::shown(m_defaults.storedString(s_boards)).board(m_face);
}

bool WidgetSettings::isNewer() const
{
    return BoardDocument::isNewer(m_defaults.storedString(s_boards));
}

// Faces that are not boards are ignored. An open gallery is closed because it was built with the
// title and board of the previous face. The picked id is kept as it is, and rebuild() asks
// BoardEditing::shown which widget, if any, it means on the new board.
void WidgetSettings::setFace(Face face)
{
    if (!isBoard(face))
        return;
    // m_face has to change before rebuild() and refreshShowSwitch(), which both read it.
    m_face = face;
    m_boards->setCurrentIndex(m_boards->findData(int(face)));
    if (m_gallery)
        m_gallery->close();
    rebuild();
    refreshShowSwitch();
}

// The id is not checked here; rebuild() resolves it against the stored board.
void WidgetSettings::pick(const QUuid &id)
{
    m_picked = id;
    rebuild();
}

QAbstractButton *WidgetSettings::boardButton(Face face) const
{
    return m_boards->segment(m_boards->findData(int(face)));
}

QLabel *WidgetSettings::footnote() const
{
    return m_top->footnote();
}

// Reads the stored text at the moment of the edit, lets BoardDocument::edited run the change on
// the current face's board, and stores the text it returns. An empty result means nothing is
// stored, and so no rebuild follows. Callers such as add() rely on the change having run, if it
// runs at all, by the time this returns.
void WidgetSettings::write(const std::function<void(WidgetBoard &)> &change)
{
    const std::optional<QString> stored = m_defaults.storedString(s_boards);
    const std::optional<QString> text = BoardDocument::edited(stored, m_face, change);
    // An edit rewrites the whole document from what this version read; what
    // it could not read is kept aside first.
    if (text)
        BoardDocument::store(m_defaults, *text);
}

// Places the widget, then picks it, then asks for access. The order matters: the pick can only be
// resolved once the widget is stored, and a widget that found no place must not prompt for access.
// False means nothing was placed, and the earlier pick stands.
bool WidgetSettings::add(WidgetKind kind, WidgetSize size)
{
    std::optional<QUuid> placed;
    // Capturing by reference works because the change runs inside this call. If it does not run,
    // or the board has no room, placed stays empty.
    write([&](WidgetBoard &fresh) {
        if (const std::optional<WidgetInstance> widget = fresh.add(kind, size))
            placed = widget->id;
    });
    if (!placed)
        return false;
    pick(*placed);
    const Access needed = access(kind);
    if (needed != Access::None && requestAccess)
        requestAccess(needed);
    return true;
}

// Finds the standard board whose id equals the stored name of the current face and replaces the
// whole board with it, widgets, glass and tint included. It goes through write() like other edits,
// so the page follows by the same signal. If no standard board has that id, nothing is written.
void WidgetSettings::resetBoard()
{
    const QString id = storedName(m_face);
    for (const WidgetBoard &standard : BoardDocument::standard().boards) {
        if (standard.id == id) {
            write([standard](WidgetBoard &fresh) { fresh = standard; });
            return;
        }
    }
}

// Asks first, with Cancel as the default button so that pressing Return does not reset. Only a
// click on the reset button itself leads to resetBoard(); closing the box by other means leaves
// the board alone.
void WidgetSettings::confirmReset()
{
    QMessageBox box(this);
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(tr("Reset %1 to the board Velmarch starts with?").arg(title(m_face)));
    box.setInformativeText(tr("Its widgets and their places, glass and looks go back to the "
                              "standard ones. This can't be undone."));
    QPushButton *reset = box.addButton(tr("Reset Board"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    if (box.clickedButton() == reset)
        resetBoard();
}

// Keeps to one gallery at a time: a second call raises the open one. The board passed in is a
// copy, which rebuild() replaces through setBoard() after each change. The callback returns the
// result of add(), so the gallery learns whether the widget found a place.
void WidgetSettings::openGallery()
{
    if (m_gallery) {
        m_gallery->raise();
        return;
    }
    m_gallery = new WidgetGallery(
        board(),
        title(m_face),
        m_faceContext,
        m_defaults,
        *m_clock,
        [this](WidgetKind kind, WidgetSize size) { return add(kind, size); },
        this);
    // The dialog deletes itself on closing and open() returns at once, so m_gallery is a QPointer:
    // it turns null on deletion, and the next call then builds a new gallery.
    m_gallery->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_gallery, &QDialog::finished, m_gallery, &QWidget::close);
    m_gallery->open();
}

// Kinds not listed fall to None, so a new kind that reads the calendar or batteries has to be
// added here, or add() will not ask for access.
WidgetSettings::Access WidgetSettings::access(WidgetKind kind)
{
    switch (kind) {
    case WidgetKind::Calendar:
    case WidgetKind::Reminders:
    case WidgetKind::UpNext:
    case WidgetKind::MonthDots:
    case WidgetKind::Agenda:
    case WidgetKind::WeekAhead:
    case WidgetKind::DailyBrief:
        return Access::Calendar;
    case WidgetKind::Batteries:
        return Access::Batteries;
    default:
        return Access::None;
    }
}

// Cuts the moment down to its hour and adds 3600 seconds: 14:20 becomes 14:00 and then 15:00,
// exactly 14:00 also gives 15:00, and 23:40 gives 00:00 of the next day. The time zone is carried
// over from the input.
QDateTime WidgetSettings::nextHour(const QDateTime &now)
{
    // The start of this hour plus an hour lands on the next existing full
    // hour, also across a change of the clocks.
    const QDateTime hour(now.date(), QTime(now.time().hour(), 0), now.timeZone());
    const QDateTime next = hour.addSecs(3600);
    // If the result is invalid or not later than now, now itself is returned, so the caller does
    // not get a moment in the past.
    return next.isValid() && next > now ? next : now;
}

// Compares with the header text as displayed, so the argument has to be in the current
// translation. Sections that do not exist at the moment are null and skipped.
FormSection *WidgetSettings::textSection(const QString &header) const
{
    for (FormSection *section : {m_daysSince, m_status, m_countdown}) {
        if (section && section->header() && section->header()->text() == header)
            return section;
    }
    return nullptr;
}

void WidgetSettings::refreshShowSwitch()
{
    if (!m_show || !m_faces)
        return;
    const FaceList &list = m_faces->list();
    // Signals are held back while the state is copied from the list, so that nothing connected to
    // the switch takes this for a user's action.
    const QSignalBlocker quiet(m_show);
    m_show->setChecked(list.on.contains(m_face));
    // Disabled when the list's enabled faces are exactly this one, so the last remaining face
    // can't be switched off here.
    m_show->setEnabled(list.enabled() != QList<Face>{m_face});
}

// Brings the page in line with the stored document, from top to bottom: canvas, board pickers,
// inspector, then the text sections. It runs at construction, after a stored change, and on a new
// face or pick, so it must cope with widgets that already exist.
void WidgetSettings::rebuild()
{
    // Read once, so that the board shown and the newer flag describe the same text.
    const std::optional<QString> stored = m_defaults.storedString(s_boards);
    const BoardDocument document = BoardDocument::shown(stored);
    const WidgetBoard board = document.board(m_face);
    const bool newer = BoardDocument::isNewer(stored);
    // Turns the remembered id into a widget that is on this board, or nothing. The canvas and the
    // inspector both use this result, not m_picked, so they agree on the widget.
    const std::optional<WidgetInstance> shown = BoardEditing::shown(board, m_picked);

    m_canvas->setBoard(board, shown ? std::optional<QUuid>(shown->id) : std::nullopt);
    // Boards from a newer version are shown but not editable: the canvas, the board section and
    // the inspector are all disabled, and the footnote says why.
    m_canvas->setEnabled(!newer);
    m_top->setFootnote(newer ? s_newerNote : s_dragNote);

    m_boardSection->setEnabled(!newer);
    m_glass->setCurrentIndex(m_glass->findData(storedName(board.glass)));
    m_tint->setCurrentIndex(m_tint->findData(storedName(board.tint)));
    // The tint row is shown only for these three glasses. Hiding it leaves the stored tint
    // untouched, so it is back when one of them is chosen again.
    const bool tinted = board.glass == WidgetGlass::Liquid || board.glass == WidgetGlass::Frosted
                        || board.glass == WidgetGlass::Tinted;
    FormSection::rowOf(m_tint)->setVisible(tinted);
    m_count->setText(BoardEditing::countLabel(board.widgets.size()));
    if (m_gallery)
        m_gallery->setBoard(board);

    // The inspector is made afresh from what is stored; the old one may be
    // the sender of this very change, so it goes later.
    int at = m_layout->indexOf(m_boardSection) + 1;
    if (m_inspector) {
        m_inspector->hide();
        m_layout->removeWidget(m_inspector);
        m_inspector->deleteLater();
        m_inspector = nullptr;
    }
    // From here on, at is the layout index for the next section. With the top section at 0 and the
    // board section at 1 it starts at 2; an inspector takes 2 and moves it to 3, a days-since
    // section takes 3 and moves it to 4, and without a status section the countdown goes in at 4,
    // ahead of the stretch.
    if (shown) {
        m_inspector = new WidgetInspector(
            *shown, board, [this](const WidgetInspector::Change &change) { write(change); }, this);
        m_inspector->setEnabled(!newer);
        m_layout->insertWidget(at++, m_inspector);
        m_inspector->show();
    }

    // The shared texts, for the kinds on any board.
    QSet<WidgetKind> inUse;
    // All boards are searched, not just the one shown, because a text is shared: its section must
    // stay while another board still uses the kind.
    for (const WidgetBoard &each : document.boards) {
        for (const WidgetInstance &widget : each.widgets)
            inUse.insert(widget.kind);
    }
    // Makes a section when its kind comes into use and drops it when the last such widget goes.
    // One that is still wanted is left alone, not rebuilt, so a field in it keeps its focus and
    // cursor while the page refreshes around it. The section pointer is taken by reference so that
    // the member itself is updated.
    const auto keep =
        [&](FormSection *&section, bool wanted, FormSection *(WidgetSettings::*make)()) {
            if (wanted && !section) {
                section = (this->*make)();
                m_layout->insertWidget(at, section);
                section->show();
            } else if (!wanted && section) {
                section->hide();
                section->deleteLater();
                section = nullptr;
            }
            // Moves past the section whether it is new or old, which keeps the order of days
            // since, status, countdown.
            if (section)
                at = m_layout->indexOf(section) + 1;
        };
    keep(m_daysSince, inUse.contains(WidgetKind::DaysSince), &WidgetSettings::makeDaysSince);
    keep(m_status, inUse.contains(WidgetKind::Status), &WidgetSettings::makeStatus);
    keep(m_countdown, inUse.contains(WidgetKind::Countdown), &WidgetSettings::makeCountdown);
}

FormSection *WidgetSettings::makeDaysSince()
{
    auto *section = new FormSection(tr("Days Since"), this);
    section->addLabelled(tr("Title"), textField(m_defaults, SettingKey::daysSinceTitle, section));
    auto *since = new QDateEdit(section);
    since->setCalendarPopup(true);
    const QString key = QString::fromLatin1(SettingKey::daysSinceDate);
    const double stored = m_defaults.doubleValue(key);
    // The date is stored as seconds since the epoch, and zero or less counts as not set: today is
    // shown but not stored.
    const QDateTime shown = stored > 0 ? QDateTime::fromSecsSinceEpoch(qint64(stored)) : m_now();
    // Set before the signal is connected, so filling the field stores nothing. The handler below
    // keeps the time of day from shown: if that was 3 May at 09:30, picking 10 May stores 10 May
    // at 09:30.
    since->setDate(shown.date());
    // A date only: the time of day of the moment shown stays.
    connect(since, &QDateEdit::userDateChanged, this, [this, key, shown](const QDate &date) {
        m_defaults.setDouble(key, double(QDateTime(date, shown.time()).toSecsSinceEpoch()));
    });
    section->addLabelled(tr("Since"), since);
    return section;
}

FormSection *WidgetSettings::makeStatus()
{
    auto *section = new FormSection(tr("Status"), this);
    QLineEdit *text = textField(m_defaults, SettingKey::statusText, section);
    text->setPlaceholderText(tr("In a meeting"));
    section->addLabelled(tr("Text"), text);
    QComboBox *light = section->addPicker(tr("Light"));
    for (WidgetTint tint : allWidgetTints()) {
        // Theme and Album are left out, so the light offers fewer tints than the board and widget
        // pickers, which list all of them.
        if (tint != WidgetTint::Theme && tint != WidgetTint::Album)
            light->addItem(title(tint), storedName(tint));
    }
    SettingsBinding::bindChoice(*light, m_defaults, QString::fromLatin1(SettingKey::statusTint));
    return section;
}

FormSection *WidgetSettings::makeCountdown()
{
    auto *section = new FormSection(tr("Countdown"), this);
    section->addLabelled(tr("Title"), textField(m_defaults, SettingKey::countdownTitle, section));
    auto *date = new QDateTimeEdit(section);
    date->setCalendarPopup(true);
    date->setDisplayFormat(u"d MMM yyyy HH:mm"_qs);
    const QString key = QString::fromLatin1(SettingKey::countdownDate);
    const double stored = m_defaults.doubleValue(key);
    // Zero or less again means not set, and the field then proposes the next full hour in local
    // time. The value is set before the signal is connected, which keeps that proposal out of the
    // defaults.
    date->setDateTime(stored > 0 ? QDateTime::fromSecsSinceEpoch(qint64(stored))
                                 : nextHour(m_now().toLocalTime()));
    // Nothing is stored until a moment is picked.
    connect(date, &QDateTimeEdit::dateTimeChanged, this, [this, key](const QDateTime &moment) {
        m_defaults.setDouble(key, double(moment.toSecsSinceEpoch()));
    });
    section->addLabelled(tr("Date"), date);
    return section;
}
