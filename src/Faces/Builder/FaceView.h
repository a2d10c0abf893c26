#pragma once

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Sound/FoleySound.h"
#include "Faces/Builder/FaceViewKind.h"
#include "Faces/Builder/LookTransition.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRegion>

#include <functional>
#include <memory>
#include <optional>

class LyricsFetch;
class LyricsModel;
class BatteriesModel;
class BreakController;
class CalendarModel;
class Clock;
class Defaults;
class JobStore;
class TimerStore;
class NowPlayingModel;
class SystemStatsModel;
class WeatherModel;

// The one place where a face and a look become a painter item. It follows
// the face's stored look live, slides a new look in over the old one, gives
// the face its text scale and filters what the face says about covering the
// backdrop. Hosts repaint and ask nextRedraw() again on changed().
class FaceView final
    : public QObject
    , public PainterItem
{
    Q_OBJECT

public:
    static constexpr qreal MinimumTypeScale = 0.8;
    static constexpr qreal MaximumTypeScale = 1.2;

    // What the faces need from outside. The job store is not owned and
    // outlives every face built with it.
    struct Context
    {
        const JobStore &jobs;
        bool controlsVisible = false;
        // Whether a break is being taken now; none means never.
        std::function<bool()> breakResting;
        // Plays a sound when the user's rules allow it (the flip clock's
        // tick); none outside the live display.
        std::function<void(FoleySound sound, bool night)> sound;
        // The break scheduler, for the break face's statistics; may be none.
        const BreakController *breaks = nullptr;
        // The one timer; none shows the timers face's stand-in.
        TimerStore *timers = nullptr;
        // The settings the photos slideshow follows; none shows its stand-in.
        const Defaults *defaults = nullptr;
        // What plays; not owned, outlives every face. Null: nothing ever plays.
        NowPlayingModel *nowPlaying = nullptr;
        // The shared calendar and weather models; none shows their faces
        // without data.
        CalendarModel *calendar = nullptr;
        WeatherModel *weather = nullptr;
        // Where lyrics are looked up; none keeps the lyric looks on the cover.
        LyricsFetch *lyricsFetch = nullptr;
        // The lyrics of the song a Now Playing face shows; the view makes it.
        LyricsModel *lyrics = nullptr;
        // The system figures and the device batteries; not owned. None shows
        // the system and battery widgets without figures.
        SystemStatsModel *system = nullptr;
        BatteriesModel *batteries = nullptr;
    };

    // `look` none follows the face's stored look. Settings and clock are not
    // owned and outlive the view.
    FaceView(Face face,
             std::optional<FaceStyle> look,
             Context context,
             const Defaults &defaults,
             const Clock &clock,
             QObject *parent = nullptr);
    ~FaceView() override;

    Face face() const { return m_face; }
    // The look shown: the given one, else the stored one read as the face offers it.
    std::optional<FaceStyle> look() const { return m_look; }
    // The view the face builder's table chose for the face and look.
    FaceViewKind kind() const { return faceViewKind(m_face, m_look); }
    PainterItem *item() const { return m_item.get(); }
    PainterItem *outgoing() const { return m_outgoing.get(); }

    // Faces with buttons of their own show them only with the controls.
    void setControlsVisible(bool visible);

    bool reduceMotion() const { return m_reduceMotion; }
    bool setReduceMotion(bool reduce); // false when nothing changed

    bool isTransitioning() const;
    // Where the two looks stand now, for the step of the last look change.
    LookTransition transition(int step) const;

    // The face's environment: the host's, with the user's text scale.
    Environment faceEnvironment(const Environment &env) const;
    // What goes up to the host: only the face on screen, never a board,
    // may pause the backdrop.
    bool reportsCoversBackdrop(const Environment &env) const;

    static std::optional<FaceStyle> resolvedLook(Face face,
                                                 std::optional<FaceStyle> given,
                                                 const std::optional<QString> &storedName);
    static qreal typeScale(std::optional<double> saved);
    static bool passesCoversBackdrop(Face face, bool isCurrent, bool reported);
    // Whether the real view of a table row exists yet; the others show the
    // face's first look's view, or a stand-in.
    static bool isBuilt(FaceViewKind kind);
    // The item for a face in a look, as the table says, with its settings.
    static std::unique_ptr<PainterItem> makeItem(Face face,
                                                 std::optional<FaceStyle> look,
                                                 const Context &context,
                                                 const Defaults &defaults);
    // Hands the item the settings it shows; false when nothing changed.
    static bool applySettings(PainterItem &item, const Defaults &defaults);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override;
    QRectF frameDirtyRect(const QRectF &bounds, const Environment &env) const override;
    QRegion frameDirtyRegion(const QRectF &bounds, const Environment &env) const override;
    std::optional<QColor> ink(const Environment &env) const override;
    // The face's own answer, and no while a look slides in.
    bool isOpaque(const Environment &env) const override;
    QRegion keptRegion(const QPainter &painter,
                       const QRectF &bounds,
                       const Environment &env) const override;
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // While changed() is being emitted for a change of some of a board's
    // cards alone: the part it repaints. None otherwise: repaint the whole.
    std::optional<QRegion> changedRegion(const QRectF &bounds) const;
    // The face's own label, else its look's title, else its title.
    QString accessibleName(const Environment &env) const override;
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

signals:
    void changed();

private:
    static std::unique_ptr<PainterItem> makeBareItem(Face face,
                                                     std::optional<FaceStyle> look,
                                                     const Context &context);
    void refresh();
    void onDefaultChanged(const QString &key);
    void connectBoard();
    void connectBoardWidgets();
    // Emits changed() for a change that only some board cards show.
    void cardsChanged();

    Face m_face;
    std::optional<FaceStyle> m_given;
    Context m_context;
    const Defaults &m_defaults;
    const Clock &m_clock;
    std::optional<FaceStyle> m_look;
    std::unique_ptr<PainterItem> m_item;
    // Dropped once the slide has ended; a face may hold large cached layers.
    mutable std::unique_ptr<PainterItem> m_outgoing;
    std::optional<QDateTime> m_transitionStart;
    bool m_reduceMotion = false;
    // To the slideshows of a board's photos widgets, which come and go with edits.
    QList<QMetaObject::Connection> m_widgetConnections;
    // True only while cardsChanged() emits.
    bool m_cardsOnly = false;
};
