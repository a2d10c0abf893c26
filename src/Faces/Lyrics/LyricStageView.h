#pragma once

#include "Core/Clocks/ClockFont.h"
#include "Core/Clocks/ClockHours.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/NowPlaying/NowPlayingInfo.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Lyrics/LyricBackdrop.h"
#include "Faces/Lyrics/LyricFrame.h"
#include "Faces/Lyrics/LyricStageTiming.h"
#include "Sources/LyricsModel.h"

#include <QImage>

#include <chrono>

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
    void framePainted(std::chrono::nanoseconds took) const { m_pace.record(took); }
    bool coversBackdrop() const override { return true; }
    // The line being sung, else the title and artist.
    QString accessibleName(const Environment &env) const override { return accessibleText(env); }
    std::optional<QColor> ink(const Environment &env) const override;

    // The stage unit: every look sizes itself from it.
    static double unit(const QSizeF &size, double typeScale);
    // The spoken line for a moment.
    QString accessibleText(const Environment &env) const;

private:
    bool still(const Environment &env) const;
    LyricStage::AnimationSchedule schedule(const Environment &env) const;
    void drawLook(QPainter &painter, const LyricFrame &frame) const;

    FaceStyle m_look;
    Inputs m_inputs;
    bool m_reduceMotion = false;
    mutable LyricBackdrop m_backdrop;
    mutable QImage m_soft;
    mutable LyricDrawing::ScaledLayer m_softLarge;
    mutable LyricDrawing::GlowPicture m_glow;
    mutable QImage m_motes;
    mutable LyricDrawing::ScaledLayer m_motesLarge;
    mutable QString m_loggedLine;
    mutable LyricStage::FramePace m_pace;
};
