#pragma once

#include "Core/Faces/FaceStyle.h"
#include "Core/NowPlaying/NowPlayingModel.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/NowPlaying/ArtBackdrop.h"
#include "Faces/NowPlaying/RecordArt.h"

class Defaults;
class LyricsModel;
class LyricStageView;

#include <QDateTime>
#include <QImage>
#include <QPointer>
#include <QRectF>

#include <array>
#include <memory>
#include <optional>
#include <utility>

// The Now Playing face: the playing item's artwork (a cover, a turning
// record or a compact disc) beside its title, artist, progress and
// transport, over a backdrop made of the artwork's colours. The lyric looks
// show as the cover until lyrics arrive. It follows the shared model while
// it is the face on screen.
class NowPlayingFace final : public PainterItem
{
public:
    static constexpr int TurningFramesPerSecond = 30;
    static constexpr double RecordDegreesPerSecond = 200;
    static constexpr double DiscDegreesPerSecond = 120;

    // The model may be null (nothing is ever playing) and outlives the face.
    NowPlayingFace(NowPlayingModel *model, FaceStyle look);
    ~NowPlayingFace() override;

    static constexpr double ArmSwingSeconds = 0.8;
    static constexpr double PausedScale = 0.9;

    FaceStyle look() const { return m_look; }
    bool setLook(FaceStyle look); // false when nothing changed
    // Pausing and playing then change the picture at once.
    void setReduceMotion(bool reduce);

    // The lyrics of the playing song and the settings the lyric looks read;
    // without them the lyric looks show the cover. Neither is owned.
    void setLyrics(LyricsModel *lyrics, const Defaults *defaults);

    // The art slot's scale at a moment: 1 playing, 0.9 paused, springing
    // between them from the moment a change is first drawn.
    qreal artScale(const QDateTime &at) const;
    // The tonearm at a moment: it creeps on once a second and swings over
    // 0.8 s when the item pauses or plays.
    qreal armAngle(const NowPlayingInfo &info, const QDateTime &at) const;
    // Where everything of the playing picture goes in the bounds.
    struct Layout
    {
        bool tall = false;
        qreal artSide = 0;
        qreal basis = 0; // the type basis B, with the text scale
        qreal columnWidth = 0;
        QRectF art; // the art slot before its playing/paused scale
        QRectF column;
        qreal titleLines = 1;
        std::array<QRectF, 3> buttons; // previous, play/pause, next
    };
    static Layout layout(const QRectF &bounds,
                         qreal typeScale,
                         const NowPlayingInfo &info,
                         FaceStyle look = FaceStyle::Cover);

    // Which picture stands for the state and look.
    enum class Picture { None, NothingPlaying, Denied, Cover, Vinyl, Disc };
    static Picture picture(const NowPlayingState &state, FaceStyle look);

    // Seconds since 1 January 2001, as the turning angles count them.
    static double referenceSeconds(const QDateTime &moment);
    static double turningAngle(const QDateTime &moment, double degreesPerSecond);
    // The tonearm's angle for the item at a moment, in degrees.
    static double tonearmAngle(const NowPlayingInfo &info, double at);
    // The name shown for a player id.
    static QString appName(const QString &id);
    // The name the player gives itself, else the one its id gives.
    static QString appName(const NowPlayingInfo &info);
    // "NOW PLAYING · RHYTHMBOX".
    static QString statusText(const NowPlayingInfo &info);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // Between the backdrop's frames only the record or disc turns: its
    // square, when the last whole picture was drawn with this backdrop frame.
    QRectF frameDirtyRect(const QRectF &bounds, const Environment &env) const override;
    QRegion frameDirtyRegion(const QRectF &bounds, const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    bool coversBackdrop() const override;
    bool isOpaque(const Environment &env) const override;
    // Under the turning record or disc, between backdrop steps.
    QRegion keptRegion(const QPainter &painter,
                       const QRectF &bounds,
                       const Environment &env) const override;
    // White by day, the palette's ink at night, over the playing picture.
    std::optional<QColor> ink(const Environment &env) const override;
    // In a lyric look, the line being sung; else the face's title.
    QString accessibleName(const Environment &env) const override;
    // A click on a shown transport button sends its command.
    bool tap(const QPointF &point, const QRectF &bounds, const Environment &env) override;
    // While something plays: the sung line in a lyric look, the status
    // line, title, artist, album and progress, and the transport buttons
    // while they show.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;
    // The texts of the column as the layout places them, the progress read
    // as "0:20 of 3:20" at a moment in seconds since 1970.
    static std::vector<AccessiblePart> textParts(const Layout &l,
                                                 const NowPlayingInfo &info,
                                                 double at);
    // Previous, play or pause, and next as buttons in these squares, named
    // as every transport of the system names them.
    static std::vector<AccessiblePart> transportParts(const std::array<QRectF, 3> &buttons,
                                                      bool playing);

    // Draws the square artwork, or the placeholder, clipped to a rounded
    // square or a circle.
    static void drawArtwork(QPainter &painter,
                            const QRectF &rect,
                            const std::optional<QByteArray> &art,
                            bool circle,
                            const Environment &env);
    // The same, unclipped: the picture cropped to fill the square, or the
    // placeholder's fill and note.
    static void drawArtworkFill(QPainter &painter,
                                const QRectF &rect,
                                const std::optional<QByteArray> &art,
                                bool circle,
                                const Environment &env);

private:
    void follow(const Environment &env) const;
    // What turns while the rest stands, on a frame between backdrop steps:
    // the square of the label or the disc, and the radius of the disc's
    // middle, which stands (0 for the label). None when the frame is whole.
    struct Turning
    {
        QRectF square;
        qreal still = 0;
    };
    std::optional<Turning> turningPart(const QRectF &bounds, const Environment &env) const;
    // What a frame of the cover changes around it: where the backdrop's next
    // step shows and the progress. None when the frame is whole.
    std::optional<QRegion> coverFrame(const QRectF &bounds, const Environment &env) const;
    // What a paint with the painter lays back under the turning picture as
    // the last whole paint left it: what that kept it for (0 for nothing)
    // and the device pixels, empty where it keeps none there.
    struct Kept
    {
        quint64 under = 0;
        QRegion pixels;
    };
    Kept keptUnder(const QPainter &painter, const QRectF &bounds, const Environment &env) const;
    // What a frame between backdrop steps repaints of `turning`.
    const QRegion &regionOf(const Turning &turning, const QRectF &bounds) const;
    // layout(), kept while what it reads stays the same.
    const Layout &layoutFor(const QRectF &bounds, qreal typeScale, const NowPlayingInfo &info) const;
    // The lyric stage, brought up to date, when it takes the screen.
    LyricStageView *stage(const Environment &env) const;
    // Notices the item pausing or playing, and starts the changes that follow.
    void observe(const QDateTime &at) const;
    bool isMoving(const QDateTime &at) const;
    // How often the backdrop's mesh steps under the current picture.
    int backdropFramesPerSecond(const Theme &theme) const;
    NowPlayingState state() const;
    void paintMessage(QPainter &painter,
                      const QRectF &bounds,
                      const Environment &env,
                      const QString &symbol,
                      const QString &title,
                      const QString &detail) const;
    void paintPlaying(QPainter &painter, const QRectF &bounds, const Environment &env) const;

    QPointer<NowPlayingModel> m_model;
    QPointer<LyricsModel> m_lyrics;
    const Defaults *m_defaults = nullptr;
    mutable std::unique_ptr<LyricStageView> m_stage;
    FaceStyle m_look;
    mutable std::unique_ptr<NowPlayingModel::Follow> m_follow;
    mutable ArtBackdrop m_backdrop;
    mutable RecordArt::Layers m_layers;
    mutable bool m_coversBackdrop = false;
    mutable QStringList m_logged;
    mutable QByteArray m_columnKey;
    mutable QImage m_column;
    mutable qreal m_columnTextsEnd = 0;
    mutable QByteArray m_timesKey;
    mutable QImage m_times;
    bool m_reduceMotion = false;
    mutable std::optional<bool> m_wasPlaying;
    mutable std::optional<QDateTime> m_changedAt;
    mutable qreal m_scaleFrom = 1;
    mutable qreal m_armFrom = 0;
    mutable qreal m_lastArm = 0;
    // What the last picture painted whole was drawn with; a partial paint
    // keeps its backdrop frame so the pieces join.
    struct Whole
    {
        QRectF bounds;
        Environment env; // without its moment
        NowPlayingInfo info;
        double backdropT = 0;
        // What the turning picture was drawn over, when it keeps it; 0 when not.
        quint64 under = 0;
        // Whether the cover hides what lies under it, and the progress's
        // bar and times (empty without them).
        bool opaqueCover = false;
        QRectF progress;
    };
    mutable std::optional<Whole> m_whole;
    // The cover frame last asked for: its backdrop step.
    struct Planned
    {
        double t = 0;
    };
    mutable std::optional<Planned> m_planned;
    struct LaidOut
    {
        QRectF bounds;
        qreal typeScale;
        FaceStyle look;
        QString title;
        bool album, times;
        bool operator==(const LaidOut &) const = default;
    };
    mutable std::optional<std::pair<LaidOut, Layout>> m_laidOut;
    mutable quint64 m_unders = 0;
    // The region of the last turning part asked for: the same on every frame
    // until the layout or the pause's spring changes it.
    struct TurningRegion
    {
        QRectF square;
        qreal still = 0;
        QRectF bounds;
        QRegion region;
    };
    mutable std::optional<TurningRegion> m_turningRegion;
};
