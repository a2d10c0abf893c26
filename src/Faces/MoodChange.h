#pragma once

#include "Core/MascotStatus.h"
#include "Faces/MascotView.h"

#include <QDateTime>

#include <optional>

class QPainter;
class QRectF;
struct Environment;

// The owl changing its mood: the old pose shrinks towards 0.85 about its
// bottom centre and fades out while the new one grows from 0.85 and fades
// in, on a spring; the caption cross-fades with it. Items call show() with
// the status of every frame and paint both owls through it.
class MoodChange final
{
public:
    static constexpr double ResponseSeconds = 0.6;
    static constexpr double Damping = 0.7;
    static constexpr qreal StartScale = 0.85;

    // Notes the status shown at a moment; a new mood starts a change.
    void show(const MascotStatus &status, const QDateTime &moment);

    const std::optional<MascotStatus> &shown() const { return m_shown; }
    // The status being left, while a change runs.
    std::optional<MascotStatus> leaving(const QDateTime &moment) const;
    // 0 when the change starts, 1 at rest (the spring overshoots a little).
    double progress(const QDateTime &moment) const;
    bool isChanging(const QDateTime &moment) const;

    bool setReduceMotion(bool reduce);
    bool reduceMotion() const { return m_owl.reduceMotion(); }
    const MascotView &owl() const { return m_owl; }

    // Both owls, or the shown one alone at rest, in the square.
    void paintOwls(QPainter &painter, const QRectF &square, const Environment &env) const;
    // The scale and opacity of a pose at a progress: entering, or leaving.
    static qreal scale(double progress, bool entering);
    static qreal opacity(double progress, bool entering);

private:
    std::optional<MascotStatus> m_shown;
    std::optional<MascotStatus> m_previous;
    QDateTime m_since;
    // The leaving owl keeps its picture, so a change draws no owl afresh.
    mutable MascotView m_owl;
    mutable MascotView m_leavingOwl;
};
