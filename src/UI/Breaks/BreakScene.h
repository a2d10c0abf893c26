#pragma once

#include "Core/Breaks/BreakKind.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Owl/MascotView.h"

#include <QDateTime>
#include <QImage>
#include <QRegion>
#include <QString>

#include <functional>
#include <vector>

class JobStore;

// The picture inside the break curtain: a breathing countdown ring, what to
// do, the user's running jobs, an optional dot for the eyes to follow, the
// owl and the skip control. Every panel draws its background; only the
// primary one draws the content.
class BreakScene final : public PainterItem
{
public:
    struct Options
    {
        BreakKind kind = BreakKind::Eye;
        QDateTime ends;
        double length = 20;
        bool showsContent = true;
        QString message;
        bool skippable = true;
        bool eyeDot = false;
        bool owl = true;
        const JobStore *jobs = nullptr;
        bool reduceMotion = false;
    };

    explicit BreakScene(Options options);

    const Options &options() const { return m_options; }

    // "20", "1:05": whole seconds rounded up.
    static QString countdown(double seconds);
    // The scale of every length: 1 on a 1440 × 900 screen, within 0.1 … 1.25.
    static qreal unit(const QSizeF &size);
    // The breath from 0 to 1, 8 seconds a cycle.
    static double breath(double t, bool reduceMotion);
    // Where the eye dot is t seconds into the break.
    static QPointF dotCentre(double t, const QSizeF &size);
    // The area that takes a click on the skip control; empty when strict.
    QRectF skipArea(const QRectF &bounds) const;
    // The milliseconds between frames.
    int frameIntervalMs() const { return m_options.reduceMotion ? 1000 : 33; }

    // What a reader hears of the ring: "Eye break, 20 seconds left".
    static QString ringLabel(BreakKind kind, double left);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The ring (at RingPart), the texts, the strip's rows, the owl and the
    // skip control; none while the scene draws only its background.
    static constexpr int RingPart = 0;
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // What the next frame changes: the ring, the strip, the owl and the dot.
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const;

private:
    struct Layout
    {
        qreal u;
        QPointF ring;  // its centre
        QPointF texts; // top centre of the title
        qreal textsHeight;
    };
    // One entry of the jobs strip and where it sits.
    struct StripPiece
    {
        QString title;
        QString status;
        int symbol; // 0 none, 1 eye, 2 needs you, 3 running
        QRectF rect;
    };
    struct Strip
    {
        QRectF box;
        QList<StripPiece> pieces;
    };
    Layout layout(const QRectF &bounds) const;
    Layout measure(const QRectF &bounds) const;
    void drawBackground(QPainter &painter, const QRectF &bounds) const;
    void drawDot(QPainter &painter, double t, const QRectF &bounds, qreal u) const;
    void drawRing(QPainter &painter, QPointF centre, double t, double left, qreal u) const;
    void drawTexts(QPainter &painter, QPointF top, qreal u) const;
    Strip strip(const QRectF &bounds, const QDateTime &now, qreal u) const;
    void drawStrip(QPainter &painter, const QRectF &bounds, const QDateTime &now, qreal u) const;
    QRectF strictArea(const QRectF &bounds, qreal u) const;
    QRectF owlArea(const QRectF &bounds, qreal u) const;
    void drawCorner(QPainter &painter, const QRectF &bounds, qreal u) const;
    void drawOwl(QPainter &painter, const QRectF &bounds, qreal u, const Environment &env) const;
    const QImage &glow(qreal side) const;
    QString title() const;
    QString message() const;

    Options m_options;
    MascotView m_owl{MascotMood::Stretching};
    mutable QImage m_background;
    mutable QImage m_glow;
    mutable QImage m_static;
    mutable QRectF m_layoutFor;
    mutable Layout m_layout{};
    mutable QImage m_disc;
    mutable QImage m_track;
    mutable QImage m_digits;
    mutable QString m_digitsText;
};
