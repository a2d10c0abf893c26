#pragma once

#include "UI/Display/MotionClock.h"

#include <QPointF>

class ControlsOverlay;
class DisplayScene;
class DriftGlide;
class OwlPut;
class QWidget;
class RepaintPlan;

// The burn-in drift on screen: each step of the glide moves what is drawn
// by whole points and paints only the strip it uncovers, unless anything
// else moves or a point is no whole number of pixels.
class DriftStep final
{
public:
    enum class Moved { Not, Scrolled, Whole };

    // None of these is owned; all outlive the step.
    DriftStep(QWidget &view,
              DriftGlide &glide,
              const ControlsOverlay &controls,
              const DisplayScene &scene,
              RepaintPlan &plan,
              OwlPut &owlPut);

    // Nothing moves until the glide has come a whole point.
    void setTarget(const QPointF &target);
    QPointF target() const;
    // Moves the picture on to where the glide has come at `now`, when that
    // is a whole point away: by scrolling what is drawn, or Whole when the
    // picture is to be drawn again at the new point.
    Moved step(MotionTime now);

private:
    QWidget &m_view;
    DriftGlide &m_glide;
    const ControlsOverlay &m_controls;
    const DisplayScene &m_scene;
    RepaintPlan &m_plan;
    OwlPut &m_owlPut;
};
