#pragma once

#include "Core/MascotMood.h"
#include "Faces/Environment.h"
#include "Faces/PainterItem.h"

#include <QImage>

class QDateTime;

// The owl in a mood, filling the largest square of its rect. It moves while
// it is the current face and motion is not reduced; otherwise it stands still.
class MascotView final : public PainterItem
{
public:
    explicit MascotView(MascotMood mood = MascotMood::Idle);

    MascotMood mood() const { return m_mood; }
    bool setMood(MascotMood mood); // false when nothing changed
    bool reduceMotion() const { return m_reduceMotion; }
    bool setReduceMotion(bool reduce);

    bool isMoving(const Environment &env) const { return env.isCurrentFace && !m_reduceMotion; }
    // The animation clock: seconds since the start of 2001, UTC.
    static double secondsSinceReference(const QDateTime &moment);
    // How many times the owl's picture was drawn afresh (it is kept per size and mood).
    int pictureBuilds() const { return m_pictureBuilds; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    const QImage &picture(int pixels, qreal ratio) const;
    void drawOwl(QPainter &painter, const QRectF &square, double t, bool moving) const;
    void drawZzz(QPainter &painter, const QRectF &square, double t, const Environment &env) const;
    void drawConfetti(QPainter &painter,
                      const QRectF &square,
                      double t,
                      const Environment &env) const;

    MascotMood m_mood = MascotMood::Idle;
    bool m_reduceMotion = false;
    // The owl with its outline and shadow at one size; motion moves the whole picture.
    mutable QImage m_picture;
    mutable int m_pictureBuilds = 0;
};
