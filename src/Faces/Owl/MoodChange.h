#pragma once

#include "Core/Owl/MascotStatus.h"
#include "Faces/Owl/MascotView.h"

#include <QDateTime>

#include <chrono>

#include <optional>

class QPainter;
class QRectF;
struct Environment;

// The owl and its caption changing with the mood: the owl trades poses over
// its spring, and the caption cross-fades on the same spring. Items call
// show() with the status of every frame.
class MoodChange final
{
public:
    // Notes the status shown at a moment; a new mood starts a change.
    void show(const MascotStatus &status, const QDateTime &moment);

    const std::optional<MascotStatus> &shown() const { return m_shown; }
    // The status being left, while a change runs.
    std::optional<MascotStatus> leaving(const QDateTime &moment) const;
    // 0 when the change starts, 1 at rest (the spring overshoots a little).
    double progress(const QDateTime &moment) const;
    bool isChanging(const QDateTime &moment) const;
    // Whether the status differs in mood from the one shown, so a change
    // is about to start.
    bool startsChange(const MascotStatus &status) const;

    bool setReduceMotion(bool reduce) { return m_owl.setReduceMotion(reduce); }
    bool reduceMotion() const { return m_owl.reduceMotion(); }
    const MascotView &owl() const { return m_owl; }

    void paintOwl(QPainter &painter, const QRectF &square, const Environment &env) const;
    // How long the owl in `square` looks the same: one owl frame while it
    // changes its mood, throws confetti or plays an animation, else until
    // its motion shows.
    std::chrono::milliseconds frameHold(const QRectF &square,
                                        qreal pixelRatio,
                                        const Environment &env) const;
    // The caption's opacity at a progress: the entering one, or the leaving one.
    static qreal opacity(double progress, bool entering);

private:
    std::optional<MascotStatus> m_shown;
    std::optional<MascotStatus> m_previous;
    QDateTime m_since;
    MascotView m_owl;
};
