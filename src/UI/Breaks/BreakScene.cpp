/*
 * Paints the full-screen picture of a break: a breathing ring with the countdown, the texts, a
 * strip of jobs, a corner that offers or refuses the skip, and optionally an owl and a wandering
 * dot. Motion of the ring and the dot is worked out from the environment's moment and the break's
 * end and length, so no animation state is carried from frame to frame. Pictures that seldom
 * change are kept as images and made again when their size or text does. dirtyRegion() has to
 * cover whatever moves in paint(), and the accessible parts use the same layout, so the three must
 * be changed together.
 */
#include "UI/Breaks/BreakScene.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Look/BrandColors.h"
#include "Core/PlatformTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// The ring's side at scale 1. Like the other lengths below, it is multiplied by the scale from
// unit().
constexpr qreal RingSide = 290;

QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    // Qt takes no pixel size below 1, which a small scale could otherwise round down to.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

// The jobs strip's type at this scale: laying it out and drawing it measure
// with the same fonts.
struct StripType
{
    explicit StripType(qreal u)
        : font(rounded(15 * u, QFont::Medium))
        , bold(rounded(15 * u, QFont::DemiBold))
        , metrics(font)
        , boldMetrics(bold)
        , icon(15 * u)
    {}

    // Members are initialised in this order, and the metrics are built from the fonts, so the
    // fonts have to stay ahead of them.
    QFont font;
    QFont bold;
    QFontMetricsF metrics;
    QFontMetricsF boldMetrics;
    qreal icon;
};

QColor white(qreal alpha)
{
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

QColor withAlpha(QColor c, qreal alpha)
{
    c.setAlphaF(float(alpha));
    return c;
}

QPainterPath capsule(const QRectF &r)
{
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    return path;
}

} // namespace

BreakScene::BreakScene(Options options)
    : m_options(std::move(options))
{
    // The owl draws its own motion, so it has to be told of reduced motion apart from the ring.
    m_owl.setReduceMotion(m_options.reduceMotion);
}

QString BreakScene::countdown(double seconds)
{
    // Rounds up before choosing the form: 58.4 reads 59, 59.2 becomes 60 and reads 1:00, and 125
    // reads 2:05. Anything not finite reads 0, and the clamp keeps the cast in range.
    const double up = std::isfinite(seconds) ? std::ceil(std::clamp(seconds, 0.0, 1e7)) : 0.0;
    const qint64 n = qint64(up);
    if (n <= 59)
        return QString::number(n);
    return QStringLiteral("%1:%2").arg(n / 60).arg(n % 60, 2, 10, QLatin1Char('0'));
}

qreal BreakScene::unit(const QSizeF &size)
{
    // The scale is 1 at 1440 by 900 and follows the tighter side. 1920 by 1080 gives the smaller
    // of 1.2 and 1.33, so 1.2; 2560 by 1440 would give 1.6 and is held at 1.25.
    return std::clamp(std::min(size.height() / 900.0, size.width() / 1440.0), 0.1, 1.25);
}

double BreakScene::breath(double t, bool reduceMotion)
{
    // One breath takes eight seconds: 0 at the start, 1 after four, 0 again after eight. Reduced
    // motion holds it halfway, which keeps the ring's size and glow still.
    return reduceMotion ? 0.5 : 0.5 - 0.5 * std::cos(2 * Pi * t / 8);
}

QPointF BreakScene::dotCentre(double t, const QSizeF &size)
{
    // A lying figure of eight every twelve seconds, since the height swings twice as fast as the
    // width. It starts in the middle; after 3 seconds it is at 0.86 of the width and half the
    // height. The point is relative to the top left, which callers add.
    const double theta = 2 * Pi * t / 12;
    return {size.width() * (0.5 + 0.36 * std::sin(theta)),
            size.height() * (0.5 + 0.27 * std::sin(2 * theta))};
}

Redraw BreakScene::nextRedraw(const Environment &) const
{
    return m_options.showsContent ? Redraw::NextFrame : Redraw::Never;
}

BreakScene::Layout BreakScene::layout(const QRectF &bounds) const
{
    // Remembers one rectangle only, enough to spare measuring the wrapped message on each frame
    // while the bounds stay the same.
    if (m_layoutFor == bounds)
        return m_layout;
    m_layoutFor = bounds;
    m_layout = measure(bounds);
    return m_layout;
}

BreakScene::Layout BreakScene::measure(const QRectF &bounds) const
{
    // The ring over the texts, centred together and lifted a little.
    const qreal u = unit(bounds.size());
    const QFont messageFont = rounded(21 * u, QFont::Medium);
    // Font, width and wrapping must match drawTexts(), or the height reserved here differs from
    // what is drawn. The box is tall enough to set no limit on the lines.
    const QRectF messageBox = QFontMetricsF(messageFont)
                                  .boundingRect(QRectF(0, 0, 660 * u, 1e6),
                                                Qt::AlignHCenter | Qt::TextWordWrap,
                                                message());
    // Title line, gap and message. At scale 1 with a message 30 high this is 55 + 12 + 30 = 97 and
    // the stack 290 + 34 + 97 = 421; on a screen 900 high the top falls at 450 - 210.5 - 24 =
    // 215.5.
    const qreal textsHeight = 44 * u * 1.25 + 12 * u + messageBox.height();
    const qreal stack = RingSide * u + 34 * u + textsHeight;
    const qreal top = bounds.center().y() - stack / 2 - 24 * u;
    return {u,
            QPointF(bounds.center().x(), top + RingSide * u / 2),
            QPointF(bounds.center().x(), top + RingSide * u + 34 * u),
            textsHeight};
}

void BreakScene::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_options.showsContent) {
        drawBackground(painter, bounds);
        painter.restore();
        return;
    }
    // What never changes during the break is drawn once.
    const QSize size = bounds.size().toSize();
    // Only the size is compared, though the texts and the corner are baked in as well: the picture
    // holds as long as the options behind them stay as they are.
    if (m_static.size() != size) {
        m_static = QImage(size, QImage::Format_RGB32);
        QPainter p(&m_static);
        p.setRenderHint(QPainter::Antialiasing);
        // The image has its own origin, so everything in it is laid out from 0,0 and moved to the
        // bounds when it is copied.
        const QRectF local(QPointF(), bounds.size());
        drawBackground(p, local);
        const Layout l = layout(local);
        drawTexts(p, l.texts, l.u);
        drawCorner(p, local, l.u);
    }
    painter.drawImage(bounds.topLeft(), m_static);

    const QDateTime now = env.moment();
    const double left = std::max(0.0, now.msecsTo(m_options.ends) / 1000.0);
    // The time since the start. With a length of 20 and 15 seconds to go it is 5. Unlike the time
    // left it is not clamped, so past the end the ring and the dot keep moving while the countdown
    // stands at 0.
    const double t = m_options.length - now.msecsTo(m_options.ends) / 1000.0;
    const Layout l = layout(bounds);
    // The dot comes first so that the ring, the strip and the owl lie over it.
    if (m_options.eyeDot)
        drawDot(painter, t, bounds, l.u);
    drawRing(painter, l.ring, t, left, l.u);
    drawStrip(painter, bounds, now, l.u);
    if (m_options.owl)
        drawOwl(painter, bounds, l.u, env);
    painter.restore();
}

QRegion BreakScene::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    if (!m_options.showsContent)
        return {};
    const Layout l = layout(bounds);
    const qreal u = l.u;
    // The glow at its widest. The ring, the disc and the countdown lie inside it, so one square
    // covers them all.
    const qreal glow = 1.6 * RingSide * u;
    QRegion dirty(QRectF(l.ring.x() - glow / 2, l.ring.y() - glow / 2, glow, glow).toAlignedRect());
    // The strip reaches from 76 to 38 units above the bottom; one more unit on either side takes
    // in its soft edges. The full width is needed because the strip grows and shrinks with the
    // jobs.
    dirty += QRectF(bounds.left(), bounds.bottom() - 77 * u, bounds.width(), 40 * u).toAlignedRect();
    // The owl's square ends 36 + 150 = 186 units from the left and the bottom, within these 190.
    if (m_options.owl)
        dirty += QRectF(bounds.left(), bounds.bottom() - 190 * u, 190 * u, 190 * u).toAlignedRect();
    if (m_options.eyeDot) {
        const QDateTime now = env.moment();
        const double t = m_options.length - now.msecsTo(m_options.ends) / 1000.0;
        const qreal r = 26 * u;
        // The dot's place now and one frame interval ago, so that the spot it has just left is
        // painted over too. The radius is one unit more than the halo's.
        for (const double at : {t, t - frameIntervalMs() / 1000.0}) {
            const QPointF c = bounds.topLeft() + dotCentre(at, bounds.size());
            dirty += QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r).toAlignedRect();
        }
    }
    return dirty & bounds.toAlignedRect();
}

QRectF BreakScene::dirtyRect(const QRectF &bounds, const Environment &env) const
{
    // The box also takes in the unchanged space between ring, strip and owl, so the region is the
    // tighter answer.
    return dirtyRegion(bounds, env).boundingRect();
}

QString BreakScene::title() const
{
    return m_options.kind == BreakKind::Eye ? QStringLiteral("Rest your eyes")
                                            : QStringLiteral("Time to stretch");
}

QString BreakScene::message() const
{
    // A message given in the options wins over the standard one for the kind.
    if (!m_options.message.isEmpty())
        return m_options.message;
    return m_options.kind == BreakKind::Eye
               ? PlatformTexts::eyeBreakMessage(QLocale())
               : QStringLiteral("Stand up, roll your shoulders, fetch some water. I'll watch your "
                                "desk.");
}

void BreakScene::drawBackground(QPainter &painter, const QRectF &bounds) const
{
    const QSize size = bounds.size().toSize();
    // Kept by size alone, as nothing else goes into it. A scene without content copies it on each
    // paint; with content it is only needed to build the static picture.
    if (m_background.size() != size) {
        m_background = QImage(size, QImage::Format_RGB32);
        QPainter p(&m_background);
        // No blur behind windows here: a near-opaque dark base stands in.
        p.fillRect(m_background.rect(), QColor::fromRgbF(0.02f, 0.04f, 0.10f));
        QLinearGradient gradient(0, 0, 0, size.height());
        gradient.setColorAt(0, withAlpha(Brand::navy(), 0.5));
        gradient.setColorAt(1, QColor::fromRgbF(0.02f, 0.05f, 0.16f, 0.78f));
        p.fillRect(m_background.rect(), gradient);
    }
    painter.drawImage(bounds.topLeft(), m_background);
}

void BreakScene::drawDot(QPainter &painter, double t, const QRectF &bounds, qreal u) const
{
    const QPointF c = bounds.topLeft() + dotCentre(t, bounds.size());
    QRadialGradient shadow(c, 25 * u);
    // The halo is at its strongest up to 0.4 of its radius, which is 10 units, and fades out at
    // 25. The solid dot of 11 units covers the start of the fade.
    shadow.setColorAt(0.4, withAlpha(Brand::yellow(), 0.8));
    shadow.setColorAt(1, withAlpha(Brand::yellow(), 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(shadow);
    painter.drawEllipse(c, 25 * u, 25 * u);
    painter.setBrush(Brand::yellow());
    painter.drawEllipse(c, 11 * u, 11 * u);
}

const QImage &BreakScene::glow(qreal side) const
{
    const int pixels = qMax(1, qRound(side));
    // Callers have to ask for the same side each time, or the picture is made anew on every call;
    // drawRing() asks for the largest and scales the drawing.
    if (m_glow.width() != pixels) {
        m_glow = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        m_glow.fill(Qt::transparent);
        QPainter p(&m_glow);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF c(pixels / 2.0, pixels / 2.0);
        QRadialGradient gradient(c, pixels / 2.0);
        gradient.setColorAt(0, withAlpha(Brand::yellow(), 0.32));
        gradient.setColorAt(1, withAlpha(Brand::yellow(), 0));
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(c, pixels / 2.0, pixels / 2.0);
    }
    return m_glow;
}

// A sprite of the given side, drawn once by the painter function.
static QImage sprite(int side, const std::function<void(QPainter &, const QRectF &)> &draw)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, QRectF(0, 0, side, side));
    return image;
}

void BreakScene::drawRing(QPainter &painter, QPointF centre, double t, double left, qreal u) const
{
    const double b = breath(t, m_options.reduceMotion);
    const qreal side = RingSide * u;
    const int pixels = qMax(1, qRound(side));
    const qreal stroke = 5 * u;

    // The glow breathes between 72% and 100% of its full side, at scale 1 from about 334 to 464.
    const qreal glowSide = 1.6 * side * (0.72 + 0.28 * b);
    painter
        .drawImage(QRectF(centre.x() - glowSide / 2, centre.y() - glowSide / 2, glowSide, glowSide),
                   glow(1.6 * side));

    // The disc and the track never change shape: they are drawn once, then
    // only scaled, faded and copied.
    if (m_disc.width() != pixels) {
        m_disc = sprite(pixels, [](QPainter &p, const QRectF &r) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(r);
        });
        m_track = sprite(pixels, [stroke](QPainter &p, const QRectF &r) {
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(white(0.16), stroke, Qt::SolidLine, Qt::FlatCap));
            // Pulled in by half the stroke, so that the line's outer edge is not cut off at the
            // sprite's border.
            p.drawEllipse(r.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
        });
    }
    const qreal disc = side * (0.84 + 0.16 * b);
    // The faint opacity, 0.05 to 0.12 with the breath, is for the disc alone; without the restore
    // it would also dim the track and the digits.
    painter.save();
    painter.setOpacity(0.05 + 0.07 * b);
    painter.drawImage(QRectF(centre.x() - disc / 2, centre.y() - disc / 2, disc, disc), m_disc);
    painter.restore();
    const QPointF corner(centre.x() - pixels / 2.0, centre.y() - pixels / 2.0);
    painter.drawImage(corner, m_track);

    // The same inset as in the track's sprite, so the yellow arc lies exactly on the track.
    const QRectF circle(corner.x() + stroke / 2,
                        corner.y() + stroke / 2,
                        pixels - stroke,
                        pixels - stroke);
    // A break with no length shows an empty ring and avoids the division. With a length of 20 and
    // 5 seconds left the fraction is 0.25, drawn as a quarter turn clockwise from the top.
    const double fraction = m_options.length > 0 ? std::clamp(left / m_options.length, 0.0, 1.0)
                                                 : 0.0;
    if (fraction > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Brand::yellow(), stroke, Qt::SolidLine, Qt::RoundCap));
        painter.drawArc(circle, 90 * 16, -int(std::round(fraction * 360 * 16)));
    }

    // Large digits are drawn as outlines by the raster engine; the countdown
    // changes once a second, so its picture is kept until then.
    const QString digits = countdown(left);
    const QFont digitsFont = rounded(68 * u, QFont::DemiBold);
    const qreal digitsHeight = QFontMetricsF(digitsFont).height();
    // The height stands for the scale here: a resize changes it even when the digits are the same.
    // The picture is as wide as the ring, so the text only has to be centred in it.
    if (m_digitsText != digits || m_digits.height() != qRound(digitsHeight)) {
        m_digitsText = digits;
        m_digits = QImage(pixels,
                          qMax(1, qRound(digitsHeight)),
                          QImage::Format_ARGB32_Premultiplied);
        m_digits.fill(Qt::transparent);
        QPainter p(&m_digits);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::white);
        p.setFont(digitsFont);
        p.drawText(QRectF(0, 0, m_digits.width(), m_digits.height()),
                   Qt::AlignCenter | Qt::TextDontClip,
                   digits);
    }
    const QFont cueFont = rounded(17 * u, QFont::Medium);
    const qreal cueHeight = QFontMetricsF(cueFont).height();
    // Digits, gap and cue are centred on the ring as one block. The digits' top is rounded to a
    // whole pixel when drawn.
    const qreal top = centre.y() - (m_digits.height() + 4 * u + cueHeight) / 2;
    painter.drawImage(QPointF(corner.x(), std::round(top)), m_digits);
    QString cue = QStringLiteral("Breathe slowly");
    // The sine is positive exactly while breath() grows, so the words turn with the ring: in for
    // the first four seconds, out for the next four.
    if (!m_options.reduceMotion)
        cue = std::sin(2 * Pi * t / 8) >= 0 ? QStringLiteral("Breathe in")
                                            : QStringLiteral("Breathe out");
    painter.setFont(cueFont);
    painter.setPen(white(0.7));
    painter.drawText(QRectF(centre.x() - side / 2, top + m_digits.height() + 4 * u, side, cueHeight),
                     Qt::AlignCenter | Qt::TextDontClip,
                     cue);
}

void BreakScene::drawTexts(QPainter &painter, QPointF top, qreal u) const
{
    const QFont titleFont = rounded(44 * u, QFont::Bold);
    // Title height, gap and message width repeat what measure() reckons with; a change in one
    // place needs the same in the other.
    const qreal titleHeight = 44 * u * 1.25;
    painter.setFont(titleFont);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(top.x() - 600 * u, top.y(), 1200 * u, titleHeight),
                     Qt::AlignCenter | Qt::TextDontClip,
                     title());
    painter.setFont(rounded(21 * u, QFont::Medium));
    painter.setPen(white(0.75));
    painter.drawText(QRectF(top.x() - 330 * u, top.y() + titleHeight + 12 * u, 660 * u, 1e4),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     message());
}

BreakScene::Strip BreakScene::strip(const QRectF &bounds, const QDateTime &now, qreal u) const
{
    QList<Job> jobs;
    // With no job store the strip reads as quiet. Otherwise only jobs that run or wait for the
    // user count, and those marked quiet are left out.
    if (m_options.jobs) {
        for (const Job &job : m_options.jobs->jobs()) {
            if (!job.quiet && (job.state == JobState::Running || job.state == JobState::NeedsYou))
                jobs.append(job);
        }
    }
    // Sorting comes before the cut to three below, so it decides which jobs are named.
    jobs = JobStore::sorted(jobs);

    Strip strip;
    // This piece keeps the list from ever being empty, so the count of gaps below cannot go
    // negative.
    if (jobs.isEmpty())
        strip.pieces.append(
            {QString(), QStringLiteral("All quiet. I'm watching your desk."), 1, {}});
    for (qsizetype i = 0; i < std::min<qsizetype>(3, jobs.size()); ++i) {
        const Job &job = jobs.at(i);
        const bool needsYou = job.state == JobState::NeedsYou;
        QString status = job.stateText();
        // A running job shows its time if it has one and its state otherwise; a job that waits for
        // the user always shows its state.
        if (!needsYou)
            status = job.timeText(now).value_or(status);
        strip.pieces.append({job.title, status, needsYou ? 2 : 3, {}});
    }
    // Five jobs make three pieces and "+2 more". The number in each piece picks its symbol in
    // drawStrip(), with 0 for none.
    if (jobs.size() > 3)
        strip.pieces.append({QString(), QStringLiteral("+%1 more").arg(jobs.size() - 3), 0, {}});

    const StripType type(u);
    // Adds up the same steps drawStrip() takes: the symbol and a gap, the title and a gap, then
    // the status. If they differ, the pieces overlap or drift apart.
    auto widthOf = [&](const StripPiece &p) {
        qreal w = p.symbol ? type.icon + 7 * u : 0;
        if (!p.title.isEmpty())
            w += type.boldMetrics.horizontalAdvance(p.title) + 7 * u;
        return w + type.metrics.horizontalAdvance(p.status);
    };
    qreal total = 0;
    for (const StripPiece &p : std::as_const(strip.pieces))
        total += widthOf(p);
    // 22 units between neighbours and 20 at either end, so three pieces add 44 + 40 = 84 to their
    // own widths.
    total += 22 * u * qreal(strip.pieces.size() - 1) + 40 * u;
    const qreal height = 38 * u;
    strip.box = QRectF(bounds.center().x() - total / 2,
                       bounds.bottom() - 38 * u - height,
                       total,
                       height);
    qreal x = strip.box.left() + 20 * u;
    for (StripPiece &p : strip.pieces) {
        const qreal w = widthOf(p);
        p.rect = QRectF(x, strip.box.top(), w, height);
        x += w + 22 * u;
    }
    return strip;
}

void BreakScene::drawStrip(QPainter &painter,
                           const QRectF &bounds,
                           const QDateTime &now,
                           qreal u) const
{
    // Laid out afresh on each paint, since the jobs and their times may change from one frame to
    // the next.
    const Strip laid = strip(bounds, now, u);
    const StripType type(u);
    const QRectF &box = laid.box;
    const qreal height = box.height();
    painter.setPen(QPen(white(0.12), std::max(u, qreal(0.5))));
    painter.setBrush(white(0.08));
    // Drawn half a pixel inside the box to leave room for the border's pen.
    painter.drawPath(capsule(box.adjusted(0.5, 0.5, -0.5, -0.5)));

    const qreal cy = box.center().y();
    for (const StripPiece &p : laid.pieces) {
        qreal x = p.rect.left();
        if (p.symbol == 1) {
            Symbols::draw(painter,
                          QRectF(x, cy - type.icon / 2, type.icon, type.icon),
                          QStringLiteral("eye"),
                          white(0.7));
        } else if (p.symbol == 2) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 149, 0));
            painter.drawEllipse(QPointF(x + type.icon / 2, cy), type.icon / 2.4, type.icon / 2.4);
        } else if (p.symbol == 3) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Brand::yellow(), 1.6 * u, Qt::DotLine));
            painter.drawEllipse(QPointF(x + type.icon / 2, cy), type.icon / 2.4, type.icon / 2.4);
        }
        if (p.symbol)
            x += type.icon + 7 * u;
        if (!p.title.isEmpty()) {
            painter.setFont(type.bold);
            painter.setPen(Qt::white);
            const qreal w = type.boldMetrics.horizontalAdvance(p.title);
            painter.drawText(QRectF(x, box.top(), w, height),
                             Qt::AlignVCenter | Qt::TextDontClip,
                             p.title);
            x += w + 7 * u;
        }
        painter.setFont(type.font);
        painter.setPen(white(p.symbol == 1 ? 0.7 : 0.6));
        const qreal w = type.metrics.horizontalAdvance(p.status);
        painter.drawText(QRectF(x, box.top(), w, height),
                         Qt::AlignVCenter | Qt::TextDontClip,
                         p.status);
    }
}

QRectF BreakScene::skipArea(const QRectF &bounds) const
{
    // An empty rectangle when there is nothing to skip, so no point can fall inside it.
    if (!m_options.skippable || !m_options.showsContent)
        return {};
    const qreal u = unit(bounds.size());
    const QFontMetricsF text(rounded(14 * u, QFont::Medium));
    QFont mono(Fonts::Mono);
    mono.setPixelSize(qMax(1, qRound(11 * u)));
    const qreal cap = QFontMetricsF(mono).horizontalAdvance(QStringLiteral("esc")) + 12 * u;
    // Padding, words, gap, key cap and padding in a row; the button sits 40 units in from the
    // right and the bottom.
    const qreal w = 16 * u + text.horizontalAdvance(QStringLiteral("Skip break")) + 8 * u + cap
                    + 16 * u;
    const qreal h = 36 * u;
    return QRectF(bounds.right() - 40 * u - w, bounds.bottom() - 40 * u - h, w, h);
}

QRectF BreakScene::strictArea(const QRectF &bounds, qreal u) const
{
    const qreal w = QFontMetricsF(rounded(14 * u, QFont::Medium))
                        .horizontalAdvance(QStringLiteral("Strict break"));
    // Covers the words alone, on the same line as the skip button would be; the padlock is drawn
    // to the left of it.
    return QRectF(bounds.right() - 40 * u - w, bounds.bottom() - 40 * u - 36 * u, w, 36 * u);
}

void BreakScene::drawCorner(QPainter &painter, const QRectF &bounds, qreal u) const
{
    const QFont font = rounded(14 * u, QFont::Medium);
    // Either the strict label or the skip button is drawn, and neither may depend on the time,
    // since paint() keeps the result in its static picture.
    if (!m_options.skippable) {
        const QString text = QStringLiteral("Strict break");
        const QRectF box = strictArea(bounds, u);
        // A small padlock drawn in place of a symbol.
        const QRectF body(box.left() - 20 * u, box.center().y() - 2 * u, 12 * u, 9 * u);
        painter.setPen(Qt::NoPen);
        painter.setBrush(white(0.5));
        painter.drawRoundedRect(body, 2 * u, 2 * u);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(white(0.5), 1.8 * u));
        // The upper half of an ellipse makes the shackle. Its middle is half a unit above the
        // body, so the two ends come down onto it.
        painter.drawArc(QRectF(body.left() + 2.5 * u, body.top() - 6 * u, 7 * u, 11 * u),
                        0,
                        180 * 16);
        painter.setFont(font);
        painter.setPen(white(0.5));
        painter.drawText(box, Qt::AlignVCenter | Qt::TextDontClip, text);
        return;
    }
    const QRectF area = skipArea(bounds);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.08));
    painter.drawPath(capsule(area));
    painter.setFont(font);
    painter.setPen(white(0.75));
    const qreal textWidth = QFontMetricsF(font).horizontalAdvance(QStringLiteral("Skip break"));
    painter.drawText(QRectF(area.left() + 16 * u, area.top(), textWidth, area.height()),
                     Qt::AlignVCenter | Qt::TextDontClip,
                     QStringLiteral("Skip break"));
    QFont mono(Fonts::Mono);
    mono.setPixelSize(qMax(1, qRound(11 * u)));
    mono.setWeight(QFont::DemiBold);
    const QFontMetricsF monoMetrics(mono);
    const QRectF cap(area.left() + 16 * u + textWidth + 8 * u,
                     area.center().y() - (monoMetrics.height() + 4 * u) / 2,
                     monoMetrics.horizontalAdvance(QStringLiteral("esc")) + 12 * u,
                     monoMetrics.height() + 4 * u);
    painter.setPen(Qt::NoPen);
    painter.setBrush(white(0.15));
    painter.drawRoundedRect(cap, 4 * u, 4 * u);
    painter.setFont(mono);
    painter.setPen(white(0.75));
    painter.drawText(cap, Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("esc"));
}

QRectF BreakScene::owlArea(const QRectF &bounds, qreal u) const
{
    // Painting and the accessible part share this square; dirtyRegion() has its own measure around
    // it, which must stay large enough.
    return QRectF(bounds.left() + 36 * u, bounds.bottom() - 36 * u - 150 * u, 150 * u, 150 * u);
}

void BreakScene::drawOwl(QPainter &painter,
                         const QRectF &bounds,
                         qreal u,
                         const Environment &env) const
{
    m_owl.paint(painter, owlArea(bounds, u), env);
}

QString BreakScene::ringLabel(BreakKind kind, double left)
{
    // Rounds and clamps as countdown() does but stays in plain seconds: with 89.5 left the ring
    // shows 1:30 and this says 90.
    const double up = std::isfinite(left) ? std::ceil(std::clamp(left, 0.0, 1e7)) : 0.0;
    return QStringLiteral("%1, %2 seconds left")
        .arg(kind == BreakKind::Eye ? QStringLiteral("Eye break") : QStringLiteral("Stretch break"))
        .arg(qint64(up));
}

std::vector<AccessiblePart> BreakScene::accessibleParts(const QRectF &bounds,
                                                        const Environment &env) const
{
    // A panel without content has nothing to read out, so a screen reader meets the break only
    // where the content is.
    if (!m_options.showsContent)
        return {};
    const QDateTime now = env.moment();
    const double left = std::max(0.0, now.msecsTo(m_options.ends) / 1000.0);
    const Layout l = layout(bounds);
    const qreal u = l.u;
    const qreal ring = RingSide * u;
    std::vector<AccessiblePart> parts;
    // The parts are listed as they are to be read: countdown, texts, jobs, owl, and last the
    // corner.
    parts.push_back({QRectF(l.ring.x() - ring / 2, l.ring.y() - ring / 2, ring, ring),
                     ringLabel(m_options.kind, left),
                     {},
                     AccessibleRole::Text,
                     {}});
    // The title and the message are read as one.
    parts.push_back({QRectF(l.texts.x() - 330 * u, l.texts.y(), 660 * u, l.textsHeight),
                     title() + QStringLiteral(", ") + message(),
                     {},
                     AccessibleRole::Text,
                     {}});
    for (const StripPiece &piece : strip(bounds, now, u).pieces)
        parts.push_back({piece.rect,
                         piece.title.isEmpty() ? piece.status
                                               : piece.title + QStringLiteral(", ") + piece.status,
                         {},
                         AccessibleRole::Text,
                         {}});
    if (m_options.owl) {
        const QString owl = m_owl.accessibleName(env);
        // With no name for the owl at this moment, the part is left out so that no unnamed picture
        // is announced.
        if (!owl.isEmpty())
            parts.push_back({owlArea(bounds, u), owl, {}, AccessibleRole::Picture, {}});
    }
    // Only a break that can be skipped offers a button; a strict one gives plain text, with
    // nothing to press.
    if (m_options.skippable)
        parts.push_back(
            {skipArea(bounds), QStringLiteral("Skip break"), {}, AccessibleRole::Button, {}});
    else
        parts.push_back(
            {strictArea(bounds, u), QStringLiteral("Strict break"), {}, AccessibleRole::Text, {}});
    return parts;
}
