#pragma once

#include "Core/Owl/MascotMood.h"
#include "Core/Time/Spring.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"
#include "Faces/Owl/ZzzGlyphs.h"

#include <QDateTime>
#include <QImage>

#include <memory>
#include <optional>

class OwlFrames;

// The owl in a mood, filling the largest square of its rect. It moves while
// it is the current face and motion is not reduced; otherwise it stands still.
// A new mood replaces the old pose: the old one shrinks away and fades as the
// new one grows in from 0.85 of its size.
class MascotView final : public PainterItem
{
public:
    static constexpr Spring MoodSpring{0.6, 0.7};
    static constexpr qreal EnteringScale = 0.85;

    explicit MascotView(MascotMood mood = MascotMood::Idle);
    ~MascotView() override;
    MascotView(MascotView &&) noexcept;
    MascotView &operator=(MascotView &&) noexcept;

    MascotMood mood() const { return m_mood; }
    // False when nothing changed. With the moment of the change the poses
    // trade places over the spring; without one the new pose shows at once.
    bool setMood(MascotMood mood, const QDateTime &at = {});
    bool reduceMotion() const { return m_reduceMotion; }
    bool setReduceMotion(bool reduce);

    bool isMoving(const Environment &env) const { return env.isCurrentFace && !m_reduceMotion; }
    // Whether the moving owl plays the frames of an animation rather than
    // moving its still picture.
    bool playsFrames(const Environment &env) const;
    // The animation clock: seconds since the start of 2001, UTC.
    static double secondsSinceReference(const QDateTime &moment);
    // How many times the owl's shadowed picture was made afresh (it is kept per
    // frame, size and night colour).
    int pictureBuilds() const { return m_pictureBuilds; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    // The owl and its mood.
    QString accessibleName(const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    // One pose: its frame player, made for a mood and whether the owl moves,
    // and the last frame it gave with shadow and night dimming added.
    struct Picture
    {
        MascotMood mood = MascotMood::Idle;
        bool moving = false;
        std::unique_ptr<OwlFrames> frames;
        qint64 frameKey = 0;
        std::optional<RGB> nightTint; // the night palette's colour it was dimmed to
        QImage image;
    };

    // How far the change of mood has come: none when no change is under way.
    std::optional<double> transition(const Environment &env) const;
    OwlFrames &frames(Picture &cache, MascotMood mood, bool moving) const;
    const QImage &picture(
        Picture &cache, int pixels, qreal ratio, double t, const Theme &theme) const;
    void drawPose(QPainter &painter,
                  const QRectF &square,
                  MascotMood mood,
                  Picture &cache,
                  const Environment &env) const;
    void drawOwl(QPainter &painter,
                 const QRectF &square,
                 MascotMood mood,
                 const QImage &image,
                 double t,
                 bool procedural) const;
    void drawZzz(QPainter &painter, const QRectF &square, double t, const Environment &env) const;
    void drawConfetti(QPainter &painter,
                      const QRectF &square,
                      double t,
                      const Environment &env) const;

    MascotMood m_mood = MascotMood::Idle;
    bool m_reduceMotion = false;
    std::optional<MascotMood> m_leaving;
    QDateTime m_changedAt;
    // Motion moves the whole picture, so a still frame costs nothing per tick.
    mutable Picture m_picture;
    mutable Picture m_leavingPicture;
    mutable int m_pictureBuilds = 0;
    // When the sleeping owl's pose was last drawn, and how many pixels wide.
    mutable std::optional<double> m_swayAt;
    mutable int m_swayPixels = 0;
    mutable ZzzGlyphs m_zzz;
};
