#include "Faces/Lyrics/LyricStageView.h"

#include "Core/LogText.h"
#include "Core/Lyrics/LyricStardust.h"
#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Regions.h"
#include "Faces/Kit/WideVectors.h"
#include "Faces/Lyrics/CaptionsLook.h"
#include "Faces/Lyrics/SpotlightLook.h"
#include "Faces/Lyrics/StageCache.h"
#include "Faces/Lyrics/StageCredit.h"
#include "Faces/Lyrics/StardustLook.h"
#include "Faces/Lyrics/StardustMotes.h"

#include <QElapsedTimer>
#include <QHashFunctions>
#include <QLoggingCategory>
#include <QPainter>
#include <QTimer>

#include <cmath>
#include <cstring>
#include <malloc.h>
#include <utility>

namespace {

Q_LOGGING_CATEGORY(lcLyricStage, "velmarch.lyrics.stage", QtInfoMsg)

constexpr double SpokenPresence = 0.001;
// The stages alive; caches shared by all of them go with the last.
int s_stages = 0;
constexpr double GlowStep = 8;
constexpr std::chrono::milliseconds StillFrame{33};
constexpr std::chrono::milliseconds StardustFrame{16};
// While a backdrop paints off the main thread, look again this often.
constexpr std::chrono::milliseconds PaintPoll{50};

// The underlay is drawn this many rows at a time, then packed.
constexpr int UnderlayBand = 32;

// Opaque 32-bit pixels to their blue, green and red bytes.
VELMARCH_WIDE_VECTORS void packBgr(const std::uint32_t *__restrict from,
                                   uchar *__restrict to,
                                   int count)
{
    for (int i = 0; i < count; ++i) {
        to[3 * i] = uchar(from[i]);
        to[3 * i + 1] = uchar(from[i] >> 8);
        to[3 * i + 2] = uchar(from[i] >> 16);
    }
}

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
{
    ++s_stages;
}

LyricStageView::~LyricStageView()
{
    if (--s_stages > 0)
        return;
    // The last stage closes: what was kept for drawing words and backdrops
    // goes, and once its own pictures have gone too, the freed memory goes
    // back to the system instead of staying with the process.
    LyricDrawing::forgetCopies();
    LyricBackdrop::forgetKept();
    StageCredit::forgetKept();
    QTimer::singleShot(0, [] { malloc_trim(0); });
}

bool LyricStageView::setLook(FaceStyle look)
{
    if (look == m_look)
        return false;
    m_look = look;
    ++m_serial;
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
    ++m_serial;
    return true;
}

bool LyricStageView::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return false;
    m_reduceMotion = reduce;
    ++m_serial;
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

std::optional<StageCredit::ShownNote> LyricStageView::shownNote(const QSizeF &size,
                                                                const Environment &env) const
{
    if (size.isEmpty())
        return std::nullopt;
    const Scene now = scene(size, env);
    return StageCredit::shownNote(now.frame(false, m_inputs.font), now.credit(m_inputs.info));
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

LyricStageView::Scene LyricStageView::scene(const QSizeF &size, const Environment &env) const
{
    Scene scene;
    const Theme &theme = env.theme;
    const NowPlayingInfo &info = m_inputs.info;
    scene.size = size;
    scene.still = still(env);
    scene.ink = *ink(env);
    const std::optional<RGB> album = StageCache::lively(info.artwork);
    const RGB accent = theme.isNight ? theme.primary : album.value_or(theme.accent);
    scene.accent = opaque(accent);
    scene.glow = theme.isNight ? opaque(theme.primary)
                               : opaque(RGB{accent.r * 0.45 + 0.55,
                                            accent.g * 0.45 + 0.55,
                                            accent.b * 0.45 + 0.55});
    scene.softInk = theme.isNight ? opaque(theme.secondary) : QColor(Qt::white);
    if (!theme.isNight)
        scene.softInk.setAlphaF(0.64f);
    scene.showsClock = !env.controlsVisible && env.isCurrentFace
                       && size.width() >= 1.15 * size.height();
    scene.theme = theme;
    scene.unit = unit(size, env.faceTypeScale);

    const std::optional<LyricStage::Position> at = LyricStage::position(info,
                                                                        seconds(env.moment()),
                                                                        m_inputs.delay);
    scene.score = StageCache::score(m_inputs.lyrics);
    if (at) {
        scene.time = at->time;
        // In steps of a 1024th: the bar moves by a third of a pixel or less,
        // and the credit stays the same picture for several frames.
        const double played = std::clamp(at->time / (at->duration > 1 ? at->duration : 1.0),
                                         0.0,
                                         1.0);
        scene.fraction = std::round(played * 1024) / 1024;
    }
    scene.presence = scene.score && at ? scene.score->presence(at->time) : 0;
    scene.anticipation = scene.score && at ? scene.score->anticipation(at->time) : std::nullopt;
    scene.note = LyricStage::note(m_inputs.lyrics, info);
    scene.drawsWords = scene.score && at && scene.presence > SpokenPresence;
    if (m_look == FaceStyle::Stardust && !scene.still && scene.score && at)
        scene.dustLine = LyricStage::Stardust::line(*scene.score, at->time);
    return scene;
}

LyricFrame LyricStageView::Scene::frame(bool soft, ClockFont font) const
{
    static const LyricStage::Score empty;
    return LyricFrame{score ? *score : empty,
                      time,
                      size,
                      unit,
                      soft,
                      still,
                      font,
                      theme,
                      ink,
                      softInk,
                      accent,
                      glow};
}

StageCredit::Inputs LyricStageView::Scene::credit(const NowPlayingInfo &info) const
{
    return {info, presence, fraction, anticipation, note};
}

bool LyricStageView::Prepared::isFor(const QSizeF &atSize,
                                     const Environment &env,
                                     qint64 atSerial) const
{
    Environment plain = env;
    plain.now.reset();
    return moment == env.moment() && size == atSize && this->env == plain && serial == atSerial;
}

const LyricStageView::Prepared &LyricStageView::prepare(const QSizeF &size,
                                                        const Environment &env) const
{
    if (m_prepared && m_prepared->isFor(size, env, m_serial))
        return *m_prepared;
    QElapsedTimer took;
    took.start();
    const Scene now = scene(size, env);
    Prepared prepared;
    prepared.moment = env.moment();
    prepared.size = size;
    prepared.env = env;
    prepared.env.now.reset();
    prepared.serial = m_serial;
    prepared.scene = now;

    // The soft layer at a quarter of the size, then scaled up.
    const QSize softSize(std::max(1, int(std::ceil(size.width() / 4))),
                         std::max(1, int(std::ceil(size.height() / 4))));
    // The soft layer the screen shows is kept to compare the next with.
    if (m_painted && !m_soft.isNull() && m_painted->soft.constBits() == m_soft.constBits()) {
        std::swap(m_soft, m_softSpare);
        std::swap(m_softDrawn, m_spareDrawn);
    }
    if (m_soft.size() != softSize) {
        m_soft = QImage(softSize, QImage::Format_ARGB32_Premultiplied);
        m_softDrawn = m_soft.rect();
    }
    // Only where the layer was drawn on before is cleared.
    const QRect dirty = m_softDrawn & m_soft.rect();
    for (int y = dirty.top(); y <= dirty.bottom(); ++y)
        std::fill_n(reinterpret_cast<QRgb *>(m_soft.scanLine(y)) + dirty.left(),
                    dirty.width(),
                    QRgb(0));
    QRect softReach; // nothing drawn yet
    {
        QPainter soft(&m_soft);
        soft.setRenderHint(QPainter::Antialiasing);
        soft.scale(0.25, 0.25);
        LyricFrame frame = now.frame(true, m_inputs.font);
        // Stardust notes where it draws, so only that is looked over; the
        // rest of the layer was clear already.
        if (m_look == FaceStyle::Stardust)
            frame.softReach = &softReach;
        if (now.drawsWords) {
            soft.setOpacity(now.presence);
            frame.glows = &prepared.glows;
            drawLook(soft, frame);
        }
    }
    m_softLarge.prepare(m_soft,
                        4,
                        m_look == FaceStyle::Stardust ? std::optional(softReach) : std::nullopt);
    // What was drawn lies inside where the layer is scaled up.
    QRect drawn;
    for (const QRect &area : m_softLarge.written())
        drawn |= area;
    m_softDrawn = QRect(drawn.left() / 4, drawn.top() / 4, 0, 0);
    m_softDrawn.setRight(drawn.right() / 4);
    m_softDrawn.setBottom(drawn.bottom() / 4);
    if (drawn.isEmpty())
        m_softDrawn = QRect();
    // The soft layer's parts and the pieces' are few and large, the motes'
    // many and small: the few are united first, and the motes once.
    QList<QRect> extents = m_softLarge.written();

    // The stardust motes at half the size.
    if (now.dustLine) {
        const LyricFrame frame = now.frame(true, m_inputs.font);
        prepared.dots = StardustMotes::dots(frame, *now.dustLine);
        prepared.motesDrawn = qHashMulti(1,
                                         frame.ink.rgba(),
                                         frame.glow.rgba(),
                                         size.width(),
                                         size.height());
        m_motes.draw(prepared.dots,
                     QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))),
                     frame.ink,
                     frame.glow);
        prepared.motes = m_motes.reach();
    }

    // An eighth of the size: the credit finds its sharp part on it, and the
    // words are only noted through a painter on it.
    constexpr int Probe = 8;
    const QSize probeSize(int(std::ceil(size.width() / Probe)) + 1,
                          int(std::ceil(size.height() / Probe)) + 1);
    if (m_probe.size() != probeSize)
        m_probe = QImage(probeSize, QImage::Format_ARGB32_Premultiplied);

    prepared.credit = creditKey(prepared);
    if (!m_credit || !(m_credit->key == prepared.credit))
        drawCredit(prepared);

    // The words and symbols, noted one by one with how they will be drawn,
    // for repainting only those that change. Last, so that nothing changes
    // the kept word copies before the paint.
    {
        const LyricDrawing::WordFills record(LyricDrawing::WordFills::Record);
        QPainter probe(&m_probe);
        probe.setOpacity(now.presence);
        if (now.drawsWords)
            drawLook(probe, now.frame(false, m_inputs.font));
        prepared.pieces = record.recorded();
        for (const LyricDrawing::DrawnPiece &piece : std::as_const(*prepared.pieces))
            extents.append(piece.reach);
    }
    prepared.extents = Regions::united(extents) + prepared.motes;

    m_prepared = std::move(prepared);
    m_preparing += std::chrono::nanoseconds(took.nsecsElapsed());
    return *m_prepared;
}

LyricStageView::CreditKey LyricStageView::creditKey(const Prepared &prepared) const
{
    const Scene &now = prepared.scene;
    return {prepared.size,
            prepared.env,
            prepared.serial,
            now.presence,
            now.fraction,
            now.anticipation};
}

bool LyricStageView::CreditKey::sameButFraction(const CreditKey &other) const
{
    CreditKey same = other;
    same.fraction = fraction;
    return same == *this;
}

QRegion LyricStageView::creditChange(const CreditKey &from, const QRect &fromRect) const
{
    if (from == m_credit->key)
        return {};
    // The song's bar moved: only its own pixels.
    if (from.sameButFraction(m_credit->key))
        return QRegion(m_credit->bar);
    return QRegion(fromRect) + m_credit->rect;
}

void LyricStageView::drawCredit(const Prepared &prepared) const
{
    const Scene &now = prepared.scene;
    const StageCredit::Inputs inputs = now.credit(m_inputs.info);
    const LyricFrame sharp = now.frame(false, m_inputs.font);
    if (m_credit && m_credit->key.sameButFraction(prepared.credit)) {
        // Only the bar moved, many times a second: it alone is drawn again,
        // over the picture as it was without it.
        m_credit->key = prepared.credit;
        if (m_credit->bar.isEmpty())
            return;
        const QRect bar = m_credit->bar.translated(-m_credit->rect.topLeft());
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            std::memcpy(m_credit->image.scanLine(y) + bar.left() * 4,
                        m_credit->base.constScanLine(y) + bar.left() * 4,
                        std::size_t(bar.width()) * 4);
        QPainter painter(&m_credit->image);
        painter.setClipRect(bar);
        painter.translate(-m_credit->rect.topLeft());
        StageCredit::songBar(painter, sharp, inputs);
        return;
    }
    const QSizeF size = prepared.size;
    const QRect stage(QPoint(), QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    // Where it draws: its soft part at a quarter of the size, its sharp
    // part found at an eighth as the words are.
    QImage soft(m_soft.size(), QImage::Format_ARGB32_Premultiplied);
    soft.fill(Qt::transparent);
    {
        QPainter painter(&soft);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(0.25, 0.25);
        StageCredit::credit(painter, now.frame(true, m_inputs.font), inputs);
    }
    m_probe.fill(Qt::transparent);
    {
        QPainter probe(&m_probe);
        probe.setRenderHint(QPainter::Antialiasing);
        probe.scale(1.0 / 8, 1.0 / 8);
        StageCredit::credit(probe, now.frame(false, m_inputs.font), inputs);
    }
    const QRect softPart = LyricDrawing::drawnBounds(soft);
    const QRect sharpPart = LyricDrawing::drawnBounds(m_probe);
    QRect rect;
    if (!softPart.isEmpty())
        rect |= QRect(softPart.topLeft() * 4, softPart.size() * 4).adjusted(-4, -4, 4, 4);
    if (!sharpPart.isEmpty())
        rect |= QRect(sharpPart.topLeft() * 8, sharpPart.size() * 8).adjusted(-8, -8, 8, 8);
    rect &= stage;
    CreditPicture picture{prepared.credit, rect, {}, {}, {}};
    if (!rect.isEmpty()) {
        picture.image = QImage(rect.size(), QImage::Format_ARGB32_Premultiplied);
        picture.image.fill(Qt::transparent);
        if (!softPart.isEmpty())
            m_creditScale.scale(soft,
                                QSizeF(soft.size()),
                                soft.size() * 4,
                                picture.image,
                                -rect.topLeft(),
                                picture.image.rect());
        QPainter painter(&picture.image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.translate(-rect.topLeft());
        // The bar last, over a kept copy of the rest: nothing drawn after it
        // reaches it.
        StageCredit::Inputs withoutBar = inputs;
        withoutBar.songFraction.reset();
        StageCredit::credit(painter, sharp, withoutBar);
        picture.bar = StageCredit::songBarArea(sharp, inputs).toAlignedRect().adjusted(-1, -1, 1, 1)
                      & rect;
        if (!picture.bar.isEmpty()) {
            picture.base = picture.image.copy();
            StageCredit::songBar(painter, sharp, inputs);
        }
    }
    m_credit = std::move(picture);
}

LyricStageView::Underlay LyricStageView::underlayFor(const Prepared &prepared,
                                                     const QImage &backdrop,
                                                     const Environment &env) const
{
    const Scene &now = prepared.scene;
    Underlay wanted{backdrop.isNull() ? 0 : backdrop.cacheKey(),
                    prepared.size,
                    now.showsClock,
                    now.showsClock ? prepared.moment.toSecsSinceEpoch() / 60 : 0,
                    m_inputs.hours,
                    now.ink.rgba(),
                    env.faceTypeScale,
                    prepared.glows};
    // Glows held to steps of 8 pixels and 64 of opacity: a glow fades out
    // over hundreds of pixels from a fifth of full strength at most, so a
    // step moves its colour by under a level, and a glow drifting
    // with the rows is drawn afresh a few times instead of every frame.
    for (LyricGlow &held : wanted.glows) {
        held.centre = QPointF(std::round(held.centre.x() / GlowStep) * GlowStep,
                              std::round(held.centre.y() / GlowStep) * GlowStep);
        held.opacity = std::round(std::clamp(held.opacity, 0.0, 1.0) * 64) / 64;
    }
    return wanted;
}

QRegion LyricStageView::frameDirtyRegion(const QRectF &bounds, const Environment &env) const
{
    const QRect whole = bounds.toAlignedRect();
    Environment plain = env;
    plain.now.reset();
    if (!m_painted || !m_inputs.info.playing || !env.isCurrentFace || m_backdrop.painting()
        || m_painted->size != bounds.size() || m_painted->env != plain
        || m_painted->serial != m_serial)
        return QRegion(whole);
    const Prepared &prepared = prepare(bounds.size(), env);
    const QImage backdrop = m_backdrop.picture(
        {m_inputs.info.artwork, m_look != FaceStyle::Captions, env.theme, bounds.size()});
    const Underlay wanted = underlayFor(prepared, backdrop, env);
    const std::optional<QRegion> changed = Underlay::change(m_painted->underlay, wanted);
    if (!changed)
        return QRegion(whole);
    const std::optional<QRegion> differs = changes(prepared);
    QRegion dirty = differs ? *differs + *changed
                            : m_painted->extents + prepared.extents + *changed;
    dirty += creditChange(m_painted->credit, m_painted->creditRect);
    // Out from the stage's pixels to the bounds', a pixel either side for
    // the fractions of where the bounds lie, if they do not lie on whole
    // pixels: around motes' small squares, that pixel more than doubles
    // what is repainted.
    const QPoint corner(qRound(bounds.left()), qRound(bounds.top()));
    const bool onPixels = bounds.left() == std::floor(bounds.left())
                          && bounds.top() == std::floor(bounds.top());
    dirty.translate(corner);
    return (onPixels ? dirty : Regions::grown(dirty, 1)) & whole;
}

std::optional<QRegion> LyricStageView::changes(const Prepared &prepared) const
{
    if (!m_painted || !m_painted->exact || !prepared.pieces)
        return std::nullopt;
    if (prepared.differs)
        return prepared.differs;
    // The soft layer where it differs, with a quarter pixel's room for its
    // scaling up. In bands of two rows: a blurred word's change is
    // rounded, and larger bands repainted a tall strip above and below it.
    QList<QRect> soft = LyricDrawing::changedReach(m_soft,
                                                   m_painted->soft,
                                                   2,
                                                   4,
                                                   m_softDrawn | m_painted->softDrawn);
    for (QRect &run : soft)
        run = QRect(run.topLeft() * 4, run.size() * 4);
    QRegion region = Regions::united(soft);
    // The words and symbols drawn otherwise, or in another order, then and now.
    const QList<LyricDrawing::DrawnPiece> &now = *prepared.pieces;
    const QList<LyricDrawing::DrawnPiece> &then = m_painted->pieces;
    QList<QRect> pieces;
    for (qsizetype i = 0; i < std::max(now.size(), then.size()); ++i) {
        const bool same = i < now.size() && i < then.size() && now.at(i) == then.at(i);
        if (same)
            continue;
        if (i < now.size())
            pieces.append(now.at(i).reach);
        if (i < then.size())
            pieces.append(then.at(i).reach);
    }
    prepared.differs = region + Regions::united(pieces);
    // The motes that moved or faded, or all of them in other colours.
    if (prepared.motesDrawn != m_painted->motesDrawn)
        *prepared.differs += m_painted->motes + prepared.motes;
    else
        *prepared.differs += MoteLayer::changed(m_painted->dots, prepared.dots);
    return prepared.differs;
}

std::optional<QRegion> LyricStageView::Underlay::change(const Underlay &from, const Underlay &to)
{
    if (from == to)
        return QRegion();
    Underlay sameGlows = to;
    sameGlows.glows = from.glows;
    if (!(sameGlows == from))
        return std::nullopt;
    // Only the glows moved or faded: their squares.
    QRegion squares;
    for (const QList<LyricGlow> *glows : {&from.glows, &to.glows}) {
        for (const LyricGlow &glow : *glows) {
            const double r = glow.radius;
            squares += QRectF(glow.centre.x() - r, glow.centre.y() - r, 2 * r, 2 * r)
                           .toAlignedRect()
                           .adjusted(-2, -2, 2, 2);
        }
    }
    return squares;
}

bool LyricStageView::layUnderlay(QPainter &painter,
                                 const QImage &backdrop,
                                 const Underlay &wanted,
                                 const QDateTime &moment,
                                 const QRegion &leave) const
{
    const std::optional<DirectPixels::Target> target = DirectPixels::target(painter,
                                                                            DirectPixels::Use::Copy);
    const QSize pixels(int(std::ceil(wanted.size.width())), int(std::ceil(wanted.size.height())));
    if (!target || target->opacity < 256 || pixels.isEmpty())
        return false;
    if (m_underlay.size() != pixels) {
        m_underlay = QImage(pixels, QImage::Format_BGR888);
        m_underlaid.reset();
        if (m_underlay.isNull())
            return false;
    }
    if (!m_underlaid || !(*m_underlaid == wanted)) {
        // Where only the glows moved or faded, only their squares are laid
        // again: glows drift with the rows for whole lines.
        const std::optional<QRegion> part = m_underlaid ? Underlay::change(*m_underlaid, wanted)
                                                        : std::nullopt;
        if (!drawUnderlay(backdrop, wanted, moment, part ? *part : QRegion(m_underlay.rect()))) {
            m_underlaid.reset();
            return false;
        }
        m_underlaid = wanted;
    }
    const QPointF corner = target->transform.map(QPointF());
    const QPoint origin(qRound(corner.x()), qRound(corner.y()));
    DirectPixels::Target rest = *target;
    if (!leave.isEmpty())
        rest.allowed -= leave.translated(origin);
    const QRegion reach = rest.allowed & m_underlay.rect().translated(origin);
    auto *out = reinterpret_cast<std::uint32_t *>(rest.image->bits());
    const qsizetype stride = rest.image->bytesPerLine() / 4;
    for (const QRect &area : reach) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            LyricDrawing::copyOpaqueRun(m_underlay,
                                        area.left() - origin.x(),
                                        y - origin.y(),
                                        area.width(),
                                        out + qsizetype(y) * stride + area.left());
    }
    return true;
}

void LyricStageView::drawGlows(QPainter &painter, const QList<LyricGlow> &glows) const
{
    // A picture for each, so drawing them over and over, a band at a time,
    // draws none of them afresh.
    if (m_glows.size() < std::size_t(glows.size()))
        m_glows.resize(std::size_t(glows.size()));
    for (qsizetype i = 0; i < glows.size(); ++i)
        m_glows[std::size_t(i)].draw(painter, glows.at(i));
}

bool LyricStageView::drawUnderlay(const QImage &backdrop,
                                  const Underlay &wanted,
                                  const QDateTime &moment,
                                  const QRegion &part) const
{
    const QRectF whole(QPointF(), wanted.size);
    const int width = m_underlay.width();
    if (m_underlayBand.width() != width)
        m_underlayBand = QImage(width, UnderlayBand, QImage::Format_RGB32);
    if (m_underlayBand.isNull())
        return false;
    for (int top = 0; top < m_underlay.height(); top += UnderlayBand) {
        const QRect band(0, top, width, std::min(UnderlayBand, m_underlay.height() - top));
        const QRegion inBand = part & band;
        if (inBand.isEmpty())
            continue;
        {
            QPainter under(&m_underlayBand);
            under.setRenderHint(QPainter::Antialiasing);
            under.setRenderHint(QPainter::SmoothPixmapTransform);
            under.translate(0, -top);
            under.setClipRegion(inBand);
            under.fillRect(band, Qt::black);
            if (!backdrop.isNull())
                LyricBackdrop::lay(under, whole, backdrop, m_backdropScale);
            if (wanted.clock)
                StageCredit::editorialClock(under,
                                            wanted.size,
                                            wanted.typeScale,
                                            moment,
                                            wanted.hours,
                                            QColor::fromRgba(wanted.ink));
            drawGlows(under, wanted.glows);
        }
        for (const QRect &area : inBand) {
            for (int y = area.top(); y <= area.bottom(); ++y)
                packBgr(reinterpret_cast<const std::uint32_t *>(
                            m_underlayBand.constScanLine(y - top))
                            + area.left(),
                        m_underlay.scanLine(y) + 3 * qsizetype(area.left()),
                        area.width());
        }
    }
    return true;
}

void LyricStageView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const QSizeF size = bounds.size();
    if (size.isEmpty())
        return;
    const NowPlayingInfo &info = m_inputs.info;

    painter.save();
    painter.translate(bounds.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    const Prepared &prepared = prepare(size, env);
    const Scene &now = prepared.scene;
    const QImage backdrop = m_backdrop.picture(
        {info.artwork, m_look != FaceStyle::Captions, env.theme, size});
    if (now.drawsWords) {
        const QString line = LyricStage::spoken(now.score.get(), now.time, info);
        if (line != m_loggedLine) {
            m_loggedLine = line;
            qCDebug(lcLyricStage).noquote() << "lyrics show" << logQuoted(line);
        }
    }

    // What this paint reaches, in the stage's pixels; none when the painter
    // is turned or scaled.
    std::optional<QRegion> reach;
    // The part of the stage the image shows: a stage larger than the screen,
    // to drift in, is never seen whole.
    QRect visible;
    if (const auto target = DirectPixels::target(painter, DirectPixels::Use::Copy)) {
        const QPoint corner = target->transform.map(QPointF()).toPoint();
        reach = target->allowed.translated(-corner);
        visible = target->image->rect().translated(-corner);
    }

    // While playing, the backdrop, clock and glows change far less often
    // than the words: they are laid down from one kept picture.
    std::optional<Underlay> underlay;
    bool fused = false;
    if (info.playing) {
        const Underlay wanted = underlayFor(prepared, backdrop, env);
        // Where the soft layer is laid straight into the image, the underlay
        // goes down with it.
        fused = LyricDrawing::ScaledLayer::laysStraight(painter);
        if (layUnderlay(painter,
                        backdrop,
                        wanted,
                        env.moment(),
                        fused ? Regions::united(m_softLarge.written()) : QRegion()))
            underlay = wanted;
        fused = fused && underlay;
    }
    if (!underlay) {
        if (backdrop.isNull())
            painter.fillRect(QRectF(QPointF(), size), Qt::black);
        else
            LyricBackdrop::lay(painter, QRectF(QPointF(), size), backdrop, m_backdropScale);
        if (now.showsClock)
            StageCredit::editorialClock(painter,
                                        size,
                                        env.faceTypeScale,
                                        env.moment(),
                                        m_inputs.hours,
                                        now.ink);
    }

    // Paused, the stage sinks back a little and dims.
    if (!info.playing) {
        painter.setOpacity(0.62);
        if (!now.still) {
            painter.translate(size.width() / 2, size.height() / 2);
            painter.scale(0.95, 0.95);
            painter.translate(-size.width() / 2, -size.height() / 2);
        }
    }
    if (!underlay) {
        // Glows lie under everything else of the soft layer.
        drawGlows(painter, prepared.glows);
    }
    m_softLarge.layOver(painter, m_soft, 4, fused ? &m_underlay : nullptr);
    if (now.dustLine)
        m_motes.layOver(painter);

    LyricFrame frame = now.frame(false, m_inputs.font);
    if (now.drawsWords) {
        // Drawn from the copies the frame was noted with.
        const LyricDrawing::HeldCopies held;
        painter.save();
        painter.setOpacity(painter.opacity() * now.presence);
        drawLook(painter, frame);
        painter.restore();
    }
    // The credit over all, from its kept picture.
    if (!m_credit->image.isNull() && (!reach || reach->intersects(m_credit->rect))) {
        std::optional<DirectPixels::Target> target = DirectPixels::target(painter,
                                                                          DirectPixels::Use::Blend);
        if (target) {
            const QPointF corner = target->transform.map(QPointF());
            DirectPixels::layOver(*target,
                                  m_credit->image,
                                  m_credit->rect.topLeft()
                                      + QPoint(qRound(corner.x()), qRound(corner.y())));
        } else {
            painter.drawImage(m_credit->rect.topLeft(), m_credit->image);
        }
    }
    painter.restore();

    // What the screen now shows over the underlay: this frame where it was
    // painted, earlier frames elsewhere.
    Environment plain = env;
    plain.now.reset();
    const QRect stage(QPoint(), QSize(int(std::ceil(size.width())), int(std::ceil(size.height()))));
    const bool continues = m_painted && m_painted->size == size && m_painted->env == plain
                           && m_painted->serial == m_serial;
    const std::optional<QRegion> changed = continues && underlay
                                               ? Underlay::change(m_painted->underlay, *underlay)
                                               : std::nullopt;
    const QRegion credits = continues ? creditChange(m_painted->credit, m_painted->creditRect)
                                      : QRegion();
    if (!underlay || !reach) {
        m_painted.reset();
    } else if (changed && ((*changed & visible) - *reach).isEmpty()
               && (m_painted->credit == prepared.credit
                   || ((credits & visible) - *reach).isEmpty())) {
        // Exactly this frame everywhere, if the paint reached all that differs.
        bool exact = false;
        if (prepared.pieces) {
            const std::optional<QRegion> differs = changes(prepared);
            const QRegion needed = differs ? *differs : m_painted->extents + prepared.extents;
            exact = ((needed & visible) - *reach).isEmpty();
        }
        m_painted->exact = exact;
        m_painted->soft = exact ? m_soft : QImage();
        m_painted->softDrawn = m_softDrawn;
        m_painted->pieces = exact ? *prepared.pieces : QList<LyricDrawing::DrawnPiece>();
        m_painted->motes = prepared.motes;
        m_painted->dots = prepared.dots;
        m_painted->motesDrawn = prepared.motesDrawn;
        m_painted->underlay = *underlay;
        // Shown exactly, the screen holds nothing over the underlay but this
        // frame: no uniting with what earlier frames left, many motes' squares.
        m_painted->extents = exact ? prepared.extents
                                   : (prepared.extents & *reach) + (m_painted->extents - *reach);
        m_painted->credit = prepared.credit;
        m_painted->creditRect = m_credit->rect;
    } else if ((QRegion(stage & visible) - *reach).isEmpty()) {
        m_painted = Painted{*underlay,
                            prepared.extents,
                            prepared.credit,
                            m_credit->rect,
                            size,
                            plain,
                            m_serial,
                            prepared.pieces.has_value(),
                            prepared.pieces ? m_soft : QImage(),
                            m_softDrawn,
                            prepared.pieces.value_or(QList<LyricDrawing::DrawnPiece>()),
                            prepared.motes,
                            prepared.dots,
                            prepared.motesDrawn};
    } else {
        // Part of a new underlay: the rest of the screen is not known.
        m_painted.reset();
    }
}

std::chrono::nanoseconds LyricStageView::takePreparing() const
{
    return std::exchange(m_preparing, std::chrono::nanoseconds(0));
}
