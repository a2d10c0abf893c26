/*
 * Paints what is playing as a full cover, a turning record or a mini player, and handles taps on
 * the transport buttons. One state, fixed or from the model, drives painting, taps and
 * accessibility. The layouts are computed afresh from bounds and unit by whoever needs them, so
 * the drawn buttons and the tapped areas match. Asking for the next redraw also starts or stops
 * following the model. The record's images are cached and then merely rotated for each frame.
 */
#include "Faces/Widgets/Desk/MusicWidget.h"

#include "Core/Look/NightDimmed.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/NowPlaying/ArtImage.h"
#include "Faces/NowPlaying/NowPlayingFace.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// The limit is strict: at u = 100 a width of 190 is not yet wide. Layout and painting both ask
// here, so they agree on the card's shape.
bool isWide(const QRectF &bounds, qreal u)
{
    return bounds.width() > 1.9 * u;
}

bool isTall(const QRectF &bounds, qreal u)
{
    return bounds.height() > 1.5 * u;
}

QColor withAlpha(QColor colour, qreal alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// The cover in the rect, cropped to fill it, inside the clip; a gradient
// with a note when there is no picture. Greyed and tinted at night.
void cover(QPainter &painter,
           const QRectF &rect,
           const QPainterPath &clip,
           const NowPlayingInfo &info,
           const Environment &env)
{
    // The layouts clamp sizes to 0 on tiny cards, and a rect without area would make the scale
    // below divide 0 by 0.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    const Theme &theme = env.theme;
    painter.save();
    // Intersecting keeps the clip to the card that paint has already set.
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = ArtImage::sideOn(painter, std::max(rect.width(), rect.height()));
    if (const std::optional<QImage> image = ArtImage::decoded(info.artwork, side)) {
        const QSizeF size = image->size();
        // The larger ratio makes the picture fill both directions. A 200 × 100 picture in a 100 ×
        // 100 rect gives max(0.5, 1) = 1, so the cut is 100 × 100 and starts at x = 50.
        const qreal scale = std::max(rect.width() / size.width(), rect.height() / size.height());
        const QSizeF cut(rect.width() / scale, rect.height() / scale);
        const QRectF source((size.width() - cut.width()) / 2,
                            (size.height() - cut.height()) / 2,
                            cut.width(),
                            cut.height());
        // At night the crop is copied out first, so the dimming works on the visible part alone;
        // toRect rounds it to whole pixels. By day the fractional source is drawn directly.
        if (theme.isNight)
            painter.drawImage(rect, nightDimmed(image->copy(source.toRect()), theme));
        else
            painter.drawImage(rect, *image, source);
    } else {
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        gradient.setColorAt(0, nightDimmed(withAlpha(theme.accent.toColor(), 0.55), theme));
        gradient.setColorAt(1, nightDimmed(withAlpha(theme.secondary.toColor(), 0.25), theme));
        painter.fillRect(rect, gradient);
        // The note has a fixed size in painter units, whatever the rect; in a smaller rect the
        // clip trims it.
        const qreal side = 40;
        Symbols::draw(painter,
                      QRectF(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side),
                      u"music.note"_qs,
                      nightDimmed(withAlpha(Qt::white, 0.7), theme));
    }
    painter.restore();
}

QPainterPath rectPath(const QRectF &rect, qreal radius = 0)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(rect, radius, radius);
    else
        path.addRect(rect);
    return path;
}

// The symbol fills half the square's width, as miniLayout makes each square twice its symbol size.
// A symbol of 14 thus has a 28 × 28 area to tap.
void transportButton(QPainter &painter,
                     const QRectF &square,
                     const QString &symbol,
                     qreal size,
                     const QColor &colour)
{
    Symbols::draw(painter,
                  QRectF(square.center().x() - size / 2, square.center().y() - size / 2, size, size),
                  symbol,
                  colour);
}

} // namespace

MusicWidget::MusicWidget(WidgetKind kind, NowPlayingModel *model)
    : m_kind(kind)
    , m_model(model)
{}

// Destroying m_follow here ends the following, so a card removed while it shows leaves none
// behind.
MusicWidget::~MusicWidget() = default;

// Returns a copy, and callers take it once and work from that, so one paint or tap sees a single
// consistent state. The model is held by a QPointer, so a model that has been deleted reads as
// nothing playing.
NowPlayingState MusicWidget::state() const
{
    if (fixed)
        return *fixed;
    return m_model ? m_model->state() : NowPlayingState::nothing();
}

// The rate comes to about 200 degrees a second, or 6.7 degrees a frame at 30 frames. The widget
// adds up no angle of its own, so a dropped frame does not slow the disc.
double MusicWidget::angle(const QDateTime &moment)
{
    return NowPlayingFace::turningAngle(moment, DegreesPerSecond);
}

// Both nextRedraw and paintRecord ask this, so frames are requested exactly when the disc is drawn
// at a moving angle.
bool MusicWidget::turning(const Environment &env) const
{
    const NowPlayingState now = state();
    // Hosts always fill in the moment, so a set moment does not stop the
    // disc: the angle follows whatever moment is drawn.
    return !m_reduceMotion && m_kind == WidgetKind::Record && now.isPlaying() && now.info.playing
           && env.isCurrentFace;
}

// Repeated calls with the same value do nothing, so it can run at every redraw query. It is const,
// with m_follow mutable, because nextRedraw is const.
void MusicWidget::follow(bool showing) const
{
    // The board keeps no reader going of its own, so the card does while it shows.
    if (!m_model || fixed || showing == bool(m_follow))
        return;
    if (showing)
        m_follow = m_model->follow();
    else
        m_follow.reset();
}

Redraw MusicWidget::nextRedraw(const Environment &env) const
{
    // This must run even when the answer is Never: a paused card still has to follow the model to
    // learn that play resumed. The follow ends when this is asked again with the face no longer
    // current.
    follow(env.isCurrentFace);
    return turning(env) ? Redraw::NextFrame : Redraw::Never;
}

std::chrono::milliseconds MusicWidget::frameHold(const QRectF &, qreal, const Environment &) const
{
    // Integer division: 1000 / 30 gives 33 ms.
    return std::chrono::milliseconds(1000 / FramesPerSecond);
}

// Three shapes: a small card is all cover with one button, a tall one stacks cover, texts and
// buttons, and a wide but low one puts the texts beside the cover and the buttons below. Painting,
// taps and accessibility all use the result, so a change here moves them together.
MusicWidget::MiniLayout MusicWidget::miniLayout(const QRectF &bounds, qreal u)
{
    MiniLayout l;
    const bool wide = isWide(bounds, u);
    const bool tall = isTall(bounds, u);
    if (!wide && !tall) {
        l.small = true;
        l.cover = bounds;
        const qreal z = 0.18 * u;
        // The outer two buttons keep empty squares and size 0, which tap relies on to skip them.
        // At u = 100 the middle square is 36 × 36.
        l.sizes = {0, z, 0};
        l.buttons[1] = QRectF(bounds.center().x() - z, bounds.center().y() - z, 2 * z, 2 * z);
        return l;
    }
    const QRectF inner = bounds.adjusted(0.105 * u, 0.105 * u, -0.105 * u, -0.105 * u);
    // The inner rect itself can turn negative on a card smaller than its margins, so the sizes are
    // clamped separately.
    const qreal innerW = std::max<qreal>(0, bounds.width() - 0.21 * u);
    const qreal innerH = std::max<qreal>(0, bounds.height() - 0.21 * u);
    // At u = 100, a 200 × 200 card gives min(98.45, 179) = 98.45, a 100 × 200 card is held to its
    // inner width of 79, and a 200 × 100 card gives 0.62 × 79, about 49.
    const qreal a = tall ? std::min(0.55 * innerH, innerW) : 0.62 * innerH;
    l.radius = tall ? 0.08 * u : 0.06 * u;
    l.sizes = {0.105 * u, 0.14 * u, 0.105 * u};
    const qreal controlsH = 2 * l.sizes[1];
    // Measured with the fonts paintMiniPlayer uses; change the sizes in both places or the lines
    // will not fit their box.
    const qreal textsH = WidgetText::lineHeight(WidgetText::rounded(0.115 * u, QFont::Bold))
                         + WidgetText::lineHeight(WidgetText::rounded(0.078 * u, QFont::Medium));
    qreal controlsTop = 0;
    if (tall) {
        const qreal total = a + 0.05 * u + textsH + 0.05 * u + controlsH;
        // A stack taller than the inner rect starts at its top edge instead of rising above it.
        const qreal top = inner.center().y() - std::min(total, inner.height()) / 2;
        l.cover = QRectF(inner.center().x() - a / 2, top, a, a);
        l.texts = QRectF(inner.left(), l.cover.bottom() + 0.05 * u, inner.width(), textsH);
        // The buttons sit on the bottom margin if there is room. Otherwise they follow the texts,
        // going past the margin rather than covering the artist.
        controlsTop = std::max(l.texts.bottom() + 0.05 * u, inner.bottom() - controlsH);
    } else {
        const qreal total = a + 0.025 * u + controlsH;
        const qreal top = inner.center().y() - total / 2;
        l.cover = QRectF(inner.left(), top, a, a);
        const qreal textsLeft = l.cover.right() + 0.105 * u;
        l.texts = QRectF(textsLeft,
                         l.cover.center().y() - textsH / 2,
                         std::max<qreal>(0, inner.right() - textsLeft),
                         textsH);
        controlsTop = l.cover.bottom() + 0.025 * u;
    }
    // Each button is centred in a third of the inner width. At u = 100 and a width of 200 the
    // thirds are 59.7 wide, so the centres lie near x = 40, 100 and 160 from the card's left edge.
    // The smaller outer buttons share the middle one's centre line.
    const qreal share = inner.width() / 3;
    for (int i = 0; i < 3; ++i) {
        const qreal z = l.sizes[i];
        const QPointF centre(inner.left() + (i + 0.5) * share, controlsTop + controlsH / 2);
        l.buttons[i] = QRectF(centre.x() - z, centre.y() - z, 2 * z, 2 * z);
    }
    return l;
}

// A wide, low card puts the texts beside the disc, a tall one puts them below, and a small one has
// no texts at all: their rect stays empty and paintRecord skips them.
MusicWidget::RecordLayout MusicWidget::recordLayout(const QRectF &bounds, qreal u)
{
    RecordLayout l;
    const bool wide = isWide(bounds, u);
    const bool tall = isTall(bounds, u);
    const QRectF inner = bounds.adjusted(0.105 * u, 0.105 * u, -0.105 * u, -0.105 * u);
    const qreal innerW = std::max<qreal>(0, bounds.width() - 0.21 * u);
    const qreal innerH = std::max<qreal>(0, bounds.height() - 0.21 * u);
    l.beside = wide && !tall;
    if (l.beside) {
        // No check against the width is needed: beside means a height of at most 1.5 u and a width
        // above 1.9 u, so the disc is at most 1.29 u across in an inner width above 1.69 u.
        const qreal d = innerH;
        l.disc = QRectF(inner.left(), inner.center().y() - d / 2, d, d);
        const qreal left = l.disc.right() + 0.105 * u;
        l.texts = QRectF(left, inner.top(), std::max<qreal>(0, inner.right() - left), innerH);
        return l;
    }
    // A tall card holds back 0.42 u for the gap and texts. At u = 100 and 200 × 200 the disc is
    // 179 - 42 = 137, which leaves 37 for the texts after the gap of 5.
    const qreal d = std::max<qreal>(0, std::min(tall ? innerH - 0.42 * u : innerH, innerW));
    const qreal textsH = tall ? std::max<qreal>(0, innerH - d - 0.05 * u) : 0;
    // This centres the disc on a card without texts when the width limits it: 100 × 140 at u = 100
    // gives a disc of 79 in a height of 119, so it moves down by 20. On a tall card the texts take
    // up the slack and the shift is 0.
    const qreal discTop = inner.top()
                          + std::max<qreal>(0, (innerH - textsH - (tall ? 0.05 * u : 0) - d) / 2);
    l.disc = QRectF(inner.center().x() - d / 2, discTop, d, d);
    if (tall)
        l.texts = QRectF(inner.left(), inner.bottom() - textsH, innerW, textsH);
    return l;
}

QString MusicWidget::accessibleName(const Environment &) const
{
    const NowPlayingState now = state();
    return now.isPlaying() ? now.info.title + u", "_qs + now.info.artist : QString();
}

std::vector<AccessiblePart> MusicWidget::accessibleParts(const QRectF &bounds,
                                                         const Environment &env) const
{
    const NowPlayingState now = state();
    if (!now.isPlaying() || m_kind == WidgetKind::AlbumArt || m_kind == WidgetKind::Record)
        return {};
    // The frame is made with the same arguments as in paint and tap, so all three get the same
    // unit and the parts lie on the drawn buttons.
    const WidgetFrame frame(bounds, env, false);
    return NowPlayingFace::transportParts(miniLayout(bounds, frame.unit()).buttons,
                                          now.info.playing);
}

// Returns true just when a command was sent. Album art and record have no buttons, so taps on them
// are reported as unused.
bool MusicWidget::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    const NowPlayingState now = state();
    if (!m_model || !now.isPlaying() || m_kind == WidgetKind::AlbumArt
        || m_kind == WidgetKind::Record)
        return false;
    const WidgetFrame frame(bounds, env, false);
    const MiniLayout l = miniLayout(bounds, frame.unit());
    // The order must match miniLayout's buttons, since the index links the two.
    const std::array<NowPlayingCommand, 3> commands{NowPlayingCommand::Previous,
                                                    NowPlayingCommand::TogglePlayPause,
                                                    NowPlayingCommand::Next};
    for (int i = 0; i < 3; ++i) {
        if (!l.buttons[i].isEmpty() && l.buttons[i].contains(point)) {
            m_model->send(commands[i]);
            return true;
        }
    }
    return false;
}

void MusicWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const NowPlayingState now = state();
    // The cases that return do so before painter.save, which keeps save and restore paired. Past
    // the switch something is playing, so its info can be drawn.
    switch (now.kind) {
    case NowPlayingState::Kind::Denied:
        WidgetMessage{u"lock"_qs,
                      u"Can't ask "_qs + now.deniedPlayer + u" what's playing"_qs,
                      u"Allow it in Settings › Faces › Now Playing."_qs,
                      {}}
            .draw(painter, bounds, env);
        return;
    // The card stays blank for now, with no message that would flash up before the first answer.
    case NowPlayingState::Kind::Loading:
        return;
    case NowPlayingState::Kind::Nothing:
        WidgetMessage{symbol(m_kind), u"Nothing playing"_qs, {}, {}}.draw(painter, bounds, env);
        return;
    case NowPlayingState::Kind::Playing:
        break;
    }
    const WidgetFrame frame(bounds, env, false);
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    switch (m_kind) {
    case WidgetKind::AlbumArt:
        paintAlbumArt(painter, bounds, frame.unit(), now.info, env);
        break;
    case WidgetKind::Record:
        paintRecord(painter, bounds, frame.unit(), now.info, env);
        break;
    default:
        paintMiniPlayer(painter, bounds, frame.unit(), now.info, env);
        break;
    }
    painter.restore();
}

void MusicWidget::paintAlbumArt(QPainter &painter,
                                const QRectF &bounds,
                                qreal u,
                                const NowPlayingInfo &info,
                                const Environment &env) const
{
    cover(painter, bounds, rectPath(bounds), info, env);
    // A small card is the bare cover, with no badge.
    if (!isWide(bounds, u) && !isTall(bounds, u))
        return;
    // The badge: a capsule at the bottom left with the state and the names.
    const qreal s = 0.066 * u;
    const QFont font = WidgetText::rounded(s, QFont::DemiBold);
    const QString text = info.title + u" · "_qs + info.artist;
    const qreal padX = 0.0624 * u;
    const qreal padY = 0.0351 * u;
    const qreal gap = 0.0312 * u;
    const qreal inset = 0.084 * u;
    const qreal lineH = WidgetText::lineHeight(font);
    // What remains for the text after insets, padding, symbol and gap: at u = 100 and a width of
    // 200 that is 200 - 16.8 - 12.48 - 6.6 - 3.12 = 161.
    const qreal maxText = std::max<qreal>(0, bounds.width() - 2 * inset - 2 * padX - s - gap);
    // The 2 extra units keep a text that fits from being short of room by a rounding error. A
    // longer text is held to the maximum, so the badge stays inside the card.
    const qreal textW = std::min(WidgetText::width(font, text) + 2, maxText);
    const QRectF badge(bounds.left() + inset,
                       bounds.bottom() - inset - lineH - 2 * padY,
                       2 * padX + s + gap + textW,
                       lineH + 2 * padY);
    // Half the height as radius rounds the ends into a capsule.
    const qreal radius = badge.height() / 2;
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, int(0.45 * 255)));
    painter.drawRoundedRect(badge, radius, radius);
    painter.restore();
    Symbols::draw(painter,
                  QRectF(badge.left() + padX, badge.center().y() - s / 2, s, s),
                  info.playing ? u"waveform"_qs : u"pause.fill"_qs,
                  Qt::white);
    WidgetText::line(painter,
                     QRectF(badge.left() + padX + s + gap, badge.top() + padY, textW, lineH),
                     text,
                     font,
                     Qt::white);
}

void MusicWidget::paintRecord(QPainter &painter,
                              const QRectF &bounds,
                              qreal u,
                              const NowPlayingInfo &info,
                              const Environment &env) const
{
    const RecordLayout l = recordLayout(bounds, u);
    const QRectF disc = l.disc;
    const qreal d = disc.width();
    // Below one unit the disc is left out, but the texts are still drawn if they have room.
    if (d >= 1) {
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        const DiscLayers &layers = discLayers(d, ratio, info, env);
        // Still at rest when paused, off screen, fixed or asked to hold still.
        const double turn = turning(env) ? angle(env.moment()) : StillAngle;
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Moving the origin to the centre before rotating makes the disc spin in place; the image
        // is then drawn around the origin.
        painter.translate(disc.center());
        painter.rotate(turn);
        painter.drawImage(QRectF(-d / 2, -d / 2, d, d), layers.disc);
        painter.restore();
        // Drawn after the restore, so the sheen stays still while the disc turns beneath it.
        painter.drawImage(disc, layers.sheen);
    }
    const Theme &theme = env.theme;
    if (l.beside) {
        const QRectF t = l.texts;
        const QFont appFont = WidgetCaps::font(0.066 * u);
        const QFont titleFont = WidgetText::rounded(0.13 * u, QFont::Bold);
        const QFont artistFont = WidgetText::rounded(0.078 * u, QFont::Medium);
        const QFont albumFont = WidgetText::rounded(0.066 * u, QFont::Medium);
        // Includes the gap below the app name, so the gap counts when the block is centred; the
        // drawing call takes it off again.
        const qreal appH = WidgetText::lineHeight(appFont) + 0.0264 * u;
        const qreal titleH = WidgetText::lineHeight(titleFont);
        const qreal artistH = WidgetText::lineHeight(artistFont);
        const qreal albumH = WidgetText::lineHeight(albumFont);
        // The four lines are centred as one block, and y then steps down by each line's height.
        qreal y = t.center().y() - (appH + titleH + artistH + albumH) / 2;
        WidgetCaps::draw(painter,
                         QRectF(t.left(), y, t.width(), appH - 0.0264 * u),
                         NowPlayingFace::appName(info),
                         0.066 * u,
                         theme.accent.toColor());
        y += appH;
        WidgetText::line(painter,
                         QRectF(t.left(), y, t.width(), titleH),
                         info.title,
                         titleFont,
                         theme.primary.toColor());
        y += titleH;
        WidgetText::line(painter,
                         QRectF(t.left(), y, t.width(), artistH),
                         info.artist,
                         artistFont,
                         theme.secondary.toColor());
        y += artistH;
        WidgetText::line(painter,
                         QRectF(t.left(), y, t.width(), albumH),
                         info.album,
                         albumFont,
                         theme.secondary.toColor());
    } else if (!l.texts.isEmpty()) {
        // Reached on tall cards, where the app and album names are left out.
        const QFont titleFont = WidgetText::rounded(0.12 * u, QFont::Bold);
        const QFont artistFont = WidgetText::rounded(0.078 * u, QFont::Medium);
        const qreal titleH = WidgetText::lineHeight(titleFont);
        const qreal artistH = WidgetText::lineHeight(artistFont);
        const QRectF t = l.texts;
        const qreal y = t.center().y() - (titleH + artistH) / 2;
        WidgetText::line(painter,
                         QRectF(t.left(), y, t.width(), titleH),
                         info.title,
                         titleFont,
                         theme.primary.toColor(),
                         Qt::AlignCenter);
        WidgetText::line(painter,
                         QRectF(t.left(), y + titleH, t.width(), artistH),
                         info.artist,
                         artistFont,
                         theme.secondary.toColor(),
                         Qt::AlignCenter);
    }
}

// Rebuilds both images when the key changes and otherwise returns the stored pair, so a turning
// frame costs two image draws. The reference points at m_layers, and a later call with another key
// replaces the images behind it.
const MusicWidget::DiscLayers &MusicWidget::discLayers(qreal side,
                                                       qreal pixelRatio,
                                                       const NowPlayingInfo &info,
                                                       const Environment &env) const
{
    // Rounded up to whole device pixels, so the image is not smaller than its place on screen:
    // 137.3 at a ratio of 1.5 is 205.95 and becomes 206. At least 1 keeps the image valid.
    const int pixels = std::max(1, int(std::ceil(side * pixelRatio)));
    // A hash stands for the picture's bytes to keep the key short; the dash marks a track without
    // artwork.
    const QByteArray artKey = info.artwork ? QByteArray::number(qHash(*info.artwork))
                                           : QByteArray("-");
    // The night flag and accent are included because the cover and its placeholder are drawn with
    // them. Title and artist are not, as neither image shows them.
    const QByteArray key = QByteArray::number(pixels) + '/' + artKey + '/' + env.theme.id.toUtf8()
                           + (env.theme.isNight ? "/n" : "/d")
                           + QByteArray::number(qHash(env.theme.accent.toColor().rgb()));
    if (key == m_layers.key)
        return m_layers;
    m_layers.key = key;
    const QRectF local(0, 0, pixels, pixels);
    const qreal d = pixels;

    m_layers.disc = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the corners outside the circle must stay clear.
    m_layers.disc.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is used, as a QImage should not be
        // read while it is being painted.
        QPainter painter(&m_layers.disc);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgbF(0.06f, 0.06f, 0.06f));
        painter.drawEllipse(local);
        painter.setBrush(Qt::NoBrush);
        // The image is in device pixels, so a pen as wide as the ratio comes out one point wide.
        painter.setPen(QPen(QColor(255, 255, 255, int(0.05 * 255)), pixelRatio));
        // The grooves run from 0.072 d to 0.264 d in from the edge, which keeps them clear of the
        // label that begins at 0.3 d.
        for (int i = 1; i <= 7; ++i) {
            const qreal inset = d * (0.04 + 0.032 * i);
            painter.drawEllipse(local.adjusted(inset, inset, -inset, -inset));
        }
        const QRectF label(0.3 * d, 0.3 * d, 0.4 * d, 0.4 * d);
        QPainterPath circle;
        circle.addEllipse(label);
        // The placeholder's note keeps its size in points.
        painter.save();
        // From here one unit is one point and the label is centred on the origin. With d = 274 and
        // a ratio of 2 the label is 54.8 points wide, and the note of 40 covers 80 pixels.
        painter.translate(label.center());
        painter.scale(pixelRatio, pixelRatio);
        const QRectF labelPoints(-label.width() / (2 * pixelRatio),
                                 -label.height() / (2 * pixelRatio),
                                 label.width() / pixelRatio,
                                 label.height() / pixelRatio);
        QPainterPath circlePoints;
        circlePoints.addEllipse(labelPoints);
        cover(painter, labelPoints, circlePoints, info, env);
        painter.restore();
        painter.setPen(Qt::NoPen);
        // The spindle hole comes last so that it lies on top of the label.
        painter.setBrush(QColor::fromRgbF(0.85f, 0.85f, 0.85f));
        painter.drawEllipse(local.center(), 0.015 * d, 0.015 * d);
    }

    m_layers.sheen = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    m_layers.sheen.fill(Qt::transparent);
    {
        QPainter painter(&m_layers.sheen);
        painter.setRenderHint(QPainter::Antialiasing);
        // Stops run clockwise from the top; Qt's run the other way.
        QConicalGradient sheen(local.center(), 90);
        const QColor clear(255, 255, 255, 0);
        // The first and last stops meet at the top and are both clear, so no seam shows there.
        sheen.setColorAt(0.0, clear);
        // Clockwise from the top, a highlight peaks at 0.2 of a turn (72°) and is gone by 144°.
        // After a clear stretch to 216° a weaker one peaks at 288° and fades out at the top.
        sheen.setColorAt(1 - 0.2, QColor(255, 255, 255, int(0.12 * 255)));
        sheen.setColorAt(1 - 0.4, clear);
        sheen.setColorAt(1 - 0.6, clear);
        sheen.setColorAt(1 - 0.8, QColor(255, 255, 255, int(0.08 * 255)));
        sheen.setColorAt(1.0, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sheen);
        painter.drawEllipse(local);
    }
    return m_layers;
}

void MusicWidget::paintMiniPlayer(QPainter &painter,
                                  const QRectF &bounds,
                                  qreal u,
                                  const NowPlayingInfo &info,
                                  const Environment &env) const
{
    const MiniLayout l = miniLayout(bounds, u);
    // The symbol shows what a press will do, so a playing track gets the pause sign.
    const QString play = info.playing ? u"pause.fill"_qs : u"play.fill"_qs;
    const Theme &theme = env.theme;
    if (l.small) {
        cover(painter, bounds, rectPath(bounds), info, env);
        // The veil over the whole cover, with the darker circle below, keeps the white symbol
        // readable on a bright picture.
        painter.fillRect(bounds, QColor(0, 0, 0, int(0.25 * 255)));
        painter.save();
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, int(0.35 * 255)));
        painter.drawEllipse(l.buttons[1]);
        painter.restore();
        transportButton(painter, l.buttons[1], play, l.sizes[1], Qt::white);
        return;
    }
    // On larger cards the cover takes its own square with rounded corners, and the texts and
    // buttons use theme colours outside it.
    cover(painter, l.cover, rectPath(l.cover, l.radius), info, env);
    const bool tall = isTall(bounds, u);
    const QFont titleFont = WidgetText::rounded(0.115 * u, QFont::Bold);
    const QFont artistFont = WidgetText::rounded(0.078 * u, QFont::Medium);
    const qreal titleH = WidgetText::lineHeight(titleFont);
    const Qt::Alignment align = (tall ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    WidgetText::line(painter,
                     QRectF(l.texts.left(), l.texts.top(), l.texts.width(), titleH),
                     info.title,
                     titleFont,
                     theme.primary.toColor(),
                     align);
    // The artist gets what the title leaves of the text box, which is one line of the artist font
    // as measured in miniLayout.
    WidgetText::line(painter,
                     QRectF(l.texts.left(),
                            l.texts.top() + titleH,
                            l.texts.width(),
                            l.texts.height() - titleH),
                     info.artist,
                     artistFont,
                     theme.secondary.toColor(),
                     align);
    // In the order of l.buttons and of the commands in tap: previous, play or pause, next.
    const QString symbols[3] = {u"backward.fill"_qs, play, u"forward.fill"_qs};
    for (int i = 0; i < 3; ++i)
        transportButton(painter, l.buttons[i], symbols[i], l.sizes[i], theme.primary.toColor());
}
