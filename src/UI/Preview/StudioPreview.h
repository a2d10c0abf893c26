#pragma once

#include "Core/Faces/Face.h"
#include "Core/Look/Theme.h"
#include "Faces/Builder/FaceView.h"
#include "UI/Display/MotionClock.h"
#include "UI/Preview/StudioSelection.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class BackdropPower;
class BackdropReselection;
class BackdropView;
class Clock;
class Defaults;
class FaceListModel;
class JobStore;
class LaptopView;
class MascotCorner;
class QAbstractButton;
class QLabel;
class RedrawTimer;

// The desk display in miniature: one face in its saved look, with the
// user's palette, backdrop, type size and owl, inside a laptop on a night
// sky, and a capsule of controls under it that steps through the faces that
// are on and flips between day and night. It writes no setting: its only
// state is the selection its owner keeps.
class StudioPreview final : public QWidget
{
    Q_OBJECT

public:
    // Every face lays itself out on a small 16:10 screen and is then shrunk.
    static constexpr QSizeF ScreenSize{416, 260};
    static constexpr double FadeSeconds = 0.35;

    struct Services
    {
        Defaults &defaults;
        FaceListModel &faces;
        const JobStore &jobs;
        const Clock &clock;
        // Both or neither: without them no backdrop is drawn.
        BackdropPower *power = nullptr;
        BackdropReselection *reselection = nullptr;
        MotionClock motion = steadyMotionClock();
        // The shared models the faces draw from, as on the display; none
        // shows the faces with the jobs and settings only.
        std::function<FaceView::Context()> faceContext;
    };

    // The selection is not owned and outlives the preview.
    StudioPreview(qreal laptopWidth,
                  Services services,
                  StudioSelection &selection,
                  QWidget *parent = nullptr);
    ~StudioPreview() override;

    Face shownFace() const { return m_shown; }
    bool configuredNight() const;
    bool showsNight() const { return m_theme.isNight; }
    const Theme &theme() const { return m_theme; }
    FaceView *faceView() const { return m_face.get(); }
    bool isFading() const;

    LaptopView *laptop() const { return m_laptop; }
    QAbstractButton *previousButton() const { return m_previous; }
    QAbstractButton *nextButton() const { return m_next; }
    QAbstractButton *nightButton() const { return m_night; }
    QLabel *faceTitle() const { return m_title; }

    // Faces animate and run their timers only while the window is seen.
    void setWindowVisible(bool visible);
    void setReduceMotion(bool reduce);
    // The owner changed the selection: show it.
    void sync();

signals:
    // The preview's own controls changed the selection.
    void selectionEdited();

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void paintScreen(QPainter &painter, const QRectF &bounds) const;
    void rebuildFace(Face face);
    void schedule();
    void onDefaultChanged(const QString &key);
    void onFacesChanged();
    void edit(const std::function<void()> &change);

    Services m_services;
    StudioSelection &m_selection;
    Face m_shown = Face::Away;
    Theme m_theme;
    bool m_windowVisible = false;
    bool m_reduceMotion = false;
    QSet<Face> m_lastOn;
    std::unique_ptr<FaceView> m_face;
    std::unique_ptr<FaceView> m_outgoing;
    std::optional<MotionTime> m_fadeStart;
    std::unique_ptr<BackdropView> m_backdrop;
    std::unique_ptr<MascotCorner> m_corner;
    LaptopView *m_laptop;
    QAbstractButton *m_previous;
    QAbstractButton *m_next;
    QAbstractButton *m_night;
    QLabel *m_title;
    RedrawTimer *m_timer;
};
