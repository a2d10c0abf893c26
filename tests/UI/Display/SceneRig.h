/*
 * Builds a display scene on a plain widget, so that tests can ask for regions and paint order
 * without a full display. The constructor gives the widget its size and the scene its environment,
 * then settles the row on the store's current face. The owl is left out until addOwl is called,
 * and the backdrop stays empty until a test sets one.
 */
#pragma once

#include "UI/Display/BackdropSlot.h"
#include "UI/Display/ControlsOverlay.h"
#include "UI/Display/DisplayRig.h"
#include "UI/Display/DisplayScene.h"
#include "UI/Display/DriftGlide.h"
#include "UI/Display/FaceLayer.h"
#include "UI/Display/FaceMaker.h"
#include "UI/Display/FacePages.h"
#include "UI/Display/FaceRow.h"
#include "UI/Display/OwlCorner.h"
#include "UI/Display/RepaintPlan.h"

#include "Faces/Owl/MascotCorner.h"

// The parts a display reads its scene from, without the display: a plain
// widget of 984 × 584 points, the row resting on the store's face.
struct SceneRig : DisplayRig
{
    QWidget view;
    // Makes a face from the jobs, settings and clock of DisplayRig, which as the base is built
    // before these members.
    FacePages pages{[this](Face face) {
                        return makeFace(face, {jobs, defaults, clock});
                    },
                    [](Face) {}};
    FaceRow row;
    DriftGlide drift{motion};
    ControlsOverlay controls;
    BackdropSlot backdrop;
    OwlCorner owl;
    // Takes the members above by name, so it has to be declared after them: members are built in
    // the order they are declared.
    DisplayScene scene{view, *faces, clock, motion, pages, row, drift, controls, backdrop, owl};
    RepaintPlan plan;
    FaceLayer faceLayer;

    explicit SceneRig(const QStringList &on = {"away", "digitalClock", "analogClock"},
                      const QString &current = QStringLiteral("digitalClock"))
        : DisplayRig(on, current)
    {
        // Comes before settle(), which asks the scene for its page size.
        view.resize(984, 584);
        Environment env;
        env.isCurrentFace = true;
        scene.setEnvironment(env);
        settle();
    }

    // The row rests on the store's face, its pages built.
    void settle()
    {
        // The pages are matched to the store's faces first, then the row is sent to the same
        // index.
        pages.sync(faces->faces(), faces->index());
        row.retarget({faces->index(), int(faces->faces().size()), false},
                     scene.pageSize(),
                     motion(),
                     std::nullopt);
    }
    void addOwl()
    {
        // The mascot gets the face that is current at this moment and no reduced motion.
        owl.set(std::make_unique<MascotCorner>(jobs,
                                               defaults,
                                               [](Face, const std::optional<QString> &) {
                                                   return false;
                                               }),
                faces->currentFace(),
                false);
    }
};
