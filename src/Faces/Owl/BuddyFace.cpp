/*
 * Paints an owl with a caption beside or below it, both taken from one status worked out from the
 * jobs, the theme's night flag, the break callback and the moment. Paint computes that status,
 * lays out the frame, hands the status to m_change and then draws the owl and one or two captions
 * from it. The redraw methods compare the status m_change last showed with a fresh one, so they
 * depend on paint having run. m_change is mutable because the const paint updates it.
 */
#include "Faces/Owl/BuddyFace.h"

#include "Core/Jobs/JobStore.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

// Board cells are half a 2×2 widget; a buddy under one and a half cells is compact.
static constexpr qreal s_compactCells = 1.5;
static constexpr qreal s_cellsPerUnit = 2;
static constexpr qreal s_rowMinimumScale = 0.6;
static constexpr qreal s_columnMinimumScale = 0.5;
static constexpr qreal s_shrinkStep = 0.02;

// Font pixel sizes are whole numbers and must be above zero, so the size is rounded and kept at 1
// or more; 8.5 becomes 9, and 0.3 becomes 1 instead of an invalid 0.
static QFont captionFont(qreal pixelSize)
{
    QFont font(Fonts::Rounded);
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    return font;
}

BuddyFace::BuddyFace(const JobStore &jobs, BreakResting breakResting)
    : m_jobs(jobs)
    , m_breakResting(std::move(breakResting))
{}

// Pure geometry, with no painter or state, so paint and frameHold get the same owl rectangle from
// the same arguments.
BuddyFace::Layout BuddyFace::layout(const QRectF &bounds, qreal widgetUnit, qreal typeScale)
{
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    Layout result;
    // With a widgetUnit of 200 the limit is 1.5 × 200 / 2 = 150, so a height of 149 is compact and
    // 150 is not. A unit of 0 is never compact.
    result.compact = widgetUnit > 0 && h < s_compactCells * widgetUnit / s_cellsPerUnit;

    // A compact frame of 200 × 100 at the origin becomes a row: the owl is 86 wide from x = 6 to
    // 92, the caption starts at 100 and ends at 194, and the type is 13 pixels.
    if (result.compact && w > 1.6 * h) {
        result.row = true;
        result.lines = 2;
        result.minimumScale = s_rowMinimumScale;
        result.fontSize = 0.13 * h;
        const qreal pad = 0.06 * h;
        const qreal owlSide = 0.86 * h;
        result.owl = QRectF(bounds.left() + pad,
                            bounds.center().y() - owlSide / 2,
                            owlSide,
                            owlSide);
        const qreal captionLeft = result.owl.right() + 0.08 * h;
        // The width stops at zero when the owl leaves no room; drawCaption then draws nothing.
        result.caption = QRectF(captionLeft,
                                bounds.top(),
                                qMax(0.0, bounds.right() - pad - captionLeft),
                                h);
        return result;
    }

    // The type scale enlarges the owl only up to 0.72 of either side, which leaves room for the
    // caption. At 400 × 300, scale 1 gives min(240, 186) = 186, while scale 1.5 would give 279 and
    // is held at 216. A compact owl follows the height alone.
    const qreal side = result.compact
                           ? 0.74 * h
                           : std::min({std::min(0.6 * w, 0.62 * h) * typeScale, 0.72 * w, 0.72 * h});
    result.fontSize = result.compact ? 0.085 * h : std::max(14.0, 0.09 * side);
    result.minimumScale = s_columnMinimumScale;
    const qreal spacing = 0.02 * side;
    // The real line height of the caption's font is needed here, since owl, gap and caption are
    // centred together as one block.
    const qreal lineHeight = QFontMetricsF(captionFont(result.fontSize)).height();
    const qreal top = bounds.center().y() - (side + spacing + lineHeight) / 2;
    result.owl = QRectF(bounds.center().x() - side / 2, top, side, side);
    const qreal pad = 0.05 * w;
    result.caption = QRectF(bounds.left() + pad,
                            result.owl.bottom() + spacing,
                            w - 2 * pad,
                            lineHeight);
    return result;
}

MascotStatus BuddyFace::status(const Environment &env) const
{
    // An empty callback counts as no break, and testing it first avoids calling an empty
    // std::function, which throws.
    const bool resting = m_breakResting && m_breakResting();
    return MascotStatus::status(m_jobs.jobs(), env.theme.isNight, resting, env.moment());
}

QString BuddyFace::accessibleName(const Environment &env) const
{
    const MascotStatus now = status(env);
    const QString owl = accessibilityLabel(now.mood);
    return now.caption.isEmpty() ? owl : owl + QStringLiteral(". ") + now.caption;
}

void BuddyFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // The status is taken once, so the owl and its caption agree within a frame. It goes into
    // m_change before the leaving status and the progress are read back from there.
    const MascotStatus now = status(env);
    const Layout frame = layout(bounds, env.widgetUnit, env.faceTypeScale);
    m_change.show(now, env.moment());
    m_change.paintOwl(painter, frame.owl, env);
    const std::optional<MascotStatus> leaving = m_change.leaving(env.moment());
    if (!leaving) {
        drawCaption(painter, frame, now.caption, 1, env);
        return;
    }
    // The caption changes with the mood, cross-fading.
    const double p = m_change.progress(env.moment());
    drawCaption(painter, frame, leaving->caption, MoodChange::opacity(p, false), env);
    drawCaption(painter, frame, now.caption, MoodChange::opacity(p, true), env);
}

void BuddyFace::drawCaption(QPainter &painter,
                            const Layout &layout,
                            const QString &caption,
                            qreal opacity,
                            const Environment &env) const
{
    // A fade can reach zero opacity and a status can have no caption; returning before save()
    // keeps the painter's save and restore calls paired.
    if (layout.caption.width() <= 0 || caption.isEmpty() || opacity <= 0)
        return;
    painter.save();
    // Multiplied by the painter's own opacity, so a fade the caller has set still applies to the
    // caption.
    painter.setOpacity(painter.opacity() * opacity);
    painter.setPen(env.theme.primary.toColor());
    painter.setFont(captionFont(layout.fontSize));
    if (layout.lines == 1) {
        FitText::draw(painter, layout.caption, Qt::AlignCenter, caption, layout.minimumScale);
        painter.restore();
        return;
    }

    // Two lines: shrink until the words wrap into them, then cut the second line.
    const qreal width = layout.caption.width();
    QFont font;
    QStringList lines;
    // Tries sizes from full down to the minimum in steps of 0.02, at most 21 for a row's 0.6. The
    // small tolerance keeps rounding errors in the repeated subtraction from skipping the last
    // size. If none fits, the font and lines of the smallest try remain for the cutting below.
    for (qreal scale = 1.0; scale >= layout.minimumScale - 1e-9; scale -= s_shrinkStep) {
        font = captionFont(layout.fontSize * scale);
        QTextLayout text(caption, font, painter.device());
        text.beginLayout();
        lines.clear();
        bool fits = true;
        for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
            line.setLineWidth(width);
            // Wrapping happens between words, so one word longer than the line sticks out; that
            // counts as not fitting even when the number of lines is right.
            if (line.naturalTextWidth() > width + 0.5)
                fits = false;
            lines.append(caption.mid(line.textStart(), line.textLength()));
        }
        text.endLayout();
        if (fits && lines.size() <= layout.lines)
            break;
    }
    if (lines.size() > layout.lines) {
        // The pieces are joined without a separator because each still holds its trailing space:
        // "one ", "two ", "three" with two lines allowed leaves "one " and the rest "two three",
        // which is then elided.
        const QString rest = lines.mid(layout.lines - 1).join(QString());
        lines = lines.mid(0, layout.lines - 1);
        lines.append(
            QFontMetricsF(font, painter.device()).elidedText(rest.trimmed(), Qt::ElideRight, width));
    }
    // Trimming waits until here, as the join above needs the spaces. A single long word may still
    // be too wide at the smallest size, so each line is measured again.
    for (QString &line : lines) {
        line = line.trimmed();
        if (QFontMetricsF(font, painter.device()).horizontalAdvance(line) > width)
            line = QFontMetricsF(font, painter.device()).elidedText(line, Qt::ElideRight, width);
    }
    painter.setFont(font);
    const qreal lineHeight = QFontMetricsF(font, painter.device()).height();
    // Centres the block by the number of lines actually used, so a caption of one line sits level
    // with the owl's middle.
    const qreal top = layout.caption.center().y() - lineHeight * lines.size() / 2;
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF line(layout.caption.left(), top + i * lineHeight, width, lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip, lines.at(i));
    }
    painter.restore();
}

Redraw BuddyFace::nextRedraw(const Environment &env) const
{
    // The owl animates while it is on screen and while it changes its mood;
    // the caption's time rules need a minute.
    const QDateTime moment = env.moment();
    // Only paint hands a new status to m_change, so a mood that differs from the shown one asks
    // for a frame at once instead of waiting for the minute.
    const bool newMood = m_change.shown() && m_change.shown()->mood != status(env).mood;
    if (m_change.owl().nextRedraw(env) == Redraw::NextFrame || m_change.isChanging(moment)
        || newMood)
        return Redraw::NextFrame;
    return Redraw::NextMinute;
}

std::chrono::milliseconds BuddyFace::frameHold(const QRectF &bounds,
                                               qreal pixelRatio,
                                               const Environment &env) const
{
    // No hold while a new mood waits, so the frame that starts its change isn't put off.
    if (m_change.shown() && m_change.shown()->mood != status(env).mood)
        return {};
    return m_change.frameHold(layout(bounds, env.widgetUnit, env.faceTypeScale).owl,
                              pixelRatio,
                              env);
}
