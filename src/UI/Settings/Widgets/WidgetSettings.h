#pragma once

#include "Core/Boards/BoardDocument.h"
#include "Core/Faces/Face.h"
#include "Faces/Builder/FaceView.h"
#include "UI/Settings/Widgets/WidgetGallery.h"

#include <QDateTime>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BoardCanvas;
class BrandSwitch;
class Clock;
class Defaults;
class FaceListModel;
class FormSection;
class JobStore;
class QAbstractButton;
class QComboBox;
class QLabel;
class QVBoxLayout;
class SegmentedControl;

class WidgetInspector;
struct SettingsContext;

// The Widgets page: picks one of the three boards, shows it on the canvas,
// sets its glass and tint, resets it, adds widgets through the gallery,
// hosts the inspector of one widget and edits the texts the countdown,
// days-since and status widgets share. It keeps no board: each rebuild reads
// the stored document, and each edit writes it back through one call of
// BoardDocument::edited, so an open display follows at once.
class WidgetSettings final : public QWidget
{
    Q_OBJECT

public:
    enum class Access { None, Calendar, Batteries };

    explicit WidgetSettings(SettingsContext &context, QWidget *parent = nullptr);
    ~WidgetSettings() override;

    Face face() const { return m_face; }
    void setFace(Face face);
    std::optional<QUuid> picked() const { return m_picked; }
    void pick(const QUuid &id);

    // The board of the face being edited, and whether the stored boards come
    // from a newer version, as read now.
    WidgetBoard board() const;
    bool isNewer() const;

    // One edit of the face's board, stored when it changes something.
    void write(const std::function<void(WidgetBoard &)> &change);
    // The gallery's add: true when a widget was placed, which is then picked.
    bool add(WidgetKind kind, WidgetSize size);
    // The reset the confirmation runs: the face's standard board.
    void resetBoard();
    void openGallery();
    WidgetGallery *gallery() const { return m_gallery; }

    // What a newly added widget of the kind asks for in advance.
    static Access access(WidgetKind kind);
    // Runs for a newly added widget that needs access; none asks nothing.
    std::function<void(Access)> requestAccess;
    // The first full hour after the moment, in its time zone.
    static QDateTime nextHour(const QDateTime &now);

    BoardCanvas *canvas() const { return m_canvas; }
    BrandSwitch *showSwitch() const { return m_show; }
    QLabel *footnote() const;
    FormSection *boardSection() const { return m_boardSection; }
    QComboBox *glassPicker() const { return m_glass; }
    QComboBox *tintPicker() const { return m_tint; }
    QLabel *countLabel() const { return m_count; }
    QAbstractButton *boardButton(Face face) const;
    WidgetInspector *inspector() const { return m_inspector; }
    // The text section with this header, when shown.
    FormSection *textSection(const QString &header) const;

private:
    void rebuild();
    void refreshShowSwitch();
    void confirmReset();
    FormSection *makeDaysSince();
    FormSection *makeStatus();
    FormSection *makeCountdown();

    Defaults &m_defaults;
    std::unique_ptr<JobStore> m_ownJobs;
    std::unique_ptr<Clock> m_ownClock;
    Clock *m_clock;
    FaceView::Context m_faceContext;
    FaceListModel *m_faces;
    std::function<QDateTime()> m_now;

    Face m_face = Face::Board1;
    std::optional<QUuid> m_picked;

    QVBoxLayout *m_layout;
    FormSection *m_top;
    SegmentedControl *m_boards;
    BoardCanvas *m_canvas;
    BrandSwitch *m_show = nullptr;
    FormSection *m_boardSection;
    QComboBox *m_glass;
    QComboBox *m_tint;
    QLabel *m_count;
    WidgetInspector *m_inspector = nullptr;
    FormSection *m_daysSince = nullptr;
    FormSection *m_status = nullptr;
    FormSection *m_countdown = nullptr;
    QPointer<WidgetGallery> m_gallery;
};
