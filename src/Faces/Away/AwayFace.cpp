/*
 * Draws a list of jobs with a small clock, or a large clock and a note when there are none, and
 * signals the jobs' overall tint by flooding the background or by a halo at the edge. nextRedraw
 * and paint both call follow first, which notices a new tint and notes when its fade began; look
 * then works out the colours for the moment. paint takes text and symbols from a cached image that
 * layer redraws when its key changes, and lays the halo over it. These methods are const, yet they
 * share and update the fade state and the cached layer. listLayout and listBoxes place the rows
 * for both drawing and accessibility.
 */
#include "Faces/Away/AwayFace.h"

#include "Core/Clocks/ClockOptions.h"
#include "Core/Clocks/ClockReading.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Look/Theme.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcAwayFace, "velmarch.away.face", QtInfoMsg)

using namespace std::chrono;

namespace {

// Shares of the width and height left free on each side. The 0.84 in listLayout is 1 - 2 * 0.08,
// so it has to change together with MarginY.
constexpr qreal MarginX = 0.06;
constexpr qreal MarginY = 0.08;
// The smallest share of its size a line may shrink to before it is cut: at 0.6 a 20 px title may
// go down to 12 px.
constexpr qreal LineShrink = 0.6;
constexpr qreal EmptyShrink = 0.5;
// The breath is slow: twenty frames a second look smooth.
constexpr milliseconds HaloFrame{50};
// No line on any screen shows more; measuring more only costs time.
constexpr qsizetype LongestLine = 256;

const QString s_dot = QStringLiteral(" \u00B7 ");

QFont rounded(qreal size, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    // QFont takes whole pixel sizes above zero, so 12.6 becomes 13 and 0.3 becomes 1.
    font.setPixelSize(qMax(1, int(std::lround(size))));
    font.setWeight(weight);
    return font;
}

qreal lineHeight(const QFont &font)
{
    // Leading is left out; callers add their own gaps between lines.
    const QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent();
}

// One line of outside text, shrunk down to a share of its size, then cut.
void drawLine(QPainter &painter,
              const QRectF &rect,
              Qt::Alignment alignment,
              const QString &whole,
              const QFont &font,
              const QColor &color,
              qreal minimumScale,
              FitText::Digits digits = FitText::Digits::Proportional)
{
    // The check for empty text also keeps text.back() below valid.
    if (rect.width() <= 0 || whole.isEmpty())
        return;
    QString text = whole.left(LongestLine);
    // The cut counts UTF-16 units and can split a surrogate pair. If unit 256 is the first half of
    // one, it goes too and 255 remain.
    if (text.size() < whole.size() && text.back().isHighSurrogate())
        text.chop(1);
    const QFont fitted
        = FitText::fitted(font, text, rect.size(), minimumScale, digits, painter.device());
    // Cut after fitting, since the text is measured in the font that will draw it.
    const QString shown = FitText::elided(fitted, text, rect.width(), digits, painter.device());
    painter.save();
    painter.setFont(fitted);
    painter.setPen(color);
    // Drawn in the digit mode it was measured in, or its width would differ from the fitted one.
    if (digits == FitText::Digits::Fixed)
        FixedDigits::draw(painter, rect, alignment, shown);
    else
        painter.drawText(rect, alignment | Qt::TextSingleLine | Qt::TextDontClip, shown);
    painter.restore();
}

QColor mix(QColor from, QColor to, qreal t)
{
    // A clear end keeps the other's hue, so a fade never passes through black.
    if (from.alpha() == 0)
        from = QColor(to.red(), to.green(), to.blue(), 0);
    // If both ends are clear, from has already taken this end's hue, so the mix stays clear. Clear
    // to red at t = 0.5 gives pure red at half alpha, not a dark red.
    if (to.alpha() == 0)
        to = QColor(from.red(), from.green(), from.blue(), 0);
    const auto lerp = [t](qreal a, qreal b) { return a + (b - a) * t; };
    return QColor::fromRgbF(float(lerp(from.redF(), to.redF())),
                            float(lerp(from.greenF(), to.greenF())),
                            float(lerp(from.blueF(), to.blueF())),
                            float(lerp(from.alphaF(), to.alphaF())));
}

QColor faded(QColor color, qreal opacity)
{
    // Scales the alpha the colour already has: 0.8 faded by 0.75 becomes 0.6.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

void drawProgressBar(QPainter &painter, const QRectF &rect, double value, const QColor &color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // The bar shows 1.7 as full, and -0.2, NaN or infinity as empty.
    const double share = std::isfinite(value) ? qBound(0.0, value, 1.0) : 0.0;
    const qreal radius = rect.height() / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(color, 0.25));
    painter.drawRoundedRect(rect, radius, radius);
    // At zero the pale track still shows, without a fill.
    if (share > 0) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(rect.topLeft(), QSizeF(rect.width() * share, rect.height())),
                                radius,
                                radius);
    }
    painter.restore();
}

// The layer in bands of a few lines, each cut into the stretches that hold
// ink; gaps narrower than a glyph or two stay inside a stretch.
QList<QRect> inkStretches(const QImage &image)
{
    constexpr int Band = 8;
    constexpr int Gap = 48;
    QList<QRect> result;
    // One flag per column, reused for each band: a column counts as inked when any of the band's
    // rows has a pixel that is not fully clear.
    std::vector<bool> inked(size_t(image.width()));
    for (int top = 0; top < image.height(); top += Band) {
        const int bottom = qMin(image.height(), top + Band);
        std::fill(inked.begin(), inked.end(), false);
        bool any = false;
        for (int y = top; y < bottom; ++y) {
            // The cast needs 32-bit pixels with alpha, as the layer has. constScanLine reads them
            // without detaching the image into a copy.
            const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(line[x])) {
                    inked[size_t(x)] = true;
                    any = true;
                }
            }
        }
        if (!any)
            continue;
        int start = -1;
        int last = 0;
        // Runs one column past the edge, so a stretch that reaches the edge is closed as well.
        for (int x = 0; x <= image.width(); ++x) {
            const bool ink = x < image.width() && inked[size_t(x)];
            if (ink) {
                if (start < 0)
                    start = x;
                // A stretch ends at its last ink, not where the gap was noticed. Ink in columns
                // 10-20 and 50-60 makes one stretch of 51 columns. With 10-20 and 100-110, column
                // 69 is 49 past the last ink, so the first stretch closes with 11 columns.
                last = x;
            } else if (start >= 0 && (x - last > Gap || x == image.width())) {
                result.append(QRect(start, top, last - start + 1, bottom - top));
                start = -1;
            }
        }
    }
    return result;
}

bool asksForSeconds(const Job &job)
{
    // A visible list with a job in one of these states is redrawn each second, other lists each
    // minute.
    return job.state == JobState::Running || job.state == JobState::NeedsYou;
}

} // namespace

AwayFace::Look AwayFace::Look::of(AwayTint tint, AwaySignal signal, const Theme &theme)
{
    const std::optional<AwayTintColors> tinted = colors(tint, theme.isNight);
    Look look;
    // A tint without colours of its own falls through to the theme's colours, with neither flood
    // nor halo.
    if (tinted && signal == AwaySignal::Flood) {
        look.background = tinted->background.toColor();
        look.primary = tinted->text.toColor();
        look.secondary = faded(look.primary, 0.75);
        return look;
    }
    look.primary = theme.primary.toColor();
    look.secondary = theme.secondary.toColor();
    // The halo takes the tint's text colour by night and its background colour by day; the text
    // itself keeps the theme's colours.
    if (tinted && signal == AwaySignal::Halo)
        look.halo = (theme.isNight ? tinted->text : tinted->background).toColor();
    return look;
}

AwayFace::Look AwayFace::Look::between(const Look &from, const Look &to, qreal progress)
{
    // mix needs a share from 0 to 1, as colour channels outside that range are invalid.
    const qreal t = qBound<qreal>(0, progress, 1);
    return {mix(from.background, to.background, t),
            mix(from.primary, to.primary, t),
            mix(from.secondary, to.secondary, t),
            mix(from.halo, to.halo, t)};
}

AwayFace::AwayFace(const JobStore &jobs)
    : m_jobs(jobs)
{
    // rounded() asks for the family by name, so it has to be registered before text is first
    // measured.
    Fonts::registerAll();
}

AwayFace::ListLayout AwayFace::listLayout(const QSizeF &size, qreal typeScale, int jobs)
{
    const qreal h = size.height();
    const qreal w = size.width();
    ListLayout layout;
    layout.clock = 0.07 * h * typeScale;
    // What the margins and the clock's box leave over. listBoxes has to use the same 1.6.
    const qreal room = 0.84 * h - 1.6 * layout.clock;
    const qreal target = 0.115 * h * typeScale;
    const int n = qMax(0, jobs);
    layout.overflow = n * target > room;
    // Half a target row is set aside for the line that counts the rest.
    layout.shown = layout.overflow ? qMax(1, int(std::floor((room - 0.5 * target) / target))) : n;
    // Tiny faces: never more rows than jobs, never fewer than one.
    layout.shown = qMin(layout.shown, n);
    // Asked again because the minimum of one row may already show the only job, and then nothing
    // is left to count.
    layout.overflow = layout.shown < n;
    const qreal places = layout.shown + (layout.overflow ? 0.5 : 0.0);
    // Rows grow to share the room, up to 0.3 of the height. A large type scale can make the room
    // negative, which counts as zero, and an empty list must not divide by zero places.
    layout.rowHeight = places > 0 ? qMin(0.3 * h, qMax<qreal>(0, room) / places) : 0;
    // The tightest of row height, face height and face width decides, so titles stay in proportion
    // on narrow faces.
    layout.title = std::min({0.42 * layout.rowHeight, 0.11 * h * typeScale, 0.07 * w * typeScale});
    return layout;
}

qreal AwayFace::emptyClockSize(const QSizeF &size, qreal typeScale)
{
    // At 800 x 400 the height decides: min(152, 176) = 152, times the type scale.
    return qMin(0.38 * size.height(), 0.22 * size.width()) * typeScale;
}

QString AwayFace::caption(const Job &job)
{
    QStringList parts{job.stateText()};
    if (job.progress && std::isfinite(*job.progress)) {
        // Truncated, so 0.999 shows as 99%. Values over 1 are shown as they are, unlike in the
        // bar, and the bound keeps the conversion to an integer defined.
        const double percent = std::trunc(qBound(-1e6, *job.progress * 100, 1e6));
        parts.append(QString::number(qint64(percent)) + QLatin1Char('%'));
    }
    // An empty detail is left out so that the text does not end in a separator.
    if (job.detail && !job.detail->isEmpty())
        parts.append(*job.detail);
    return parts.join(s_dot);
}

QString AwayFace::rowName(const Job &job)
{
    return job.title + QStringLiteral(", ") + caption(job);
}

QString AwayFace::symbol(JobState state)
{
    switch (state) {
    case JobState::Running:
        return QStringLiteral("circle.dotted");
    case JobState::NeedsYou:
        return QStringLiteral("hand.raised.fill");
    case JobState::Done:
        return QStringLiteral("checkmark.circle.fill");
    case JobState::Failed:
        return QStringLiteral("xmark.octagon.fill");
    case JobState::Finished:
        return QStringLiteral("flag.checkered");
    }
    // Reached for a value outside the enum. With no default case, the compiler can warn when a new
    // state is not handled.
    return {};
}

QString AwayFace::clockText(const QDateTime &now, ClockHours hours)
{
    if (!now.isValid())
        return {};
    // Asks the locale on each call; clock() keeps that answer for use in every frame.
    return ClockReading::at(now, twentyFour(hours, QLocale()), now.timeZone()).text(false);
}

bool AwayFace::setSignal(AwaySignal signal)
{
    // An unchanged signal returns early, so reading the settings again does not cut a running fade
    // short.
    if (m_signal == signal)
        return false;
    m_signal = signal;
    // A new signal shows at once; only the jobs' own changes fade.
    m_shown.reset();
    return true;
}

bool AwayFace::setHours(ClockHours hours)
{
    if (m_hours == hours)
        return false;
    m_hours = hours;
    // The kept answer was worked out from the old setting; the next clock() asks again.
    m_twentyFour.reset();
    return true;
}

QString AwayFace::clock(const QDateTime &now) const
{
    if (!now.isValid())
        return {};
    // The locale's rule asks ICU, which is slow for every frame.
    if (!m_twentyFour)
        m_twentyFour = twentyFour(m_hours, QLocale());
    return ClockReading::at(now, *m_twentyFour, now.timeZone()).text(false);
}

bool AwayFace::setReduceMotion(bool reduce)
{
    return std::exchange(m_reduceMotion, reduce) != reduce;
}

bool AwayFace::applySettings(const Defaults &defaults)
{
    // Both setters run before their results are joined. Joined directly with ||, a changed signal
    // would skip the hours.
    const bool signal = setSignal(
        awaySignalNamed(defaults.string(QString::fromLatin1(SettingKey::signal))));
    const bool hours = setHours(ClockOptions::read(defaults).hours);
    return signal || hours;
}

QList<Job> AwayFace::jobs() const
{
    // The order matters beyond looks: when the list overflows, the first jobs in it are the ones
    // shown.
    return JobStore::sorted(m_jobs.jobs());
}

AwayTint AwayFace::tint() const
{
    return awayTint(m_jobs.jobs());
}

// Compares the jobs' tint with the one last shown and starts a fade when they differ. Calling it
// again with no change does nothing.
void AwayFace::follow(const Environment &env) const
{
    const AwayTint now = tint();
    const QDateTime moment = env.moment();
    if (!m_shown) {
        // The first tint gets no start time, so isChanging is false and it appears without a fade.
        // The halo's breath counts from now.
        m_shown = Shown{now, Look::of(now, m_signal, env.theme), {}, moment};
        return;
    }
    if (m_shown->tint == now)
        return;
    // Taken before tint and since are overwritten, because look reads both. A change in the middle
    // of a fade thus goes on from the colours on screen.
    const Look current = look(env);
    const bool hadHalo = current.halo.alpha() > 0;
    m_shown->from = current;
    m_shown->tint = now;
    m_shown->since = moment;
    // A halo that is still visible keeps the rhythm of its breath; one that rises from nothing
    // starts a new breath.
    if (!hadHalo)
        m_shown->haloSince = moment;
}

bool AwayFace::isChanging(const Environment &env) const
{
    if (!m_shown || !m_shown->since.isValid() || !env.moment().isValid())
        return false;
    const qint64 elapsed = m_shown->since.msecsTo(env.moment());
    // A clock set back gives a negative time, which counts as a finished fade.
    return elapsed >= 0 && elapsed < TintChange.count();
}

AwayFace::Look AwayFace::look(const Environment &env) const
{
    // Uses the tint follow recorded, so colours do not jump to a change that has no fade yet.
    // Before the first follow it asks the jobs.
    const AwayTint target = m_shown ? m_shown->tint : tint();
    const Look end = Look::of(target, m_signal, env.theme);
    // Past this check m_shown is set and both times are valid.
    if (!isChanging(env))
        return end;
    const qreal share = m_shown->since.msecsTo(env.moment()) / qreal(TintChange.count());
    return Look::between(m_shown->from, end, Easing::easeInOut(share));
}

std::optional<QColor> AwayFace::ink(const Environment &env) const
{
    // Reads the jobs' present tint, so this colour changes at once and takes no part in the fade.
    const std::optional<AwayTintColors> tinted = colors(tint(), env.theme.isNight);
    if (!tinted || m_signal != AwaySignal::Flood)
        return std::nullopt;
    return tinted->text.toColor();
}

bool AwayFace::coversBackdrop() const
{
    return m_signal == AwaySignal::Flood && tint() != AwayTint::Calm;
}

bool AwayFace::haloBreathes(const Environment &env) const
{
    return !m_reduceMotion && m_signal == AwaySignal::Halo && tint() != AwayTint::Calm
           && env.isCurrentFace;
}

Redraw AwayFace::nextRedraw(const Environment &env) const
{
    // Has to come first: without it a new tint would not yet count as changing, and the fade would
    // wait for the next redraw.
    follow(env);
    if (isChanging(env) || haloBreathes(env))
        return Redraw::NextFrame;
    if (env.isCurrentFace && std::any_of(m_jobs.jobs().begin(), m_jobs.jobs().end(), asksForSeconds))
        return Redraw::NextSecond;
    // The clock needs this much even when no job is listed.
    return Redraw::NextMinute;
}

milliseconds AwayFace::frameHold(const QRectF &, qreal, const Environment &env) const
{
    // A fade is drawn without a hold between frames; the breath alone gets by with the slower
    // step.
    return isChanging(env) ? milliseconds(0) : HaloFrame;
}

void AwayFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    if (bounds.isEmpty())
        return;
    // Done here too, so a paint that no nextRedraw came before still has its fade state.
    follow(env);
    const Look shown = look(env);
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    painter.save();
    if (painter.worldTransform().type() > QTransform::TxTranslate) {
        // A scaled copy of the layer would drop rows of its pixels, and with
        // them the bottoms of small lines: scaled painters (the previews)
        // draw the text straight.
        if (shown.background.alpha() > 0)
            painter.fillRect(bounds, shown.background);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // keepClear is measured from the face's corner, so it moves along with bounds. The layer
        // is drawn from the origin and takes it as it is.
        drawContent(painter, bounds, env, shown, env.keepClear.translated(bounds.topLeft()));
    } else if (const QImage &content = layer(bounds, ratio, env, shown);
               shown.background.alpha() == 255) {
        // The layer holds the flood too: a plain copy.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(bounds.topLeft(), content);
        // Set back because the halo below has to blend with the picture.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    } else {
        if (shown.background.alpha() > 0)
            painter.fillRect(bounds, shown.background);
        // Only the stretches that hold ink: blending clear pixels costs as much.
        for (const QRect &pixels : m_layerInk) {
            // The stretches are in layer pixels, the target in logical units. At ratio 2, pixels
            // (100, 40) of size 60 x 8 land at (50, 20) with size 30 x 4, while the source
            // rectangle stays in pixels.
            const QRectF target(QPointF(pixels.topLeft()) / ratio, QSizeF(pixels.size()) / ratio);
            painter.drawImage(target.translated(bounds.topLeft()), content, QRectF(pixels));
        }
    }
    if (shown.halo.alpha() > 0) {
        // Without valid times the halo is drawn as at the start of its breath.
        const milliseconds since = m_shown && m_shown->haloSince.isValid() && env.moment().isValid()
                                       ? milliseconds(m_shown->haloSince.msecsTo(env.moment()))
                                       : milliseconds(0);
        // The colour goes in opaque and its alpha goes into the opacity, so the fade is counted
        // once.
        QColor opaque = shown.halo;
        opaque.setAlpha(255);
        m_halo.paint(painter,
                     bounds,
                     opaque,
                     shown.halo.alphaF() * EdgeHalo::breathOpacity(since, m_reduceMotion));
    }
    painter.restore();
}

// Returns the cached picture, redrawn if anything in its key differs. The key has to hold all that
// drawContent shows: an input missing from it would leave an old picture on screen. The reference
// is to the member, so a later call can change what it shows.
const QImage &AwayFace::layer(const QRectF &bounds,
                              qreal pixelRatio,
                              const Environment &env,
                              const Look &look) const
{
    LayerKey key;
    key.pixels = (bounds.size() * pixelRatio).toSize();
    key.pixelRatio = pixelRatio;
    key.typeScale = env.faceTypeScale;
    // A background still fading in or out stays out of the layer; paint fills it in beneath the
    // ink.
    if (look.background.alpha() == 255)
        key.background = look.background;
    key.primary = look.primary;
    key.secondary = look.secondary;
    key.clock = clock(env.moment());
    key.jobs = jobs();
    key.keepClear = env.keepClear;
    const ListLayout rows = listLayout(bounds.size(), env.faceTypeScale, int(key.jobs.size()));
    // Times of the shown rows alone, so a hidden job's running time does not force a new picture.
    for (int i = 0; i < rows.shown; ++i)
        key.times.append(env.moment().isValid()
                             ? key.jobs.at(i).timeText(env.moment()).value_or(QString())
                             : QString());
    // The null check covers the first call, when no picture exists yet.
    if (key == m_layerKey && !m_layer.isNull())
        return m_layer;
    // The list is put together only if the jobs changed and debug output is on.
    if (key.jobs != m_layerKey.jobs && lcAwayFace().isDebugEnabled()) {
        QStringList shown;
        for (const Job &job : std::as_const(key.jobs))
            shown.append(job.id + u' ' + caption(job));
        qCDebug(lcAwayFace).noquote()
            << "away face shows" << shown.size() << "jobs:" << shown.join(u", ");
    }

    if (m_layer.size() != key.pixels)
        m_layer = QImage(key.pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the drawing code works in logical units at any pixel
    // ratio.
    m_layer.setDevicePixelRatio(pixelRatio);
    // The image may be reused from the last picture, so all of it is overwritten.
    m_layer.fill(key.background.isValid() ? key.background : QColor(Qt::transparent));
    QPainter painter(&m_layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawContent(painter, QRectF(QPointF(0, 0), bounds.size()), env, look, key.keepClear);
    // Drawing has to be finished before the pixels are searched for ink.
    painter.end();
    m_layerInk = key.background.isValid() ? QList<QRect>{m_layer.rect()} : inkStretches(m_layer);
    m_layerKey = std::move(key);
    return m_layer;
}

void AwayFace::drawContent(QPainter &painter,
                           const QRectF &bounds,
                           const Environment &env,
                           const Look &look,
                           const QRectF &keepClear) const
{
    const QList<Job> listed = jobs();
    if (listed.isEmpty())
        drawEmpty(painter, bounds, env, look);
    else
        drawList(painter, bounds, env, look, listed, keepClear);
}

void AwayFace::drawEmpty(QPainter &painter,
                         const QRectF &bounds,
                         const Environment &env,
                         const Look &look) const
{
    const qreal s0 = emptyClockSize(bounds.size(), env.faceTypeScale);
    const QFont clockFont = rounded(s0, QFont::DemiBold);
    const QFont noteFont = rounded(0.2 * s0, QFont::Medium);
    const qreal clockHeight = lineHeight(clockFont);
    const qreal noteHeight = lineHeight(noteFont);
    const qreal spacing = 0.1 * s0;
    const qreal total = clockHeight + spacing + noteHeight;
    // Clock, gap and note are centred as one block, so the clock itself sits a little above the
    // middle.
    const qreal top = bounds.center().y() - total / 2;
    const QRectF clockRect(bounds.left(), top, bounds.width(), clockHeight);
    const QRectF noteRect(bounds.left(), top + clockHeight + spacing, bounds.width(), noteHeight);
    drawLine(painter,
             clockRect,
             Qt::AlignCenter,
             clock(env.moment()),
             clockFont,
             look.primary,
             EmptyShrink,
             FitText::Digits::Fixed);
    drawLine(painter,
             noteRect,
             Qt::AlignCenter,
             QStringLiteral("Nothing running"),
             noteFont,
             look.secondary,
             EmptyShrink);
}

void AwayFace::drawList(QPainter &painter,
                        const QRectF &bounds,
                        const Environment &env,
                        const Look &look,
                        const QList<Job> &jobs,
                        const QRectF &keepClear) const
{
    const ListLayout layout = listLayout(bounds.size(), env.faceTypeScale, int(jobs.size()));
    const ListBoxes boxes = listBoxes(bounds, layout);
    drawLine(painter,
             boxes.clock,
             Qt::AlignLeft | Qt::AlignTop,
             clock(env.moment()),
             rounded(layout.clock, QFont::DemiBold),
             look.secondary,
             LineShrink,
             FitText::Digits::Fixed);
    // clearOf adjusts the box before the row is drawn, so symbol, text and time all follow from
    // the same box.
    for (int i = 0; i < layout.shown; ++i)
        drawRow(painter,
                clearOf(boxes.rows.at(i), keepClear),
                jobs.at(i),
                layout.title,
                env.moment(),
                look);
    if (layout.overflow)
        drawLine(painter,
                 boxes.more,
                 Qt::AlignLeft | Qt::AlignBottom,
                 moreText(int(jobs.size()), layout),
                 rounded(0.6 * layout.title, QFont::Medium),
                 look.secondary,
                 LineShrink);
}

// Turns the sizes from listLayout into rectangles, and needs the same bounds size as that call. At
// 800 x 400 with one job the clock's box ends at 76.8 and 291.2 is left. The row is 120 high, so
// it starts at 76.8 + 171.2 / 2 = 162.4.
AwayFace::ListBoxes AwayFace::listBoxes(const QRectF &bounds, const ListLayout &layout)
{
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    const QRectF inner = bounds.adjusted(MarginX * w, MarginY * h, -MarginX * w, -MarginY * h);
    ListBoxes boxes;
    boxes.clock = QRectF(inner.left(), inner.top(), inner.width(), 1.6 * layout.clock);
    // The two flexible spaces share what is left, centring the rows.
    const qreal room = inner.bottom() - boxes.clock.bottom();
    // Counts half a row for the last line, as listLayout did; otherwise the block would be off
    // centre or run into the margin.
    const qreal block = layout.rowHeight * (layout.shown + (layout.overflow ? 0.5 : 0.0));
    qreal y = boxes.clock.bottom() + qMax<qreal>(0, room - block) / 2;
    for (int i = 0; i < layout.shown; ++i) {
        boxes.rows.append(QRectF(inner.left(), y, inner.width(), layout.rowHeight));
        y += layout.rowHeight;
    }
    if (layout.overflow)
        boxes.more = QRectF(inner.left(), y, inner.width(), 0.5 * layout.rowHeight);
    return boxes;
}

QString AwayFace::moreText(int count, const ListLayout &layout)
{
    // With eight jobs and five rows this reads "+3 more".
    return QStringLiteral("+%1 more").arg(count - layout.shown);
}

std::vector<AccessiblePart> AwayFace::accessibleParts(const QRectF &bounds,
                                                      const Environment &env) const
{
    const QList<Job> listed = jobs();
    const QDateTime now = env.moment();
    std::vector<AccessiblePart> parts;
    const auto text = [&](const QRectF &rect, const QString &name) {
        parts.push_back({rect, name, {}, AccessibleRole::Text, {}});
    };
    if (listed.isEmpty()) {
        // With no jobs both texts get the whole face as their place rather than the box of their
        // line.
        text(bounds, clock(now));
        text(bounds, QStringLiteral("Nothing running"));
        return parts;
    }
    const ListLayout layout = listLayout(bounds.size(), env.faceTypeScale, int(listed.size()));
    const ListBoxes boxes = listBoxes(bounds, layout);
    text(boxes.clock, clock(now));
    for (int i = 0; i < layout.shown; ++i) {
        const Job &job = listed.at(i);
        // Name, caption and time form one part, so a row is read out as a whole.
        QString row = rowName(job);
        if (const std::optional<QString> time = now.isValid() ? job.timeText(now) : std::nullopt)
            row += QStringLiteral(", ") + *time;
        text(boxes.rows.at(i), row);
    }
    if (layout.overflow)
        text(boxes.more, moreText(int(listed.size()), layout));
    return parts;
}

// Draws one job: symbol on the left, time on the right, and title, caption and bar between them.
// Sizes and gaps are shares of the title size s, so the row scales as one.
void AwayFace::drawRow(QPainter &painter,
                       const QRectF &box,
                       const Job &job,
                       qreal s,
                       const QDateTime &now,
                       const Look &look) const
{
    const qreal spacing = 0.45 * s;
    const QRectF symbolBox(box.left(), box.top(), 1.1 * s, box.height());
    // The symbol is smaller than its slot and centred in it, so titles line up whatever the
    // symbol.
    const qreal side = 0.85 * s;
    Symbols::draw(painter,
                  QRectF(symbolBox.center().x() - side / 2,
                         symbolBox.center().y() - side / 2,
                         side,
                         side),
                  symbol(job.state),
                  look.primary);

    // The time keeps its full size; the text column gives way.
    const std::optional<QString> time = now.isValid() ? job.timeText(now) : std::nullopt;
    // With s = 20 the text stops 19 short of the right edge even without a time. A time 40 wide
    // moves that to 19 + 40 + 9 = 68.
    qreal right = box.right() - spacing - 0.5 * s;
    if (time) {
        const QFont timeFont = rounded(0.7 * s, QFont::Medium);
        painter.save();
        painter.setFont(timeFont);
        const qreal width = FixedDigits::width(timeFont,
                                               QFontMetricsF(timeFont, painter.device()),
                                               *time);
        painter.setPen(look.primary);
        FixedDigits::draw(painter,
                          QRectF(box.right() - width, box.top(), width, box.height()),
                          Qt::AlignRight | Qt::AlignVCenter,
                          *time);
        painter.restore();
        right -= width + spacing;
    }

    const qreal left = symbolBox.right() + spacing;
    // In a narrow box the time can leave no room. The width is then zero, and drawLine and
    // drawProgressBar return without drawing.
    const QRectF column(left, box.top(), qMax<qreal>(0, right - left), box.height());
    const QFont titleFont = rounded(s, QFont::DemiBold);
    const QFont captionFont = rounded(0.55 * s, QFont::Medium);
    const qreal titleHeight = lineHeight(titleFont);
    const qreal captionHeight = lineHeight(captionFont);
    const qreal gap = 0.12 * s;
    const qreal barHeight = 0.14 * s;
    // The bar and its gap count only for a job with progress, so other rows centre on their two
    // lines.
    const qreal height = titleHeight + gap + captionHeight + (job.progress ? gap + barHeight : 0);
    qreal y = box.center().y() - height / 2;

    drawLine(painter,
             QRectF(column.left(), y, column.width(), titleHeight),
             Qt::AlignLeft | Qt::AlignVCenter,
             job.title,
             titleFont,
             look.primary,
             LineShrink);
    y += titleHeight + gap;
    drawLine(painter,
             QRectF(column.left(), y, column.width(), captionHeight),
             Qt::AlignLeft | Qt::AlignVCenter,
             caption(job),
             captionFont,
             look.secondary,
             LineShrink);
    y += captionHeight + gap;
    // Progress that is not finite still gets its bar, as an empty track, while the caption leaves
    // the percentage out.
    if (job.progress)
        drawProgressBar(painter,
                        QRectF(column.left(), y, column.width(), barHeight),
                        *job.progress,
                        look.primary);
}
