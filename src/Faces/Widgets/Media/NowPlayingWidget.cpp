/*
 * Paints the track a shared model reports, either as a cover filling the widget or as a low, wide
 * strip, and turns taps into player commands. Painting, accessibility and tapping each take a
 * fresh state from the model and run it through the same pure layout step, so what is drawn,
 * announced and hit agrees as long as bounds, unit and track are the same. Progress is worked out
 * from the reading in the track and the moment in the environment; the widget keeps no clock of
 * its own. Its one piece of changing state is the follow handle, taken and dropped from the const
 * paint and redraw calls as the face comes and goes.
 */
#include "Faces/Widgets/Media/NowPlayingWidget.h"

#include "Core/Look/NightDimmed.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetLayout.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/NowPlaying/ArtImage.h"
#include "Faces/NowPlaying/NowPlayingFace.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Turns a type size into the height of its line box: strip title type of 0.125 units gets a box of
// 0.15 units.
constexpr qreal LineHeight = 1.2;

// Gives seconds with their millisecond part kept, the unit in which fraction() and times() take
// their `now`.
double secondsOf(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

// Ink for text lying on the cover. By day it is white whatever the theme, because the poster
// darkens the cover beneath it; at night the theme's own primary colour takes over.
QColor inkOf(const Theme &theme)
{
    return theme.isNight ? theme.primary.toColor() : QColor(Qt::white);
}

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Side of the square that takes a tap. The floor of 30 holds up to a unit of about 130; at a unit
// of 200 the side is 46.
qreal buttonSide(qreal u)
{
    return std::max(30.0, 0.23 * u);
}

// The meter, and below it the times and the buttons, standing on `bottom`.
// The wide row puts the buttons between the two times.
void placeControls(NowPlayingWidget::Layout &l,
                   qreal left,
                   qreal width,
                   qreal bottom,
                   bool buttons,
                   bool wideRow,
                   bool withTimes)
{
    const qreal s = 0.066 * l.unit;
    const qreal meter = 0.42 * s;
    const qreal text = s * LineHeight;
    const qreal side = buttonSide(l.unit);
    l.buttons = buttons;
    // From here `y` is the lowest free edge. Parts are stacked upwards from the bottom and the
    // meter comes last, so it sits directly on whatever was placed before it.
    qreal y = bottom;
    // Lays the three squares edge to edge around `centreX`, starting one and a half sides to its
    // left, so the middle one is centred there.
    const auto placeTransport = [&](qreal centreX, qreal top) {
        qreal x = centreX - 1.5 * side;
        for (QRectF &button : l.transport) {
            button = QRectF(x, top, side, side);
            x += side;
        }
    };
    if (buttons && wideRow) {
        const qreal row = std::max(side, text);
        const qreal top = y - row;
        placeTransport(left + width / 2, top + (row - side) / 2);
        const qreal gap = 0.4 * s;
        // Each time gets what is left of its half after one and a half buttons and a gap. With a
        // width of 300, a side of 46 and a gap of 5 that is 150 - 69 - 5 = 76; a row too narrow
        // for this clamps to 0, which makes the rectangles empty and keeps the times from being
        // painted.
        const qreal textWidth = std::max(0.0, width / 2 - 1.5 * side - gap);
        l.elapsed = QRectF(left, top + (row - text) / 2, textWidth, text);
        l.remaining = QRectF(left + width - textWidth, l.elapsed.top(), textWidth, text);
        y = top - 0.45 * s;
    } else {
        if (buttons) {
            placeTransport(left + width / 2, y - side);
            y -= side + 0.45 * s;
        }
        // Without times both rectangles stay empty and take no height, so the meter moves down
        // into their place. The wide row above reserves its time slots in any case, since the
        // buttons set its height.
        if (withTimes) {
            l.elapsed = QRectF(left, y - text, width / 2, text);
            l.remaining = QRectF(left + width / 2, y - text, width / 2, text);
            y -= text + 0.45 * s;
        }
    }
    l.meter = QRectF(left, y - meter, width, meter);
}

} // namespace

NowPlayingWidget::NowPlayingWidget(NowPlayingModel *model)
    : m_model(model)
{}

// Destroying m_follow along with the widget lets go of the model just as reset() does in follow().
NowPlayingWidget::~NowPlayingWidget() = default;

NowPlayingWidget::Arrangement NowPlayingWidget::arrangement(const QSizeF &size, qreal unit)
{
    // Both limits matter, and the width limit is strict: at a unit of 100, 200 by 150 is a strip,
    // while 200 by 151 and 190 by 100 are posters.
    return size.width() > 1.9 * unit && size.height() <= 1.5 * unit ? Arrangement::Strip
                                                                    : Arrangement::Poster;
}

bool NowPlayingWidget::isHigh(const QSizeF &size, qreal unit)
{
    return size.height() > 1.5 * unit;
}

QString NowPlayingWidget::clock(double seconds)
{
    // Players deliver finite numbers; anything else reads as the start.
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Fractions are cut off, not rounded, so a second shows once it has fully passed: 3725.9
    // becomes 3725 and reads "62:05". The cap holds the text to at most "5999999:59".
    const long long whole = std::min<long long>(std::llround(std::trunc(seconds)), 359'999'999LL);
    return QString::asprintf("%lld:%02lld", whole / 60, whole % 60);
}

std::optional<double> NowPlayingWidget::fraction(const NowPlayingInfo &info, double now)
{
    // The optionals are tested before they are dereferenced, and non-finite readings are turned
    // away here so that they never reach the division or the meter.
    if (!info.duration || !std::isfinite(*info.duration) || !info.elapsed || !info.elapsedAt
        || !std::isfinite(*info.elapsed) || !std::isfinite(*info.elapsedAt))
        return std::nullopt;
    const std::optional<double> position = info.position(now);
    if (!position)
        return std::nullopt;
    return *position / *info.duration;
}

std::optional<NowPlayingWidget::Times> NowPlayingWidget::times(const NowPlayingInfo &info,
                                                               double now)
{
    // fraction() serves as the gate: once it has a value, both the position and the duration are
    // known to be present, which the dereferences below rely on.
    if (!fraction(info, now))
        return std::nullopt;
    const double position = *info.position(now);
    // Both texts are cut to whole seconds separately, so they can add up to one second less than
    // the length. At 65.4 of 200 seconds they read "1:05" and "-2:14". A position past the end
    // gives a negative rest, which clock() turns into "-0:00".
    return Times{clock(position), QStringLiteral("-") + clock(*info.duration - position)};
}

std::array<NowPlayingWidget::Transport, 3> NowPlayingWidget::transport(bool playing)
{
    // The order has to match the rectangles in Layout::transport, because painting and tapping
    // pair the two arrays by index. Playing or paused changes just the symbol and the label of the
    // middle entry; its command is the same toggle either way.
    return {Transport{QStringLiteral("backward.fill"),
                      NowPlayingCommand::Previous,
                      QStringLiteral("Previous"),
                      1},
            Transport{playing ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"),
                      NowPlayingCommand::TogglePlayPause,
                      playing ? QStringLiteral("Pause") : QStringLiteral("Play"),
                      1.35},
            Transport{QStringLiteral("forward.fill"),
                      NowPlayingCommand::Next,
                      QStringLiteral("Next"),
                      1}};
}

NowPlayingWidget::Layout NowPlayingWidget::layout(const QRectF &bounds,
                                                  qreal hostUnit,
                                                  const NowPlayingInfo &info)
{
    Layout l;
    const QSizeF size = bounds.size();
    // Every later measure is a share of this unit, not of the host's, so painting must read it
    // back from the layout.
    const qreal u = WidgetLayout::unitFor(size, hostUnit);
    l.unit = u;
    l.arrangement = arrangement(size, u);
    l.high = isHigh(size, u);
    const qreal s = 0.066 * u;
    const qreal p = 0.105 * u;
    const bool wide = size.width() > 1.9 * u;
    // Times are laid out from any reading; whether they show is the painter's.
    const bool withTimes = info.duration.has_value();

    if (l.arrangement == Arrangement::Strip) {
        // The cover is a square as tall as the strip without its padding: at a unit of 100 and a
        // height of 100 the padding is 10.5 and the side 79. A strip lower than two paddings gets
        // an empty cover, which drawCover() skips.
        const qreal side = std::max(0.0, size.height() - 2 * p);
        l.cover = QRectF(bounds.left() + p, bounds.center().y() - side / 2, side, side);
        // A paused track shows a slightly smaller cover. The rectangle itself is unchanged, so the
        // text column does not shift when playback stops; paint() applies the scale.
        l.coverScale = info.playing ? 1.0 : 0.94;
        const qreal left = l.cover.right() + p;
        const QRectF column(left,
                            bounds.top() + p,
                            std::max(0.0, bounds.right() - p - left),
                            std::max(0.0, size.height() - 2 * p));
        l.header = QRectF(column.left(), column.top(), column.width(), s * LineHeight);
        // The controls go in before the title because the meter's top edge, set here, bounds the
        // space in which title and artist are centred.
        placeControls(l, column.left(), column.width(), column.bottom(), true, wide, withTimes);
        const qreal title = 0.125 * u * LineHeight;
        const qreal artist = 0.078 * u * LineHeight;
        // The two spacers share what is left evenly.
        const qreal free = l.meter.top() - l.header.bottom() - title - artist;
        // With 11 left over, title and artist start 5.5 below the header. When space runs short
        // the lower bound of half a text size keeps them off the header, and they then reach down
        // towards the meter.
        const qreal top = l.header.bottom() + std::max(0.5 * s, free / 2);
        l.title = QRectF(column.left(), top, column.width(), title);
        l.artist = QRectF(column.left(), top + title, column.width(), artist);
        return l;
    }

    l.cover = bounds;
    const QRectF column = bounds.adjusted(p, p, -p, -p);
    // A low poster has no room for transport or times: `buttons` stays false and the time
    // rectangles stay empty, which painting, accessibility and tapping all check.
    if (l.high)
        placeControls(l, column.left(), column.width(), column.bottom(), true, wide, withTimes);
    else
        l.meter = QRectF(column.left(), column.bottom() - 0.42 * s, column.width(), 0.42 * s);
    const qreal gap = 0.25 * s;
    const qreal artist = (l.high ? 0.1 : 0.078) * u * LineHeight;
    const qreal title = (l.high ? 0.15 : 0.11) * u * LineHeight;
    // The poster is also built from the bottom up: the artist rests above the meter, and the title
    // above the artist.
    const qreal artistBottom = l.meter.top() - 0.05 * u - gap;
    l.artist = QRectF(column.left(), artistBottom - artist, column.width(), artist);
    l.title = QRectF(column.left(), l.artist.top() - gap - title, column.width(), title);
    return l;
}

NowPlayingState NowPlayingWidget::state() const
{
    return m_model ? m_model->state() : NowPlayingState::nothing();
}

// Brings the subscription in line with visibility. It can be called on every paint and redraw
// query, as a handle already held is kept and not taken again. It is const because its callers
// are, which is why m_follow is mutable.
void NowPlayingWidget::follow(const Environment &env) const
{
    if (!m_model)
        return;
    if (env.isCurrentFace && !m_follow)
        m_follow = m_model->follow();
    else if (!env.isCurrentFace)
        m_follow.reset();
}

static void drawCover(QPainter &painter,
                      const QRectF &rect,
                      const NowPlayingInfo &info,
                      const Environment &env)
{
    if (rect.isEmpty())
        return;
    const Theme &theme = env.theme;
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const int side = ArtImage::sideOn(painter, std::max(rect.width(), rect.height()));
    if (const std::optional<QImage> image = ArtImage::decoded(info.artwork, side)) {
        // Scaled by expanding, so the picture covers the rectangle and its longer side sticks out:
        // 300 by 200 in a square of 100 becomes 150 by 100, with 25 over on either side. The
        // caller's clip cuts that off, so one must be set before calling.
        const QSizeF shown = QSizeF(image->size())
                                 .scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center() - QPointF(shown.width() / 2, shown.height() / 2), shown);
        painter.drawImage(target, theme.isNight ? nightDimmed(*image, theme) : *image);
    } else {
        // Without usable artwork a gradient in theme colours and a note stand in. Its colours are
        // dimmed one by one at night, as the picture is above.
        QLinearGradient gradient(rect.topLeft(), rect.bottomRight());
        QColor from = withAlpha(theme.accent.toColor(), 0.55);
        QColor to = withAlpha(theme.secondary.toColor(), 0.25);
        QColor note = withAlpha(QColor(Qt::white), 0.7);
        if (theme.isNight) {
            from = nightDimmed(from, theme);
            to = nightDimmed(to, theme);
            note = nightDimmed(note, theme);
        }
        gradient.setColorAt(0, from);
        gradient.setColorAt(1, to);
        painter.fillRect(rect, gradient);
        const qreal side = std::min({40.0, rect.width(), rect.height()});
        Symbols::draw(painter,
                      QRectF(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side)),
                      QStringLiteral("music.note"),
                      note);
    }
    painter.restore();
}

void NowPlayingWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Comes before the state is read and before the early returns, so a widget with nothing to
    // show still follows the model and learns when a track starts.
    follow(env);
    const NowPlayingState now = state();
    switch (now.kind) {
    case NowPlayingState::Kind::Loading:
        return;
    case NowPlayingState::Kind::Nothing:
        WidgetMessage{QStringLiteral("music.note"), QStringLiteral("Nothing playing"), {}, {}}
            .draw(painter, bounds, env);
        return;
    case NowPlayingState::Kind::Denied:
        WidgetMessage{QStringLiteral("lock"),
                      QStringLiteral("Can't ask ") + now.deniedPlayer
                          + QStringLiteral(" what's playing"),
                      QStringLiteral("Allow it in Settings › Faces › Now Playing."),
                      {}}
            .draw(painter, bounds, env);
        return;
    case NowPlayingState::Kind::Playing:
        break;
    }

    const NowPlayingInfo &info = now.info;
    const Theme &theme = env.theme;
    const Layout l = layout(bounds, env.widgetUnit, info);
    const qreal u = l.unit;
    const qreal s = 0.066 * u;
    const double at = secondsOf(env.moment());
    const bool strip = l.arrangement == Arrangement::Strip;
    // Strip text lies on the board, so it takes the theme's colour; poster text lies on the
    // darkened cover.
    const QColor ink = strip ? theme.primary.toColor() : inkOf(theme);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(bounds, Qt::IntersectClip);
    if (strip) {
        painter.save();
        // Moving to the centre, scaling and moving back shrinks the cover about its middle. The
        // rounded clip is set after this so that its corners shrink too, and the inner restore
        // then undoes both for the text.
        painter.translate(l.cover.center());
        painter.scale(l.coverScale, l.coverScale);
        painter.translate(-l.cover.center());
        QPainterPath clip;
        clip.addRoundedRect(l.cover, 0.075 * u, 0.075 * u);
        painter.setClipPath(clip, Qt::IntersectClip);
        drawCover(painter, l.cover, info, env);
        painter.restore();

        const QColor accent = theme.accent.toColor();
        const qreal symbol = s;
        Symbols::draw(painter,
                      QRectF(l.header.left(), l.header.center().y() - symbol / 2, symbol, symbol),
                      info.playing ? QStringLiteral("waveform") : QStringLiteral("pause.fill"),
                      accent);
        const qreal capsLeft = l.header.left() + symbol + 0.4 * s;
        WidgetCaps::draw(painter,
                         QRectF(capsLeft,
                                l.header.top(),
                                l.header.right() - capsLeft,
                                l.header.height()),
                         NowPlayingFace::appName(info),
                         s,
                         accent);
        WidgetText::line(painter,
                         l.title,
                         info.title,
                         WidgetText::rounded(0.125 * u, QFont::Bold),
                         ink);
        WidgetText::line(painter,
                         l.artist,
                         info.artist,
                         WidgetText::rounded(0.078 * u, QFont::Medium),
                         theme.secondary.toColor());
    } else {
        drawCover(painter, l.cover, info, env);
        // The veil has to go between cover and text. It is clear at the top and reaches 0.45 black
        // at 0.62 of the height and 0.85 at the bottom, where title, artist and meter sit.
        QLinearGradient veil(bounds.topLeft(), bounds.bottomLeft());
        veil.setColorAt(l.high ? 0.38 : 0.3, QColor(0, 0, 0, 0));
        veil.setColorAt(0.62, QColor::fromRgbF(0, 0, 0, 0.45f));
        veil.setColorAt(1.0, QColor::fromRgbF(0, 0, 0, 0.85f));
        painter.fillRect(bounds, veil);
        WidgetText::line(painter,
                         l.title,
                         info.title,
                         WidgetText::rounded((l.high ? 0.15 : 0.11) * u, QFont::Bold),
                         ink);
        WidgetText::line(painter,
                         l.artist,
                         info.artist,
                         WidgetText::rounded((l.high ? 0.1 : 0.078) * u, QFont::Medium),
                         withAlpha(ink, 0.75));
    }

    // The meter keeps its place while the length is unknown, but shows nothing.
    const std::optional<double> share = fraction(info, at);
    if (share)
        WidgetMeter::draw(painter, l.meter, *share, ink, withAlpha(ink, 0.25));
    // Two conditions: the times must be known, and the layout must have given them room, which a
    // low poster does not.
    if (const std::optional<Times> shown = times(info, at); shown && !l.elapsed.isEmpty()) {
        const QFont font = WidgetText::rounded(s, QFont::DemiBold);
        const QColor soft = withAlpha(ink, 0.7);
        WidgetText::line(painter,
                         l.elapsed,
                         shown->elapsed,
                         font,
                         soft,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.6,
                         WidgetText::Digits::Fixed);
        WidgetText::line(painter,
                         l.remaining,
                         shown->remaining,
                         font,
                         soft,
                         Qt::AlignRight | Qt::AlignVCenter,
                         0.6,
                         WidgetText::Digits::Fixed);
    }
    if (l.buttons) {
        const std::array<Transport, 3> items = transport(info.playing);
        for (int i = 0; i < 3; ++i) {
            // The symbol is smaller than the square that takes the tap: at a unit of 200 the
            // middle one is about 28 wide inside 46. The square's width is its upper limit.
            const qreal side = std::min(items[i].scale * 0.105 * u, l.transport[i].width());
            Symbols::draw(painter,
                          QRectF(l.transport[i].center() - QPointF(side / 2, side / 2),
                                 QSizeF(side, side)),
                          items[i].symbol,
                          ink);
        }
    }
    painter.restore();
}

Redraw NowPlayingWidget::nextRedraw(const Environment &env) const
{
    // Asked here as well as in paint(), so the handle is also dropped when the face goes off
    // screen and is no longer painted.
    follow(env);
    const NowPlayingState now = state();
    // Only a playing track of known length moves; everything else waits for
    // the model.
    if (env.isCurrentFace && now.isPlaying() && now.info.playing && now.info.duration)
        return Redraw::NextSecond;
    return Redraw::Never;
}

QString NowPlayingWidget::accessibleName(const Environment &) const
{
    const NowPlayingState now = state();
    return now.isPlaying() ? now.info.title + QStringLiteral(", ") + now.info.artist : QString();
}

std::vector<AccessiblePart> NowPlayingWidget::accessibleParts(const QRectF &bounds,
                                                              const Environment &env) const
{
    const NowPlayingState now = state();
    if (!now.isPlaying())
        return {};
    const Layout l = layout(bounds, env.widgetUnit, now.info);
    if (!l.buttons)
        return {};
    // Hands over the tap squares, not the smaller symbols, so the announced areas match what tap()
    // accepts.
    return NowPlayingFace::transportParts(l.transport, now.info.playing);
}

bool NowPlayingWidget::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    const NowPlayingState now = state();
    if (!m_model || !now.isPlaying())
        return false;
    const Layout l = layout(bounds, env.widgetUnit, now.info);
    if (!l.buttons)
        return false;
    const std::array<Transport, 3> items = transport(now.info.playing);
    for (int i = 0; i < 3; ++i) {
        // Neighbouring squares share an edge and contains() counts edges as inside, so a point
        // exactly between two buttons goes to the left one, and one tap sends one command.
        if (l.transport[i].contains(point)) {
            m_model->send(items[i].command);
            return true;
        }
    }
    return false;
}
