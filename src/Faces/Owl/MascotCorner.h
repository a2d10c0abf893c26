#pragma once

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Owl/MascotPlace.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Owl/MoodChange.h"

#include <QMetaObject>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>

class Defaults;
class JobStore;

// The small owl in a bottom corner of the display, above the faces. It
// steps aside where it would clash with what the face shows.
class MascotCorner final : public PainterItem
{
public:
    // Whether the board shown as a face holds a buddy widget, read from the
    // stored board document (none: nothing stored).
    using BoardHoldsBuddy = std::function<bool(Face board, const std::optional<QString> &boards)>;
    using BreakResting = std::function<bool()>;

    static constexpr qreal SizeShare = 0.13;
    static constexpr qreal PaddingShare = 0.3;

    // Jobs and settings are not owned and outlive the corner.
    MascotCorner(const JobStore &jobs,
                 const Defaults &defaults,
                 BoardHoldsBuddy boardHoldsBuddy,
                 BreakResting breakResting = {});
    ~MascotCorner() override;
    MascotCorner(const MascotCorner &) = delete;
    MascotCorner &operator=(const MascotCorner &) = delete;

    Face face() const { return m_face; }
    bool setFace(Face face); // false when nothing changed

    bool reduceMotion() const { return m_change.reduceMotion(); }
    bool setReduceMotion(bool reduce) { return m_change.setReduceMotion(reduce); }

    static bool stepsAside(Face face,
                           std::optional<FaceStyle> style,
                           const std::optional<QString> &boards,
                           const BoardHoldsBuddy &boardHoldsBuddy);
    // The same test for the face shown and the stored looks and boards.
    bool stepsAside() const;
    bool isShown() const;
    MascotPlace place() const;

    // The owl's square in the display's space; bottomLeading is the left
    // corner in a left-to-right layout.
    static QRectF owlRect(const QRectF &space,
                          MascotPlace place,
                          Qt::LayoutDirection direction = Qt::LeftToRight);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    // When the owl drawn in bounds at env's moment next looks different,
    // its mood aside: its next frame while it moves, else the next minute.
    QDateTime nextChange(const QRectF &bounds, qreal pixelRatio, const Environment &env) const;
    // Whether the status at env's moment brings a new mood to the owl last drawn.
    bool changesMood(const Environment &env) const;
    // "Velmarch's owl, " and its mood at env's moment; empty while it hides.
    QString accessibleName(const Environment &env) const override;

private:
    MascotStatus status(const Environment &env) const;

    const JobStore &m_jobs;
    const Defaults &m_defaults;
    BoardHoldsBuddy m_boardHoldsBuddy;
    BreakResting m_breakResting;
    Face m_face = Face::DigitalClock;
    mutable MoodChange m_change;
    // Where the owl sits and whether it shows, read from the settings once
    // per change of them rather than on every frame.
    mutable std::optional<MascotPlace> m_place;
    mutable std::optional<bool> m_shown;
    QMetaObject::Connection m_settingsWatch;
};
