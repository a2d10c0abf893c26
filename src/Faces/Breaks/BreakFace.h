#pragma once

#include "Faces/Breaks/BreakFaceParts.h"
#include "Faces/Kit/PainterItem.h"

#include <QFont>
#include <QString>

#include <array>

class BreakController;
struct BreakStats;

// Today's break record on the desk display: the streak, the screen-balance
// ring, today's numbers and the week's dots.
class BreakFace final : public PainterItem
{
public:
    static constexpr qreal BaseWidth = 900;
    static constexpr qreal BaseHeight = 600;

    // The scheduler holds the live statistics; none shows an empty record.
    explicit BreakFace(const BreakController *breaks);

    // "breaksOn" and "breakEvery"; false when nothing changed.
    bool setSettings(bool on, int everyMinutes);

    // "12-day streak"; "1-day streak".
    static QString streakText(int streak);
    // "3 of 4", or "None yet".
    static QString breaksTakenText(int taken, int skipped);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The streak, then the balance.
    QString accessibleName(const Environment &env) const override;
    // The streak, the ring, each statistic and each day, one element each.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    struct Stat
    {
        QString label;
        QString value;
        QRectF labelRect;
        QRectF valueRect;
    };
    // Where everything goes at env's moment, shared by the paint and the reading.
    struct Layout
    {
        qreal s = 1;
        int streak = 0;
        QFont streakFont;
        QRectF flame;
        QRectF streakLine;
        BalanceRing ring;
        QPointF ringCentre;
        QFont label;
        QFont value;
        std::array<Stat, 3> stats;
        WeekDots dots;
        QPointF dotsTopLeft;
        QRectF off; // empty while breaks are on
    };
    Layout layout(const QRectF &bounds, const Environment &env) const;

    const BreakController *m_breaks;
    bool m_on = false;
    int m_every = 20;
};
