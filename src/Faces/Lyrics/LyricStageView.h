#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Clocks/ClockHours.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Lyrics/LyricBackdrop.h"
#include "Faces/Lyrics/LyricFrame.h"
#include "Faces/Lyrics/LyricStageTiming.h"
#include "Faces/Lyrics/MoteLayer.h"
#include "Faces/Lyrics/StageCredit.h"
#include "Sources/LyricsModel.h"

#include <QDateTime>
#include <QImage>
#include <QRegion>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

// The full-screen stage of the lyric looks: the backdrop, the small clock,
// a blurred quarter-size layer, the stardust motes at half size and the sharp
// words, framed by the cover credit. It draws frames only while something on
// it moves.
class LyricStageView final : public PainterItem
{
public:
    struct Inputs
    {
        NowPlayingInfo info;
        LyricsModel::State lyrics;
        double delay = 0; // seconds; positive makes lyrics later
        ClockFont font = ClockFont::Rounded;
        ClockHours hours = ClockHours::Auto;

        // Covers compared by their buffer first: this runs several times a frame.
        bool operator==(const Inputs &other) const
        {
            return info == other.info && lyrics == other.lyrics && delay == other.delay
                   && font == other.font && hours == other.hours;
        }
    };

    explicit LyricStageView(FaceStyle look);
    ~LyricStageView() override;
    LyricStageView(const LyricStageView &) = delete;
    LyricStageView &operator=(const LyricStageView &) = delete;

    FaceStyle look() const { return m_look; }
    bool setLook(FaceStyle look);
    bool setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }
    bool setReduceMotion(bool reduce);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    // How long the last frame took to paint; frames that overrun a 60 Hz
    // screen's frame slow the stage to 30 frames a second for a while.
    void framePainted(std::chrono::nanoseconds took) const
    {
        m_pace.record(took + takePreparing());
    }
    // While playing on the current face: where the frame at env's moment
    // differs from what the last paints left on the screen (the words, the
    // soft layer, the motes and the credit, then and now). The frame must be
    // painted at that moment.
    QRegion frameDirtyRegion(const QRectF &bounds, const Environment &env) const override;
    bool coversBackdrop() const override { return true; }
    // The line being sung, else the title and artist.
    QString accessibleName(const Environment &env) const override { return accessibleText(env); }
    std::optional<QColor> ink(const Environment &env) const override;

    // The stage unit: every look sizes itself from it.
    static double unit(const QSizeF &size, double typeScale);
    // The spoken line for a moment.
    QString accessibleText(const Environment &env) const;
    // The note shown instead of lyrics at env's moment on a stage of that
    // size, and where; none while it is not drawn.
    std::optional<StageCredit::ShownNote> shownNote(const QSizeF &size,
                                                    const Environment &env) const;

private:
    bool still(const Environment &env) const;
    LyricStage::AnimationSchedule schedule(const Environment &env) const;
    void drawLook(QPainter &painter, const LyricFrame &frame) const;
    // Everything one moment of the stage is drawn from.
    struct Scene
    {
        QSizeF size;
        double unit = 0;
        bool still = false;
        Theme theme;
        QColor ink, softInk, accent, glow;
        bool showsClock = false;
        std::shared_ptr<const LyricStage::Score> score;
        double time = 0; // lyric time
        double presence = 0;
        std::optional<double> fraction;
        std::optional<double> anticipation;
        std::optional<QString> note;
        bool drawsWords = false;
        std::optional<int> dustLine;

        LyricFrame frame(bool soft, ClockFont font) const;
        StageCredit::Inputs credit(const NowPlayingInfo &info) const;
    };
    Scene scene(const QSizeF &size, const Environment &env) const;

    // What the credit is drawn from, besides the inputs' serial.
    struct CreditKey
    {
        QSizeF size;
        Environment env; // without its moment
        qint64 serial = -1;
        double presence = 0;
        std::optional<double> fraction;
        std::optional<double> anticipation;

        bool operator==(const CreditKey &) const = default;
        bool sameButFraction(const CreditKey &other) const;
    };
    // The credit, soft and sharp parts together, laid over the rest from a
    // kept picture while it stays the same.
    struct CreditPicture
    {
        CreditKey key;
        QRect rect; // the stage's pixels
        QImage image;
        // The song's bar, in the stage's pixels, and the picture without it.
        QRect bar;
        QImage base;
    };

    // The layers drawn apart from the painter for one moment: the soft layer
    // and motes scaled up, the glows, and where the frame draws over the
    // underlay. Drawn once per moment, whether the region or the paint asks
    // first.
    struct Prepared
    {
        QDateTime moment;
        QSizeF size;
        Environment env; // without its moment
        qint64 serial = 0;
        Scene scene;
        QList<LyricGlow> glows;
        QRegion extents; // the stage's pixels
        CreditKey credit;
        // The sharp layer's words and symbols, when noted one by one.
        std::optional<QList<LyricDrawing::DrawnPiece>> pieces;
        // Where the motes may draw, their dots, and the colours and size
        // they are drawn in, hashed.
        QRegion motes;
        std::vector<StardustMotes::Dot> dots;
        size_t motesDrawn = 0;
        // Where it differs from the screen, once found; a paint since can
        // only have made that less.
        mutable std::optional<QRegion> differs;

        bool isFor(const QSizeF &size, const Environment &env, qint64 serial) const;
    };
    const Prepared &prepare(const QSizeF &size, const Environment &env) const;
    std::chrono::nanoseconds takePreparing() const;
    CreditKey creditKey(const Prepared &prepared) const;
    void drawCredit(const Prepared &prepared) const;
    // Where the credit shown for a key differs from the one kept now.
    QRegion creditChange(const CreditKey &from, const QRect &fromRect) const;

    // What lies under the soft layer and stays still from frame to frame:
    // the backdrop, the small clock and the glows.
    struct Underlay
    {
        qint64 backdrop = 0; // the picture's cache key; 0 for none
        QSizeF size;
        bool clock = false;
        qint64 minute = 0;
        ClockHours hours = ClockHours::Auto;
        QRgb ink = 0;
        double typeScale = 1;
        QList<LyricGlow> glows;

        bool operator==(const Underlay &) const = default;
        // Where two underlays differ: nothing, the glows' squares, or none
        // for everywhere.
        static std::optional<QRegion> change(const Underlay &from, const Underlay &to);
    };
    Underlay underlayFor(const Prepared &prepared,
                         const QImage &backdrop,
                         const Environment &env) const;
    // Lays the underlay over the painter's image from a kept picture, drawn
    // afresh only when it changes; false, with nothing drawn, where the
    // painter cannot take it straight.
    bool layUnderlay(QPainter &painter,
                     const QImage &backdrop,
                     const Underlay &wanted,
                     const QDateTime &moment,
                     const QRegion &leave) const;
    void drawGlows(QPainter &painter, const QList<LyricGlow> &glows) const;
    // Draws part of the kept underlay, a band of 32-bit rows at a time;
    // false when there is no room for the band.
    bool drawUnderlay(const QImage &backdrop,
                      const Underlay &wanted,
                      const QDateTime &moment,
                      const QRegion &part) const;

    // What the screen shows of the stage since the last paints: the underlay
    // and, over it, the pixels frames have drawn on.
    struct Painted
    {
        Underlay underlay;
        QRegion extents;
        CreditKey credit;
        QRect creditRect;
        QSizeF size;
        Environment env;
        qint64 serial = 0;
        // Whether the screen shows the last frame painted everywhere, not
        // only where frames drew: then its soft layer and sharp pieces are
        // kept, and the next frame repaints only where it differs.
        bool exact = false;
        QImage soft;
        QRect softDrawn; // where the soft layer may not be clear
        QList<LyricDrawing::DrawnPiece> pieces;
        QRegion motes;
        std::vector<StardustMotes::Dot> dots;
        size_t motesDrawn = 0;
    };
    // Where the frame prepared differs from the one the screen shows, when
    // that is known exactly.
    std::optional<QRegion> changes(const Prepared &prepared) const;

    FaceStyle m_look;
    Inputs m_inputs;
    bool m_reduceMotion = false;
    mutable LyricBackdrop m_backdrop;
    mutable Upscale m_backdropScale;
    mutable QImage m_soft;
    mutable QImage m_softSpare; // the other of two, while one is shown
    // Where each of the two may not be clear: only that is cleared and
    // compared.
    mutable QRect m_softDrawn;
    mutable QRect m_spareDrawn;
    mutable LyricDrawing::ScaledLayer m_softLarge;
    mutable std::vector<LyricDrawing::GlowPicture> m_glows;
    // Opaque, so kept three bytes a pixel: the largest picture of the stage.
    mutable QImage m_underlay;
    mutable QImage m_underlayBand;
    mutable std::optional<Underlay> m_underlaid;
    mutable QImage m_probe;
    mutable std::optional<CreditPicture> m_credit;
    mutable Upscale m_creditScale;
    mutable std::optional<Prepared> m_prepared;
    mutable std::optional<Painted> m_painted;
    mutable std::chrono::nanoseconds m_preparing{0};
    // Counts changes of what is shown: inputs, look, reduced motion.
    qint64 m_serial = 0;
    mutable MoteLayer m_motes;
    mutable QString m_loggedLine;
    mutable LyricStage::FramePace m_pace;
};
