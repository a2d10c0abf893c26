#include "Faces/Lyrics/LyricStageView.h"

#include "Core/LogText.h"
#include "Core/Lyrics/LyricStardust.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Lyrics/CaptionsLook.h"
#include "Faces/Lyrics/SpotlightLook.h"
#include "Faces/Lyrics/StageCache.h"
#include "Faces/Lyrics/StageCredit.h"
#include "Faces/Lyrics/StardustLook.h"
#include "Faces/Lyrics/StardustMotes.h"

#include <QLoggingCategory>
#include <QPainter>

#include <cmath>

namespace {

Q_LOGGING_CATEGORY(lcLyricStage, "velmarch.lyrics.stage", QtInfoMsg)

constexpr double SpokenPresence = 0.001;
constexpr std::chrono::milliseconds StillFrame{33};
constexpr std::chrono::milliseconds StardustFrame{16};
// While a backdrop paints off the main thread, look again this often.
constexpr std::chrono::milliseconds PaintPoll{50};

double seconds(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000;
}

QColor opaque(const RGB &c)
{
    return c.toColor();
}

} // namespace

LyricStageView::LyricStageView(FaceStyle look)
    : m_look(look)
{}

bool LyricStageView::setLook(FaceStyle look)
{
    if (look == m_look)
        return false;
    m_look = look;
    m_pace.reset(); // another look, another cost
    return true;
}

bool LyricStageView::setInputs(const Inputs &inputs)
{
    if (inputs == m_inputs) {
        // Keep the newest cover buffer, so the next comparison is by pointer.
        m_inputs.info.artwork = inputs.info.artwork;
        return false;
    }
    m_inputs = inputs;
    return true;
}

bool LyricStageView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return false;
    m_reduceMotion = reduce;
    return true;
}

double LyricStageView::unit(const QSizeF &size, double typeScale)
{
    return std::min(0.62 * size.width(), size.height()) * typeScale;
}

bool LyricStageView::still(const Environment &env) const
{
    return m_reduceMotion || !env.isCurrentFace;
}

std::optional<QColor> LyricStageView::ink(const Environment &env) const
{
    return env.theme.isNight ? opaque(env.theme.primary) : QColor(Qt::white);
}

LyricStage::AnimationSchedule LyricStageView::schedule(const Environment &env) const
{
    const double now = seconds(env.moment());
    const bool running = env.isCurrentFace && m_inputs.info.playing;
    const QList<LyricStage::TimeRange> spans = running ? StageCache::spans(m_inputs.lyrics,
                                                                           m_look,
                                                                           still(env))
                                                       : QList<LyricStage::TimeRange>();
    return LyricStage::AnimationSchedule::spans(spans,
                                                LyricStage::position(m_inputs.info,
                                                                     now,
                                                                     m_inputs.delay),
                                                now);
}

Redraw LyricStageView::nextRedraw(const Environment &env) const
{
    if (m_backdrop.painting())
        return Redraw::NextFrame;
    const double now = seconds(env.moment());
    const LyricStage::AnimationSchedule planned = schedule(env);
    if (planned.isMoving(now) || planned.wakes.size() > 1)
        return Redraw::NextFrame;
    return env.isCurrentFace ? Redraw::NextMinute : Redraw::Never;
}

std::chrono::milliseconds LyricStageView::frameHold(const QRectF &,
                                                    qreal,
                                                    const Environment &env) const
{
    const double now = seconds(env.moment());
    const LyricStage::AnimationSchedule planned = schedule(env);
    if (planned.isMoving(now)) {
        if (still(env))
            return m_pace.hold(StillFrame);
        return m_pace.hold(m_look == FaceStyle::Stardust ? StardustFrame
                                                         : std::chrono::milliseconds(0));
    }
    // Still until the next span begins.
    double next = INFINITY;
    for (const double wake : planned.wakes) {
        if (wake > now)
            next = std::min(next, wake);
    }
    std::chrono::milliseconds hold(0);
    if (std::isfinite(next))
        hold = std::chrono::milliseconds(qint64(std::ceil((next - now) * 1000)));
    if (m_backdrop.painting())
        hold = hold.count() > 0 ? std::min(hold, PaintPoll) : PaintPoll;
    return hold;
}

QString LyricStageView::accessibleText(const Environment &env) const
{
    const std::shared_ptr<const LyricStage::Score> score = StageCache::score(m_inputs.lyrics);
    const std::optional<LyricStage::Position> at = LyricStage::position(m_inputs.info,
                                                                        seconds(env.moment()),
                                                                        m_inputs.delay);
    return LyricStage::spoken(score.get(),
                              at ? std::optional<double>(at->time) : std::nullopt,
                              m_inputs.info);
}

void LyricStageView::drawLook(QPainter &painter, const LyricFrame &frame) const
{
    switch (m_look) {
    case FaceStyle::Spotlight:
        SpotlightLook::draw(painter, frame);
        break;
    case FaceStyle::Stardust:
        StardustLook::draw(painter, frame);
        break;
    default:
        CaptionsLook::draw(painter, frame);
        break;
    }
}

void LyricStageView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QSizeF size = bounds.size();
    if (size.isEmpty())
        return;
    const Theme &theme = env.theme;
    const bool isStill = still(env);
    const NowPlayingInfo &info = m_inputs.info;

    painter.save();
    painter.translate(bounds.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const QImage backdrop = m_backdrop.picture(
        {info.artwork, m_look != FaceStyle::Captions, theme, size});
    if (backdrop.isNull())
        painter.fillRect(QRectF(QPointF(), size), Qt::black);
    else
        painter.drawImage(QRectF(QPointF(), size), backdrop);

    const QColor ink = *this->ink(env);
    const std::optional<RGB> album = StageCache::lively(info.artwork);
    const RGB accent = theme.isNight ? theme.primary : album.value_or(theme.accent);
    const RGB glow = theme.isNight ? theme.primary
                                   : RGB{accent.r * 0.45 + 0.55,
                                         accent.g * 0.45 + 0.55,
                                         accent.b * 0.45 + 0.55};
    QColor softInk = theme.isNight ? opaque(theme.secondary) : QColor(Qt::white);
    if (!theme.isNight)
        softInk.setAlphaF(0.64f);

    if (!env.controlsVisible && env.isCurrentFace && size.width() >= 1.15 * size.height())
        StageCredit::editorialClock(painter,
                                    size,
                                    env.faceTypeScale,
                                    env.moment(),
                                    m_inputs.hours,
                                    ink);

    const double now = seconds(env.moment());
    const std::optional<LyricStage::Position> at = LyricStage::position(info, now, m_inputs.delay);
    const std::shared_ptr<const LyricStage::Score> score = StageCache::score(m_inputs.lyrics);
    const LyricStage::Score empty;
    const LyricStage::Score &shown = score ? *score : empty;
    const double presence = score && at ? shown.presence(at->time) : 0;
    std::optional<double> fraction;
    if (at)
        fraction = std::clamp(at->time / (at->duration > 1 ? at->duration : 1.0), 0.0, 1.0);
    const std::optional<double> anticipation = score && at ? shown.anticipation(at->time)
                                                           : std::nullopt;
    const StageCredit::Inputs credit{info,
                                     presence,
                                     fraction,
                                     anticipation,
                                     LyricStage::note(m_inputs.lyrics, info)};

    // Paused, the stage sinks back a little and dims.
    if (!info.playing) {
        painter.setOpacity(0.62);
        if (!isStill) {
            painter.translate(size.width() / 2, size.height() / 2);
            painter.scale(0.95, 0.95);
            painter.translate(-size.width() / 2, -size.height() / 2);
        }
    }

    LyricFrame frame{shown,
                     at ? at->time : 0,
                     size,
                     unit(size, env.faceTypeScale),
                     true,
                     isStill,
                     m_inputs.font,
                     theme,
                     ink,
                     softInk,
                     opaque(accent),
                     opaque(glow)};
    const bool drawsWords = score && at && presence > SpokenPresence;
    if (drawsWords) {
        const QString line = LyricStage::spoken(score.get(), at->time, info);
        if (line != m_loggedLine) {
            m_loggedLine = line;
            qCDebug(lcLyricStage).noquote() << "lyrics show" << logQuoted(line);
        }
    }

    // The soft layer at a quarter of the size, then scaled up.
    const QSize softSize(std::max(1, int(std::ceil(size.width() / 4))),
                         std::max(1, int(std::ceil(size.height() / 4))));
    if (m_soft.size() != softSize)
        m_soft = QImage(softSize, QImage::Format_ARGB32_Premultiplied);
    m_soft.fill(Qt::transparent);
    QList<LyricGlow> glows;
    {
        QPainter soft(&m_soft);
        soft.setRenderHint(QPainter::Antialiasing);
        soft.scale(0.25, 0.25);
        if (drawsWords) {
            soft.setOpacity(presence);
            frame.glows = &glows;
            drawLook(soft, frame);
            frame.glows = nullptr;
            soft.setOpacity(1);
        }
        StageCredit::credit(soft, frame, credit);
    }
    // Glows lie under everything else of the layer.
    for (const LyricGlow &glow : std::as_const(glows))
        m_glow.draw(painter, glow);
    m_softLarge.layOver(painter, m_soft, 4);

    // The stardust motes at half the size.
    const std::optional<int> dustLine = m_look == FaceStyle::Stardust && !isStill && score && at
                                            ? LyricStage::Stardust::line(shown, at->time)
                                            : std::nullopt;
    if (dustLine) {
        const QSize moteSize(std::max(1, int(std::ceil(size.width() / 2))),
                             std::max(1, int(std::ceil(size.height() / 2))));
        if (m_motes.size() != moteSize)
            m_motes = QImage(moteSize, QImage::Format_ARGB32_Premultiplied);
        m_motes.fill(Qt::transparent);
        {
            QPainter motes(&m_motes);
            motes.setRenderHint(QPainter::Antialiasing);
            motes.scale(0.5, 0.5);
            StardustMotes::draw(motes, frame, *dustLine);
        }
        m_motesLarge.layOver(painter, m_motes, 2);
    }

    frame.soft = false;
    if (drawsWords) {
        painter.save();
        painter.setOpacity(painter.opacity() * presence);
        drawLook(painter, frame);
        painter.restore();
    }
    StageCredit::credit(painter, frame, credit);
    painter.restore();
}
