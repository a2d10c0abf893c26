#pragma once

#include "Core/Owl/MascotStatus.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Owl/MoodChange.h"

#include <QRectF>
#include <QString>

#include <functional>

class JobStore;

// The big owl with its one-line caption: the Desk Buddy face, and, compact,
// the buddy widget on a board.
class BuddyFace final : public PainterItem
{
public:
    // Whether a break is being taken now; none means never.
    using BreakResting = std::function<bool()>;

    // Where the owl and its caption go in a frame.
    struct Layout
    {
        bool compact = false;
        // Owl and caption side by side, else one above the other.
        bool row = false;
        QRectF owl;
        QRectF caption;
        qreal fontSize = 0;
        int lines = 1;
        // How far the caption may shrink before it is cut.
        qreal minimumScale = 0.5;
        friend bool operator==(const Layout &, const Layout &) = default;
    };

    // The jobs are not owned and outlive the face.
    explicit BuddyFace(const JobStore &jobs, BreakResting breakResting = {});

    // `widgetUnit` is the side of a 2×2 widget on a board, 0 elsewhere.
    static Layout layout(const QRectF &bounds, qreal widgetUnit, qreal typeScale);
    MascotStatus status(const Environment &env) const;

    bool reduceMotion() const { return m_change.reduceMotion(); }
    bool setReduceMotion(bool reduce) { return m_change.setReduceMotion(reduce); }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The owl in its mood, then what it says.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;

private:
    void drawCaption(QPainter &painter,
                     const Layout &layout,
                     const QString &caption,
                     qreal opacity,
                     const Environment &env) const;

    const JobStore &m_jobs;
    BreakResting m_breakResting;
    mutable MoodChange m_change;
};
