/*
 * Draws the playing item as a cover, a record or a disc beside its title, artist and progress, or
 * hands the face to a lyric stage when stage() gives one. paint() lays the backdrop, then the art,
 * then a cached text column with the live progress bar over it. A whole paint notes what it drew
 * in m_whole, and the dirty-region methods and later partial paints compare themselves with that
 * note to repaint little. observe() notices pause and play and starts the art's spring and the
 * arm's swing, so it runs before the scale or the angle is read.
 */
#include "Faces/NowPlaying/NowPlayingFace.h"

#include "Core/Clocks/ClockOptions.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Lyrics/LyricControls.h"
#include "Faces/Lyrics/LyricStageView.h"
#include "Sources/LyricsModel.h"

#include "Core/LogText.h"
#include "Core/Look/NightDimmed.h"
#include "Core/Time/Spring.h"
#include "Faces/Kit/DirectPixels.h"
#include "Faces/Kit/Easing.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Regions.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/NowPlaying/ArtImage.h"
#include "Faces/NowPlaying/RecordArt.h"

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>
#include <functional>

Q_LOGGING_CATEGORY(lcNowPlaying, "velmarch.nowplaying")

namespace {

// Row heights are the font size times this. layout(), textParts() and the drawing in
// paintPlaying() all count with it, so a row given another height in one of them drifts from the
// others.
constexpr qreal LineHeight = 1.2;
constexpr qreal MinimumFit = 0.6;
// The least side of a transport button. layout() takes the larger of this and 0.075 of the basis,
// so buttons begin to grow once the basis passes about 1173.
constexpr qreal ButtonSide = 88;

// By day the texts lie on a backdrop made from the artwork, so they are white whatever the theme's
// colours; at night the theme's primary colour is used.
QColor inkOf(const Theme &theme)
{
    return theme.isNight ? theme.primary.toColor() : QColor(Qt::white);
}

QColor softInk(const Theme &theme)
{
    if (theme.isNight)
        return theme.secondary.toColor();
    QColor c(Qt::white);
    c.setAlphaF(0.66f);
    return c;
}

QFont rounded(qreal pixelSize, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    font.setWeight(weight);
    return font;
}

// Counts from the Unix epoch, the scale that elapsedAt and position() are read on.
// referenceSeconds() counts from 2001 instead and serves the backdrop and the turning, so the two
// results must not be mixed.
double seconds(const QDateTime &moment)
{
    return double(moment.toMSecsSinceEpoch()) / 1000.0;
}

// True means that duration, elapsed and elapsedAt may be dereferenced and that the duration can be
// divided by. layout() reserves room for the progress bar by the same test.
bool hasTiming(const NowPlayingInfo &info)
{
    return info.duration && *info.duration > 0 && info.elapsed && info.elapsedAt;
}

// The title in at most two lines, the second cut short when it overflows.
QStringList titleLines(const QString &text, const QFont &font, qreal width)
{
    // Two lines are broken by Qt at the given width; the second is then rebuilt from the rest of
    // the text so that an ellipsis can show what was left out.
    QTextLayout layout(text, font);
    layout.beginLayout();
    QStringList lines;
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The line holds no text until it has a width, so its start and length are read after
        // this.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.size() == 2) {
        const QString rest = text.mid(text.indexOf(lines[1])).trimmed();
        lines[1] = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
    }
    // At least one line comes back, so the layout counts a title row even when the title is blank.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// Whether the painter's clip leaves out some of the bounds that lie on its
// device: a host repainting only part of the picture.
// A clear layer for the texts drawn in `rect`, kept between frames.
QImage textLayer(const QRectF &rect, qreal ratio, const std::function<void(QPainter &)> &draw)
{
    // The size is in device pixels with two to spare for rounding: a 300 by 40 rectangle at a
    // ratio of 2 gives 602 by 82. The ratio set on the image lets the drawing go on in the face's
    // own units.
    QImage image((rect.size() * ratio).toSize() + QSize(2, 2), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter cache(&image);
    cache.setRenderHint(QPainter::Antialiasing);
    cache.setRenderHint(QPainter::TextAntialiasing);
    // Moves the corner of `rect` to the layer's origin, so `draw` can use the same coordinates as
    // on the face itself.
    cache.translate(-rect.topLeft());
    draw(cache);
    return image;
}

bool isPartial(const QPainter &painter, const QRectF &bounds)
{
    // A painter without a clip shows all of the bounds.
    if (!painter.hasClipping())
        return false;
    const QTransform &world = painter.worldTransform();
    const QRectF device(QPointF(), QSizeF(painter.device()->width(), painter.device()->height()));
    const QRectF seen = world.mapRect(bounds).intersected(device);
    // Clip and bounds are compared after the world transform. The bounds shrink by one on each
    // side first, so a clip that rounding left a fraction short still counts as whole.
    return !world.mapRect(painter.clipBoundingRect()).contains(seen.adjusted(1, 1, -1, -1));
}

// Whether the painter's device holds all of rect: the screen, not a copy of
// one of its corners.
bool showsAll(const QPainter &painter, const QRectF &rect)
{
    // The device's rectangle is carried back through the inverted transform, so the comparison is
    // made in the units of `rect`.
    const QPaintDevice *device = painter.device();
    return painter.deviceTransform()
        .inverted()
        .mapRect(QRectF(0, 0, device->width(), device->height()))
        .contains(rect);
}

// Whether the painter's clip reaches into rect: its parts, not its bounding
// rectangle, which spans far corners of the picture.
bool reaches(const QPainter &painter, const QRectF &rect)
{
    return !painter.hasClipping() || painter.clipRegion().intersects(rect.toAlignedRect());
}

QRegion turningRegion(const QRectF &square, qreal still, const QRectF &bounds);

} // namespace

NowPlayingFace::NowPlayingFace(NowPlayingModel *model, FaceStyle look)
    : m_model(model)
    , m_look(look)
{}

NowPlayingFace::~NowPlayingFace() = default;

// Returns whether the look changed. With m_whole gone, turningPart() and coverFrame() give nothing
// until the next whole paint, so the first frame of a new look is not a patch on the old one.
bool NowPlayingFace::setLook(FaceStyle look)
{
    if (m_look == look)
        return false;
    m_look = look;
    // The backdrop steps at another rate under another picture.
    m_whole.reset();
    if (m_stage)
        m_stage->setLook(look);
    return true;
}

// Either may be null. Without lyrics stage() gives none; without defaults the stage keeps the
// delay, font and hours that fresh inputs start with.
void NowPlayingFace::setLyrics(LyricsModel *lyrics, const Defaults *defaults)
{
    m_lyrics = lyrics;
    m_defaults = defaults;
}

// Gives the lyric stage when the look shows lyrics and there is an item, paused or not, and null
// otherwise. It is more than a getter: a call starts or stops the lyrics lookup, creates the stage
// on first need and refreshes its inputs, so callers can use the result at once. The face owns the
// stage.
LyricStageView *NowPlayingFace::stage(const Environment &env) const
{
    if (!m_lyrics)
        return nullptr;
    const NowPlayingState now = state();
    const bool shows = showsLyrics(m_look) && now.isPlaying();
    LyricsPlaying playing;
    playing.isPlayingState = now.isPlaying();
    playing.isSong = now.info.isSong;
    // Songs are told apart from podcasts and adverts by music players only.
    playing.fromMusicPlayer = now.info.isSong.value_or(false);
    playing.title = now.info.title;
    playing.artist = now.info.artist;
    playing.duration = now.info.duration;
    // The lookup runs for the current face even under a look without lyrics, which is told to it
    // by the flag; a face that is not current stops it. Both happen before the early return below.
    if (env.isCurrentFace)
        m_lyrics->load(LyricsModel::Song::forLookup(playing, showsLyrics(m_look), true));
    else
        m_lyrics->stop();
    if (!shows)
        return nullptr;
    // Created once and kept. setReduceMotion() reaches a stage that exists already, so a new one
    // has to be given the stored setting here.
    if (!m_stage) {
        m_stage = std::make_unique<LyricStageView>(m_look);
        m_stage->setReduceMotion(m_reduceMotion);
    }
    LyricStageView::Inputs inputs;
    inputs.info = now.info;
    inputs.lyrics = m_lyrics->state();
    if (m_defaults) {
        // The settings page keeps the delay within -1 … 2 s; a hand-edited
        // value is held to that too.
        const double delay = m_defaults->doubleValue(SettingKey::lyricsDelay);
        // std::clamp would let a NaN through, as every comparison with it is false, so values that
        // are not finite become 0 first. A stored 5 becomes 2, and -3 becomes -1.
        inputs.delay = std::isfinite(delay) ? std::clamp(delay, -1.0, 2.0) : 0.0;
        const ClockOptions options = ClockOptions::read(*m_defaults);
        inputs.font = options.font;
        inputs.hours = options.hours;
    }
    m_stage->setInputs(inputs);
    return m_stage.get();
}

void NowPlayingFace::setReduceMotion(bool reduce)
{
    m_reduceMotion = reduce;
    m_backdrop.setReduceMotion(reduce);
    if (m_stage)
        m_stage->setReduceMotion(reduce);
}

// Drives the art's scale between playing and paused. isMoving() waits for its settling time too,
// so the last frames of the spring are still drawn.
static const Spring s_scaleSpring{0.5, 0.8};

// Compares the item's playing flag with the one seen last and, on a change, notes where the scale
// and the arm stand and when it happened. Without an item or a valid time nothing is noted, and
// the first sight of an item starts no animation because there is nothing to compare it with.
void NowPlayingFace::observe(const QDateTime &at) const
{
    const NowPlayingState now = state();
    if (!now.isPlaying() || !at.isValid())
        return;
    const bool playing = now.info.playing;
    if (m_wasPlaying && *m_wasPlaying != playing) {
        // artScale() reads m_wasPlaying, m_scaleFrom and m_changedAt, so it must be asked before
        // any of them is overwritten. A pause in the middle of a spring then starts from the size
        // on screen rather than from an end point.
        m_scaleFrom = artScale(at);
        m_armFrom = m_lastArm;
        m_changedAt = at;
    }
    m_wasPlaying = playing;
}

// Goes from m_scaleFrom to the target along the spring, counted from m_changedAt. With reduced
// motion, before any change, or once the spring has settled, it is the target itself.
qreal NowPlayingFace::artScale(const QDateTime &at) const
{
    const qreal target = m_wasPlaying.value_or(true) ? 1.0 : PausedScale;
    if (m_reduceMotion || !m_changedAt || !at.isValid())
        return target;
    const double seconds = double(m_changedAt->msecsTo(at)) / 1000.0;
    if (seconds >= s_scaleSpring.settlingSeconds())
        return target;
    // A moment earlier than the change, as after the clock was set back, counts as 0 seconds.
    return m_scaleFrom + (target - m_scaleFrom) * s_scaleSpring.progress(std::max(0.0, seconds));
}

// Swings from m_armFrom to the angle that fits the item's position, over ArmSwingSeconds. With
// reduced motion the arm stands at its target at once.
qreal NowPlayingFace::armAngle(const NowPlayingInfo &info, const QDateTime &at) const
{
    // The arm creeps on once a second.
    const qreal target = tonearmAngle(info, std::floor(seconds(at)));
    qreal angle = target;
    if (!m_reduceMotion && m_changedAt && at.isValid()) {
        const double share = double(m_changedAt->msecsTo(at)) / 1000.0 / ArmSwingSeconds;
        if (share < 1)
            angle = m_armFrom + (target - m_armFrom) * Easing::easeInOut(std::max(0.0, share));
    }
    // observe() takes this as the start of the next swing, so the arm turns back from the angle it
    // was last given, even in the middle of a swing.
    m_lastArm = angle;
    return angle;
}

// While this is true, turningPart() and coverFrame() decline and frameHold() asks for no wait, so
// the face is repainted whole on every frame. It stays true until the longer of the arm's swing
// and the spring is over, and while the backdrop blends.
bool NowPlayingFace::isMoving(const QDateTime &at) const
{
    if (!at.isValid())
        return false;
    if (m_backdrop.isBlending(referenceSeconds(at)))
        return true;
    if (m_reduceMotion || !m_changedAt)
        return false;
    const double seconds = double(m_changedAt->msecsTo(at)) / 1000.0;
    return seconds < std::max(ArmSwingSeconds, s_scaleSpring.settlingSeconds());
}

// The lyric stage is read as one element and has a name; the other pictures get an empty one, as
// accessibleParts() lists their texts singly.
QString NowPlayingFace::accessibleName(const Environment &env) const
{
    if (LyricStageView *lyrics = stage(env))
        return lyrics->accessibleName(env);
    return {};
}

std::vector<AccessiblePart> NowPlayingFace::accessibleParts(const QRectF &bounds,
                                                            const Environment &env) const
{
    const NowPlayingState now = state();
    if (!now.isPlaying())
        return {};
    const Layout l = layout(bounds, env.faceTypeScale, now.info, m_look);
    std::vector<AccessiblePart> parts;
    LyricStageView *lyrics = stage(env);
    // The lyric stage is the face itself, one element named by its spoken
    // line; of what it draws, only the note that stands in for lyrics is
    // read besides. The cover look's texts are not on its screen.
    if (lyrics) {
        // The stage is given a size and no position, so its rectangle is moved to where the face
        // lies.
        if (const std::optional<StageCredit::ShownNote> note = lyrics->shownNote(bounds.size(), env))
            parts.push_back(
                {note->rect.translated(bounds.topLeft()), note->text, {}, AccessibleRole::Text, {}});
    } else {
        for (AccessiblePart &text : textParts(l, now.info, seconds(env.moment())))
            parts.push_back(std::move(text));
    }
    // The buttons stay with a reader while they do not show, pressed as
    // if they did.
    for (AccessiblePart &button :
         transportParts(lyrics ? LyricControls::buttons(bounds) : l.buttons, now.info.playing)) {
        button.hidden = !env.controlsVisible;
        parts.push_back(std::move(button));
    }
    return parts;
}

// Walks down the column with the same heights and gaps as layout() and the drawing, so a change to
// one must be made in all three. With a basis of 1000 the status row is 28.8 high and the gap 22,
// so the title starts 50.8 below the column's top; after one title line of 76.8 and a gap of 8 the
// artist starts at 135.6.
std::vector<AccessiblePart> NowPlayingFace::textParts(const Layout &l,
                                                      const NowPlayingInfo &info,
                                                      double at)
{
    const qreal B = l.basis;
    const qreal x = l.column.left();
    const qreal width = l.column.width();
    qreal y = l.column.top();
    std::vector<AccessiblePart> parts;
    const auto add = [&](const QString &text, qreal height) {
        parts.push_back({QRectF(x, y, width, height), text, {}, AccessibleRole::Text, {}});
        y += height;
    };
    add(statusText(info), 0.024 * B * LineHeight);
    y += 0.022 * B;
    add(info.title, l.titleLines * 0.064 * B * LineHeight);
    y += 0.008 * B;
    add(info.artist, 0.042 * B * LineHeight);
    if (!info.album.isEmpty()) {
        y += 0.006 * B;
        add(info.album, 0.03 * B * LineHeight);
    }
    if (const std::optional<double> position = info.position(at)) {
        y += 0.045 * B;
        // One part covers the bar, the gap and the times: 9 + 12 + 26.4 = 47.4 at a basis of 1000.
        // The duration is dereferenced untested, which rests on position() giving a value when
        // there is a duration.
        add(nowPlayingClock(*position) + QStringLiteral(" of ") + nowPlayingClock(*info.duration),
            std::max(0.009 * B, 4.0) + 0.012 * B + 0.022 * B * LineHeight);
    }
    return parts;
}

// The order previous, toggle, next is that of Layout::buttons and of the commands in tap(). The
// middle label names what a press would do, not the present state, and an empty rectangle yields
// no part.
std::vector<AccessiblePart> NowPlayingFace::transportParts(const std::array<QRectF, 3> &buttons,
                                                           bool playing)
{
    const std::array<QString, 3> labels{QStringLiteral("Previous"),
                                        playing ? QStringLiteral("Pause") : QStringLiteral("Play"),
                                        QStringLiteral("Next")};
    std::vector<AccessiblePart> parts;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (!buttons[i].isEmpty())
            parts.push_back({buttons[i], labels[i], {}, AccessibleRole::Button, {}});
    }
    return parts;
}

// No colour is given for the messages and the loading state, which are not drawn over artwork.
std::optional<QColor> NowPlayingFace::ink(const Environment &env) const
{
    if (LyricStageView *lyrics = stage(env))
        return lyrics->ink(env);
    switch (picture(state(), m_look)) {
    case Picture::Cover:
    case Picture::Vinyl:
    case Picture::Disc:
        return inkOf(env.theme);
    default:
        return std::nullopt;
    }
}

NowPlayingState NowPlayingFace::state() const
{
    return m_model ? m_model->state() : NowPlayingState::nothing();
}

// Holds what the model's follow() returned while this is the current face and drops it afterwards.
// Calling it again while it is held does nothing, so paint(), nextRedraw() and frameDirtyRegion()
// can each call it first.
void NowPlayingFace::follow(const Environment &env) const
{
    if (!m_model)
        return;
    if (env.isCurrentFace && !m_follow)
        m_follow = m_model->follow();
    else if (!env.isCurrentFace)
        m_follow.reset();
}

// The state comes before the look: a record or a disc appears when there is an item, and loading,
// nothing or denied look the same under every look.
NowPlayingFace::Picture NowPlayingFace::picture(const NowPlayingState &state, FaceStyle look)
{
    switch (state.kind) {
    case NowPlayingState::Kind::Loading:
        return Picture::None;
    case NowPlayingState::Kind::Nothing:
        return Picture::NothingPlaying;
    case NowPlayingState::Kind::Denied:
        return Picture::Denied;
    case NowPlayingState::Kind::Playing:
        break;
    }
    switch (look) {
    case FaceStyle::Vinyl:
        return Picture::Vinyl;
    case FaceStyle::Disc:
        return Picture::Disc;
    default:
        // The lyric looks show the cover until their lyrics arrive.
        return Picture::Cover;
    }
}

// Seconds since the start of 2001 in UTC, with the milliseconds as a fraction: one minute past
// that midnight gives 60.
double NowPlayingFace::referenceSeconds(const QDateTime &moment)
{
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    return double(reference.msecsTo(moment)) / 1000.0;
}

// Taken from the time alone, so two paints of the same moment agree and a skipped frame leaves no
// error behind. At 10.5 seconds and 36 degrees a second it is 378, which wraps to 18.
double NowPlayingFace::turningAngle(const QDateTime &moment, double degreesPerSecond)
{
    return std::fmod(referenceSeconds(moment) * degreesPerSecond, 360.0);
}

// Maps the position to 14 degrees at the start and 34 at the end, with -6 as the rest beside the
// record. For a 200 second item that stood at 50 and has played 50 more, p is 0.5 and the angle
// 24. `at` is in Unix seconds, like elapsedAt.
double NowPlayingFace::tonearmAngle(const NowPlayingInfo &info, double at)
{
    constexpr double rest = -6;
    // Without times the arm cannot follow the item, so it lies at the start while playing and at
    // rest while paused.
    if (!hasTiming(info))
        return info.playing ? 14 : rest;
    double position = info.playing ? *info.elapsed + (at - *info.elapsedAt) : *info.elapsed;
    // Held between 0 and the duration, so a report that has grown old cannot carry the arm past 34
    // degrees.
    position = position <= 0 ? 0 : std::min(position, *info.duration);
    const double p = position / *info.duration;
    // Paused at the very start the arm goes to its rest; paused further on it stays where it is,
    // at 19 degrees for 50 of 200 seconds.
    return (p > 0 || info.playing) ? 14 + 20 * p : rest;
}

// Turns a player's id into a name to show: "org.example.tuner" becomes "Tuner", and an empty id
// becomes "Music".
QString NowPlayingFace::appName(const QString &id)
{
    if (id.compare(QLatin1String("spotify"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Spotify");
    if (id.isEmpty())
        return QStringLiteral("Music");
    // A reverse-domain id reads as its last part.
    QString name = id.section(u'.', -1);
    // An id that ends in a dot has an empty last part. It has to be caught before name[0] is
    // touched.
    if (name.isEmpty())
        return QStringLiteral("Music");
    name[0] = name[0].toUpper();
    return name;
}

QString NowPlayingFace::appName(const NowPlayingInfo &info)
{
    return info.appName.isEmpty() ? appName(info.app) : info.appName;
}

QString NowPlayingFace::statusText(const NowPlayingInfo &info)
{
    return (info.playing ? QStringLiteral("Now Playing") : QStringLiteral("Paused"))
           + QStringLiteral(" · ") + appName(info);
}

// Places art, column and buttons for the bounds without touching the face's state. At 1600 by 900
// and a type scale of 1 the art is 540, the basis 900 and the column 608 wide; at 1000 by 2000
// they are 600, 900 and 780.
NowPlayingFace::Layout NowPlayingFace::layout(const QRectF &bounds,
                                              qreal typeScale,
                                              const NowPlayingInfo &info,
                                              FaceStyle look)
{
    Layout l;
    const qreal w = bounds.width();
    const qreal h = bounds.height();
    // Art above the column when the height times 1.15 passes the width, so a slightly wide 1000 by
    // 900 still stacks (1035 > 1000) while 1600 by 900 goes side by side.
    l.tall = 1.15 * h > w;
    if (l.tall) {
        l.artSide = std::min(0.46 * h, 0.6 * w);
        l.basis = 0.9 * w;
        l.columnWidth = 1.3 * l.artSide;
    } else {
        l.artSide = std::min(0.38 * w, 0.6 * h);
        l.basis = std::min(h, 0.62 * w);
        l.columnWidth = std::min(0.75 * h, 0.38 * w);
    }
    // The type scale reaches texts, gaps and large buttons but not the art or the column's width,
    // so larger type may wrap the title into a second line.
    l.basis *= typeScale;
    const qreal B = l.basis;
    const QFont titleFont = rounded(0.064 * B, QFont::Bold);
    // Font and width must be those the title is drawn with, or the row count would not fit the
    // lines that appear.
    l.titleLines = titleLines(info.title, titleFont, l.columnWidth).size();
    // Adds up the rows that paintPlaying() draws, in the same order. At a basis of 900, with one
    // title line, no album and no times, it is 45.72 + 69.12 + 52.56 = 167.4, and then 27 and a
    // button of 88 make 282.4.
    qreal column = 0.024 * B * LineHeight + 0.022 * B;
    column += l.titleLines * 0.064 * B * LineHeight;
    column += 0.008 * B + 0.042 * B * LineHeight;
    if (!info.album.isEmpty())
        column += 0.006 * B + 0.03 * B * LineHeight;
    if (hasTiming(info))
        column += 0.045 * B + std::max(0.009 * B, 4.0) + 0.012 * B + 0.022 * B * LineHeight;
    const qreal buttons = std::max(ButtonSide, 0.075 * B);
    column += 0.03 * B + buttons;

    // The record leaves room beside it for its tonearm.
    const qreal artWidth = look == FaceStyle::Vinyl ? 1.1 * l.artSide : l.artSide;
    // Art and column are centred together as one block, so a longer column moves the art up as
    // well.
    if (l.tall) {
        const qreal spacing = 0.05 * h;
        const qreal total = l.artSide + spacing + column;
        const qreal top = bounds.center().y() - total / 2;
        l.art = QRectF(bounds.center().x() - artWidth / 2, top, artWidth, l.artSide);
        l.column = QRectF(bounds.center().x() - l.columnWidth / 2,
                          top + l.artSide + spacing,
                          l.columnWidth,
                          column);
    } else {
        // At 1600 by 900 with a cover the gap is 96 and the block 540 + 96 + 608 = 1244 wide, so
        // it starts at 178.
        const qreal spacing = 0.06 * w;
        const qreal total = artWidth + spacing + l.columnWidth;
        const qreal left = bounds.center().x() - total / 2;
        l.art = QRectF(left, bounds.center().y() - l.artSide / 2, artWidth, l.artSide);
        l.column = QRectF(left + artWidth + spacing,
                          bounds.center().y() - column / 2,
                          l.columnWidth,
                          column);
    }
    // The buttons fill the foot of the column. With a side of 88 and a basis of 900 the row is 3 ×
    // 88 + 2 × 54 = 372 wide, and each button starts 142 after the one before.
    const qreal rowTop = l.column.bottom() - buttons;
    const qreal gap = 0.06 * B;
    const qreal rowWidth = 3 * buttons + 2 * gap;
    qreal x = l.column.center().x() - rowWidth / 2;
    for (QRectF &button : l.buttons) {
        button = QRectF(x, rowTop, buttons, buttons);
        x += buttons + gap;
    }
    return l;
}

// The reference points into m_laidOut and holds until a call with another key. paintPlaying()
// keeps it across keptUnder() and turningPart(), which is sound because they ask with the same
// bounds, scale and item.
const NowPlayingFace::Layout &NowPlayingFace::layoutFor(const QRectF &bounds,
                                                        qreal typeScale,
                                                        const NowPlayingInfo &info) const
{
    // What the layout reads of the item: the title's lines, whether there
    // is an album and whether there are times.
    const LaidOut key{bounds, typeScale, m_look, info.title, !info.album.isEmpty(), hasTiming(info)};
    if (!m_laidOut || !(m_laidOut->first == key))
        m_laidOut.emplace(key, layout(bounds, typeScale, info, m_look));
    return m_laidOut->second;
}

// Sets the rounded or round clip and leaves the filling to drawArtworkFill(), which can be called
// alone where the caller does its own shaping.
void NowPlayingFace::drawArtwork(QPainter &painter,
                                 const QRectF &rect,
                                 const std::optional<QByteArray> &art,
                                 bool circle,
                                 const Environment &env)
{
    if (rect.isEmpty())
        return;
    const qreal side = rect.width();
    painter.save();
    QPainterPath clip;
    if (circle)
        clip.addEllipse(rect);
    else
        clip.addRoundedRect(rect, 0.06 * side, 0.06 * side);
    // Intersecting keeps the host's own clip, so a partial repaint does not spill over its region.
    painter.setClipPath(clip, Qt::IntersectClip);
    drawArtworkFill(painter, rect, art, circle, env);
    painter.restore();
}

// Main thread only, as it goes through ArtImage::decoded(). The side asked for is in the painter's
// device pixels, so the picture is as sharp as the screen can show.
void NowPlayingFace::drawArtworkFill(QPainter &painter,
                                     const QRectF &rect,
                                     const std::optional<QByteArray> &art,
                                     bool circle,
                                     const Environment &env)
{
    if (rect.isEmpty())
        return;
    const qreal side = rect.width();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (const std::optional<QImage> image = ArtImage::decoded(art,
                                                              ArtImage::sideOn(painter, side))) {
        // Cropped to fill the square.
        const QSizeF size = image->size();
        // The middle square is used: a 1200 by 800 picture gives a square of 800 starting at x =
        // 200.
        const qreal crop = std::min(size.width(), size.height());
        const QRectF source((size.width() - crop) / 2, (size.height() - crop) / 2, crop, crop);
        // The night treatment takes a whole image, so the square is cut out first, on whole
        // pixels, and the rest is not dimmed for nothing. By day the crop is done by the draw call
        // and needs no copy.
        if (env.theme.isNight)
            painter.drawImage(rect, nightDimmed(image->copy(source.toRect()), env.theme));
        else
            painter.drawImage(rect, *image, source);
    } else {
        // Stands in when there are no bytes or they do not decode: accent colour in a circle,
        // faint ink in a square, with a note in the middle.
        QColor fill = circle ? env.theme.accent.toColor() : inkOf(env.theme);
        fill.setAlphaF(circle ? 0.8f : 0.1f);
        painter.fillRect(rect, fill);
        QColor note = inkOf(env.theme);
        note.setAlphaF(0.6f);
        const qreal symbol = 0.35 * side;
        Symbols::draw(painter,
                      QRectF(rect.center().x() - symbol / 2,
                             rect.center().y() - symbol / 2,
                             symbol,
                             symbol),
                      QStringLiteral("music.note"),
                      note);
    }
    painter.restore();
}

// Centres symbol, title and detail as one block, sized by the shorter side. At 1000 they are 140,
// 70 and 45 with a gap of 30, so the block of 285 starts 142.5 above the centre; without a detail
// its 45 drop out and the block stays centred.
void NowPlayingFace::paintMessage(QPainter &painter,
                                  const QRectF &bounds,
                                  const Environment &env,
                                  const QString &symbol,
                                  const QString &title,
                                  const QString &detail) const
{
    const qreal unit = std::min(bounds.width(), bounds.height()) * env.faceTypeScale;
    const qreal symbolSide = 0.14 * unit;
    const qreal titleHeight = 0.07 * unit;
    const qreal detailHeight = detail.isEmpty() ? 0 : 0.045 * unit;
    const qreal gap = 0.03 * unit;
    qreal y = bounds.center().y() - (symbolSide + gap + titleHeight + detailHeight) / 2;
    painter.save();
    Symbols::draw(painter,
                  QRectF(bounds.center().x() - symbolSide / 2, y, symbolSide, symbolSide),
                  symbol,
                  env.theme.secondary.toColor());
    y += symbolSide + gap;
    const QRectF line(bounds.left() + 0.05 * bounds.width(), y, 0.9 * bounds.width(), titleHeight);
    painter.setFont(rounded(0.8 * titleHeight, QFont::DemiBold));
    painter.setPen(env.theme.primary.toColor());
    FitText::draw(painter, line, Qt::AlignCenter, title, MinimumFit);
    if (!detail.isEmpty()) {
        painter.setFont(rounded(0.8 * detailHeight, QFont::Medium));
        painter.setPen(env.theme.secondary.toColor());
        FitText::draw(painter, line.translated(0, titleHeight), Qt::AlignCenter, detail, MinimumFit);
    }
    painter.restore();
}

// Following comes first, so the model is being followed when its state is read. Either branch also
// sets m_coversBackdrop, which coversBackdrop() reports until the next paint.
void NowPlayingFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    follow(env);
    if (LyricStageView *lyrics = stage(env)) {
        m_coversBackdrop = true;
        // The stage slows itself down when its frames overrun.
        QElapsedTimer took;
        took.start();
        lyrics->paint(painter, bounds, env);
        // The time covers the stage's own drawing and not the buttons, which would otherwise count
        // against it.
        lyrics->framePainted(std::chrono::nanoseconds(took.nsecsElapsed()));
        if (env.controlsVisible)
            LyricControls::draw(painter, bounds, state().info.playing, *lyrics->ink(env));
        return;
    }
    const NowPlayingState now = state();
    m_coversBackdrop = false;
    switch (picture(now, m_look)) {
    case Picture::None:
        return;
    case Picture::NothingPlaying:
        paintMessage(painter,
                     bounds,
                     env,
                     QStringLiteral("music.note"),
                     QStringLiteral("Nothing playing"),
                     {});
        return;
    case Picture::Denied:
        paintMessage(painter,
                     bounds,
                     env,
                     QStringLiteral("lock"),
                     QStringLiteral("Velmarch can't ask ") + now.deniedPlayer
                         + QStringLiteral(" what's playing"),
                     QStringLiteral("Allow it in Velmarch Settings › Faces › Now Playing."));
        return;
    default:
        paintPlaying(painter, bounds, env);
    }
}

// Draws from the back to the front: backdrop, art, texts and transport, progress. It also decides
// whether this is a whole paint, which renews m_whole, or a part, which has to match what m_whole
// says is on screen.
void NowPlayingFace::paintPlaying(QPainter &painter,
                                  const QRectF &bounds,
                                  const Environment &env) const
{
    const NowPlayingInfo info = state().info;
    const Theme &theme = env.theme;
    // In UTC, so its many conversions to seconds need no time zone.
    const QDateTime moment = env.moment().toUTC();
    // Otherwise the backdrop stands at time 0 and the record or disc at 0 degrees, so neither
    // depends on the clock.
    const bool animating = info.playing && env.isCurrentFace;
    m_coversBackdrop = !theme.isNight;
    // Kept so that the log gets a line when title or artist changes rather than one for each
    // frame.
    const QStringList shown{info.title, info.artist};
    if (shown != m_logged) {
        m_logged = shown;
        qCDebug(lcNowPlaying).noquote()
            << "now playing shows" << logQuoted(info.title) << "by" << logQuoted(info.artist);
    }

    // Must come before artScale() and armAngle(), which read the change it notes.
    observe(moment);
    const Layout &l = layoutFor(bounds, env.faceTypeScale, info);
    const Picture drawn = picture(state(), m_look);
    const bool turning = drawn == Picture::Vinyl || drawn == Picture::Disc;
    const QRectF turningSquare = drawn == Picture::Vinyl ? RecordArt::vinylRecord(l.art) : l.art;
    // A paint of part of the picture keeps the backdrop frame of the whole
    // around it, and so does a copy of a corner of the screen (the owl's)
    // that leaves out the cover or the turning picture, whose kept pixels
    // it would drop: unless it paints the cover frame last asked for. The
    // host paints all of that frame at the moment it asked for, and from
    // its first part on the screen shows the new step.
    const bool partial = isPartial(painter, bounds)
                         || (drawn == Picture::Cover && !showsAll(painter, l.art))
                         || (turning && !showsAll(painter, turningSquare));
    double backdropT = animating ? referenceSeconds(moment) : 0;
    // A part normally takes the time of the last whole frame, or its edge would show against the
    // pixels around it. When coverFrame() planned this very step, the part moves m_whole on to the
    // new time instead.
    if (partial && m_whole && m_whole->bounds == bounds) {
        if (animating && m_planned
            && m_planned->t == ArtBackdrop::step(backdropT, backdropFramesPerSecond(env.theme))) {
            m_whole->backdropT = backdropT;
            // The plan is used up by the first part; the later parts of the same frame then find
            // the new time in m_whole.
            m_planned.reset();
        } else {
            backdropT = m_whole->backdropT;
        }
    }
    // A whole paint leaves nothing of the old step on screen, so a plan for it no longer applies.
    if (!partial)
        m_planned.reset();
    const int backdropRate = backdropFramesPerSecond(env.theme);
    // With the clock taken out, two environments compare equal when nothing but the time has
    // changed between them.
    Environment plain = env;
    plain.now.reset();
    // The art slot, a little smaller while paused.
    const qreal scale = artScale(moment);
    const auto placeArt = [&](QPainter &painter) {
        painter.translate(l.art.center());
        painter.scale(scale, scale);
        painter.translate(-l.art.center());
    };
    // Asked before m_whole is renewed below, because it answers from the last whole paint. The
    // region is in device pixels that the turning picture puts back itself, so the backdrop can
    // leave them out.
    const Kept keptBelow = keptUnder(painter, bounds, env);
    quint64 under = keptBelow.under;
    const QRegion &kept = keptBelow.pixels;
    {
        painter.save();
        bool hidden = false;
        if (!kept.isEmpty()) {
            const QRegion rest = painter.clipRegion()
                                 - painter.deviceTransform().inverted().map(kept);
            // Nothing remains when the kept pixels cover the whole clip, and the backdrop is then
            // skipped altogether.
            hidden = rest.isEmpty();
            painter.setClipRegion(rest);
        }
        if (!hidden) {
            m_backdrop.paint(painter,
                             bounds,
                             info.artwork,
                             backdropT,
                             theme,
                             referenceSeconds(moment),
                             backdropRate);
        }
        painter.restore();
    }
    // A new whole frame keeps what is below the turning picture only where
    // the frames after it repaint, a pixel wider as the display grows them.
    QRegion reused;
    if (!partial) {
        // A new number tells the layers that what they kept before is out of date. While the
        // backdrop blends, what lies below changes with the frame, so the number stays 0 and
        // nothing is kept. Counting up before use makes the first number 1.
        if (turning && !m_backdrop.isBlending(referenceSeconds(moment)))
            under = ++m_unders;
        // Has to be stored before turningPart() is asked, since that compares bounds, item and
        // environment with it. The opaque flag and the progress rectangle start empty and are
        // filled in further down.
        m_whole = Whole{bounds, plain, info, backdropT, under, false, QRectF()};
        if (drawn == Picture::Cover) {
            const std::optional<QImage> art = ArtImage::decoded(info.artwork,
                                                                ArtImage::sideOn(painter,
                                                                                 l.art.width()));
            // A cover with an alpha channel may let the backdrop through, so coverFrame() may
            // leave the cover out of its region only without one.
            m_whole->opaqueCover = art && !art->hasAlphaChannel();
        }
        if (under != 0) {
            if (const std::optional<Turning> part = turningPart(bounds, env)) {
                // Mapped to device pixels, the same units as the kept region.
                reused = painter.deviceTransform().map(Regions::grown(regionOf(*part, bounds), 2));
            }
        }
    }

    const qreal B = l.basis;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    painter.save();
    placeArt(painter);
    const qreal angleRecord = animating ? turningAngle(moment, RecordDegreesPerSecond) : 0;
    const qreal angleDisc = animating ? turningAngle(moment, DiscDegreesPerSecond) : 0;
    switch (drawn) {
    case Picture::Vinyl:
        m_layers.drawVinyl(painter,
                           l.art,
                           info,
                           angleRecord,
                           armAngle(info, moment),
                           env,
                           under,
                           reused);
        break;
    case Picture::Disc:
        m_layers.drawDisc(painter, l.art, info.artwork, angleDisc, env, under, reused);
        break;
    default:
        m_layers.drawCover(painter, l.art, info.artwork, env);
    }
    painter.restore();

    // A part that leaves out the column, as between backdrop steps, is done.
    if (partial && !reaches(painter, l.column.adjusted(-4, -4, 4, 4))) {
        // Undoes the outer save(), as the early return does not reach the restore() at the end.
        painter.restore();
        return;
    }
    // The text column and the transport change only with the item, so they
    // are drawn once and reused; the progress is drawn live over them.
    const QColor inkColor = inkOf(theme);
    const QColor soft = softInk(theme);
    const qreal x = l.column.left();
    const qreal width = l.column.width();
    // Draws the column in the face's coordinates and returns where the texts end, which is where
    // the progress begins. It runs when the key below changes, so anything new it depends on has
    // to join that key.
    const auto drawColumn = [&](QPainter &painter) {
        qreal y = l.column.top();
        {
            const qreal size = 0.024 * B;
            QFont font = rounded(size, QFont::DemiBold);
            font.setCapitalization(QFont::AllUppercase);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.002 * B);
            const QString text = statusText(info);
            // Twice the size is held back for the symbol and the gap. At a basis of 1000 the
            // symbol takes 24 and the gap 12, so the row stays at least 12 narrower than the
            // column.
            const QFont fitted = FitText::fitted(font,
                                                 text,
                                                 QSizeF(width - 2 * size, size * LineHeight),
                                                 MinimumFit);
            // The font draws capitals, so capitals are measured; the width of the text as stored
            // would be too small and put the row off centre.
            const qreal textWidth = std::min(width - 2 * size,
                                             QFontMetricsF(fitted).horizontalAdvance(
                                                 text.toUpper()));
            const qreal rowWidth = size + 0.012 * B + textWidth;
            const qreal left = l.column.center().x() - rowWidth / 2;
            Symbols::draw(painter,
                          QRectF(left, y + (size * LineHeight - size) / 2, size, size),
                          info.playing ? QStringLiteral("waveform") : QStringLiteral("pause.fill"),
                          soft);
            painter.setPen(soft);
            painter.setFont(fitted);
            // The font has been fitted already, so a fit of 1.0 asks for no more shrinking, and
            // the extra point keeps rounding from cutting off the last letter.
            FitText::draw(painter,
                          QRectF(left + size + 0.012 * B, y, textWidth + 1, size * LineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          text,
                          1.0);
            y += size * LineHeight + 0.022 * B;
        }
        {
            const QFont font = rounded(0.064 * B, QFont::Bold);
            painter.setFont(font);
            painter.setPen(inkColor);
            // Font and width are the ones layout() used, so the number of lines is the
            // l.titleLines it made room for.
            for (const QString &line : titleLines(info.title, font, width)) {
                painter.drawText(QRectF(x, y, width, 0.064 * B * LineHeight),
                                 Qt::AlignCenter | Qt::TextSingleLine,
                                 line);
                y += 0.064 * B * LineHeight;
            }
        }
        y += 0.008 * B;
        painter.setPen(soft);
        painter.setFont(rounded(0.042 * B, QFont::DemiBold));
        FitText::draw(painter,
                      QRectF(x, y, width, 0.042 * B * LineHeight),
                      Qt::AlignCenter,
                      info.artist,
                      MinimumFit);
        y += 0.042 * B * LineHeight;
        if (!info.album.isEmpty()) {
            y += 0.006 * B;
            QColor albumInk = soft;
            // Three quarters of the softer ink: by day 0.66 becomes about 0.5.
            albumInk.setAlphaF(soft.alphaF() * 0.75f);
            painter.setPen(albumInk);
            painter.setFont(rounded(0.03 * B, QFont::Medium));
            FitText::draw(painter,
                          QRectF(x, y, width, 0.03 * B * LineHeight),
                          Qt::AlignCenter,
                          info.album,
                          MinimumFit);
            y += 0.03 * B * LineHeight;
        }
        // Taken before the buttons, which are placed by the layout and do not move y.
        const qreal textsEnd = y;
        // The transport keeps its place while hidden, so nothing moves when it shows.
        if (env.controlsVisible) {
            const std::array<QString, 3> symbols{QStringLiteral("backward.fill"),
                                                 info.playing ? QStringLiteral("pause.fill")
                                                              : QStringLiteral("play.fill"),
                                                 QStringLiteral("forward.fill")};
            const std::array<qreal, 3> sizes{0.05 * B, 0.075 * B, 0.05 * B};
            for (int i = 0; i < 3; ++i) {
                const QPointF c = l.buttons[i].center();
                Symbols::draw(painter,
                              QRectF(c.x() - sizes[i] / 2, c.y() - sizes[i] / 2, sizes[i], sizes[i]),
                              symbols[i],
                              inkColor);
            }
        }
        return textsEnd;
    };
    const qreal ratio = painter.device()->devicePixelRatioF();
    // The separator keeps a title "ab" by "c" apart from "a" by "bc". The column's position is
    // left out, because the layer and the stored end of the texts are both relative to its top
    // left corner. The visible controls are part of it, as the buttons lie in the same layer.
    const QByteArray key = QStringList{info.title, info.artist, info.album, statusText(info)}
                               .join(QChar(0x1f))
                               .toUtf8()
                           + ' ' + QByteArray::number(B) + ' ' + QByteArray::number(width) + ' '
                           + QByteArray::number(ratio) + (env.controlsVisible ? " c " : " - ")
                           + theme.primary.toColor().name().toLatin1()
                           + theme.secondary.toColor().name().toLatin1()
                           + (theme.isNight ? 'n' : 'd');
    if (key != m_columnKey) {
        m_columnKey = key;
        m_column = textLayer(l.column, ratio, [&](QPainter &cache) {
            // Stored relative to the column's top, so it stays right when the column moves and the
            // layer is reused.
            m_columnTextsEnd = drawColumn(cache) - l.column.top();
        });
    }
    // Laid straight into a window's pixels, so a clip of many rectangles
    // costs no more than their pixels.
    if (!DirectPixels::layOver(painter, m_column, l.column.topLeft()))
        painter.drawImage(l.column.topLeft(), m_column);
    qreal y = l.column.top() + m_columnTextsEnd;
    // The bar moves with the backdrop's frames, so it stands still while
    // only the record turns.
    const double frameSeconds = ArtBackdrop::step(seconds(moment), backdropRate);
    if (const std::optional<double> position = info.position(frameSeconds)) {
        y += 0.045 * B;
        const qreal barTop = y;
        const qreal bar = std::max(0.009 * B, 4.0);
        QColor track = inkColor;
        track.setAlphaF(0.22f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(track);
        painter.drawRoundedRect(QRectF(x, y, width, bar), bar / 2, bar / 2);
        QColor fill = inkColor;
        fill.setAlphaF(0.9f);
        painter.setBrush(fill);
        // Never narrower than it is high, so the round ends keep their shape at the start. With a
        // width of 600, 50 of 200 seconds fill 150.
        const qreal filled = std::max(bar, *position * width / *info.duration);
        painter.drawRoundedRect(QRectF(x, y, filled, bar), bar / 2, bar / 2);
        y += bar + 0.012 * B;
        // The times change once a second, the backdrop under them by the
        // frame: they are drawn once into a layer that each frame lays over.
        const QRectF times(x, y, width, 0.022 * B * LineHeight);
        const QString elapsed = nowPlayingClock(*position);
        const QString remaining = QStringLiteral("-") + nowPlayingClock(*info.duration - *position);
        // The rectangle's height stands for the basis, from which the font size comes, so a new
        // type scale changes the key as well.
        const QByteArray timesKey = (elapsed + QChar(0x1f) + remaining).toUtf8() + ' '
                                    + QByteArray::number(times.x()) + ' '
                                    + QByteArray::number(times.y()) + ' '
                                    + QByteArray::number(times.width()) + ' '
                                    + QByteArray::number(times.height()) + ' '
                                    + QByteArray::number(ratio) + ' '
                                    + soft.name(QColor::HexArgb).toLatin1();
        if (timesKey != m_timesKey) {
            m_timesKey = timesKey;
            m_times = textLayer(times, ratio, [&](QPainter &cache) {
                cache.setPen(soft);
                cache.setFont(rounded(0.022 * B, QFont::DemiBold));
                // Both times share one rectangle and are aligned to its opposite edges.
                for (const auto &[side, text] :
                     {std::pair(Qt::AlignLeft, elapsed), std::pair(Qt::AlignRight, remaining)}) {
                    FitText::draw(cache,
                                  times,
                                  side | Qt::AlignVCenter,
                                  text,
                                  MinimumFit,
                                  FitText::Digits::Fixed);
                }
            });
        }
        if (!DirectPixels::layOver(painter, m_times, times.topLeft()))
            painter.drawImage(times.topLeft(), m_times);
        // coverFrame() repaints this rectangle with each step. It takes the full width of the
        // track, so it holds however far the fill has come.
        if (!partial && m_whole)
            m_whole->progress = QRectF(x, barTop, width, times.bottom() - barTop);
    }

    painter.restore();
}

// Frames go on after a pause until the spring and the swing have run out, and then stop. A playing
// item on the current face asks for the next frame every time; how far apart frames are is left to
// frameHold().
Redraw NowPlayingFace::nextRedraw(const Environment &env) const
{
    follow(env);
    if (LyricStageView *lyrics = stage(env))
        return lyrics->nextRedraw(env);
    // Comes before isMoving(), which would otherwise miss a pause that no paint has seen yet.
    observe(env.moment());
    const NowPlayingState now = state();
    if (now.isPlaying() && env.isCurrentFace && isMoving(env.moment()))
        return Redraw::NextFrame;
    if (!now.isPlaying() || !now.info.playing || !env.isCurrentFace)
        return Redraw::Never;
    return Redraw::NextFrame;
}

// Gives the part that turns when it is all that differs from the last whole paint, and nothing
// when more has to be redrawn: another item, bounds or environment, a new backdrop step, a running
// animation, or no whole paint to build on.
std::optional<NowPlayingFace::Turning> NowPlayingFace::turningPart(const QRectF &bounds,
                                                                   const Environment &env) const
{
    const NowPlayingState now = state();
    const Picture shown = picture(now, m_look);
    const QDateTime moment = env.moment().toUTC();
    if ((shown != Picture::Vinyl && shown != Picture::Disc) || !now.info.playing
        || !env.isCurrentFace || !moment.isValid() || !m_whole || isMoving(moment))
        return std::nullopt;
    Environment plain = env;
    plain.now.reset();
    if (m_whole->bounds != bounds || m_whole->env != plain || m_whole->info != now.info)
        return std::nullopt;
    const int rate = backdropFramesPerSecond(env.theme);
    // A new step changes the backdrop everywhere, so repainting the turning part would leave the
    // rest a step behind.
    if (ArtBackdrop::step(referenceSeconds(moment), rate)
        != ArtBackdrop::step(m_whole->backdropT, rate))
        return std::nullopt;
    // The arm creeps on at the turn of a second, which is a backdrop frame
    // too; in between only the record's label or the disc's printed ring turns.
    const Layout &l = layoutFor(bounds, env.faceTypeScale, now.info);
    const qreal scale = artScale(moment);
    const QRectF turning = shown == Picture::Vinyl ? RecordArt::vinylLabel(l.art) : l.art;
    const QPointF centre = l.art.center();
    // The same scaling about the art's centre as when painting. With the centre at (300, 300), a
    // corner at (0, 0) and a scale of 0.9, the corner lands on (30, 30) and a side of 600 becomes
    // 540.
    const QRectF art(centre + (turning.topLeft() - centre) * scale, turning.size() * scale);
    const qreal still = shown == Picture::Disc ? RecordArt::discStillRadius(l.art.width()) * scale
                                               : 0;
    return Turning{art, still};
}

// The simple form of frameDirtyRegion(), one rectangle with two points to spare for soft edges.
// Covers and lyric looks have no turning part and get the whole bounds.
QRectF NowPlayingFace::frameDirtyRect(const QRectF &bounds, const Environment &env) const
{
    const std::optional<Turning> turning = turningPart(bounds, env);
    if (!turning)
        return bounds;
    return turning->square.adjusted(-2, -2, 2, 2).intersected(bounds);
}

namespace {

// The rows of a ring, `band` rows at a time, each band as wide as the ring
// is anywhere in it and its hole as narrow: at most two rectangles a band,
// in the order a region keeps them.
QRegion ringBands(const QPointF &centre, qreal outer, qreal inner, int band, const QRect &within)
{
    // For a centre of (100, 100), radii of 50 and 30 and the band of rows from 110 to 114, the
    // nearest row is 10 away and the farthest 14. The half width is then 48.99 and the half gap
    // 26.53, which gives x from 51 to 74 and from 126 to 149.
    QList<QRect> rects;
    const int top = std::max(within.top(), int(std::floor(centre.y() - outer)));
    // QRect's bottom and right are the last pixel inside, so one is added to get the end that the
    // loop counts towards.
    const int bottom = std::min(within.bottom() + 1, int(std::ceil(centre.y() + outer)));
    for (int y0 = top; y0 < bottom; y0 += band) {
        const int y1 = std::min(bottom, y0 + band);
        // Zero when the band crosses the centre, where the ring is widest. Using the nearest row
        // makes the rectangles cover the ring in all rows of the band.
        const qreal nearest = std::clamp(centre.y(), qreal(y0), qreal(y1)) - centre.y();
        const qreal half = std::sqrt(std::max(0.0, outer * outer - nearest * nearest));
        const int left = std::max(within.left(), int(std::floor(centre.x() - half)));
        const int right = std::min(within.right() + 1, int(std::ceil(centre.x() + half)));
        if (left >= right)
            continue;
        // The hole is narrowest at the row farthest from the centre, so measuring there leaves out
        // no pixel of the ring.
        const qreal farthest = std::max(std::abs(y0 - centre.y()), std::abs(y1 - centre.y()));
        if (farthest < inner) {
            const qreal gap = std::sqrt(inner * inner - farthest * farthest);
            const int holeLeft = int(std::ceil(centre.x() - gap));
            const int holeRight = int(std::floor(centre.x() + gap));
            // The hole is cut when something remains on both sides of it. Otherwise, as where
            // `within` cuts off one side, the whole band is one rectangle, which covers a little
            // too much and never too little.
            if (left < holeLeft && holeLeft < holeRight && holeRight < right) {
                rects.append(QRect(left, y0, holeLeft - left, y1 - y0));
                rects.append(QRect(holeRight, y0, right - holeRight, y1 - y0));
                continue;
            }
        }
        rects.append(QRect(left, y0, right - left, y1 - y0));
    }
    QRegion region;
    // setRects() takes the list as it is and needs it sorted by row and then by column, with equal
    // tops and heights within a band and no overlap. The loop yields just that order.
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

// What a frame between backdrop steps repaints of a turning `square` whose
// middle out to `still` stays.
QRegion turningRegion(const QRectF &square, qreal still, const QRectF &bounds)
{
    // A record's label is small: its square in one rectangle costs less
    // than a ring of bands.
    if (still <= 0)
        return QRegion(square.adjusted(-2, -2, 2, 2).intersected(bounds).toAlignedRect());
    // Only the round part turns: the square's corners and the disc's middle
    // stay as the whole frame left them, and are neither painted nor copied.
    // Bands of a sixteenth of the radius follow the round edge closely
    // enough, in few rectangles.
    constexpr qreal Margin = 2;
    // Half the scaled square. A radius of 100 gives bands of 6 rows; one of 300 would give 18 and
    // is held to 16.
    const qreal radius = square.width() / 2;
    return ringBands(square.center(),
                     radius + Margin,
                     still - Margin,
                     std::clamp(int(radius / 16), 2, 16),
                     square.adjusted(-Margin, -Margin, Margin, Margin)
                         .intersected(bounds)
                         .toAlignedRect());
}

} // namespace

// Tries the narrowest answers in turn: the stage's own, the cover's, the turning part, and at last
// all of the bounds. Asking is not free of effects, since coverFrame() leaves a plan that the
// paint after it carries out.
QRegion NowPlayingFace::frameDirtyRegion(const QRectF &bounds, const Environment &env) const
{
    follow(env);
    if (LyricStageView *lyrics = stage(env)) {
        // The buttons change with the pointer.
        if (env.controlsVisible)
            return QRegion(bounds.toAlignedRect());
        return lyrics->frameDirtyRegion(bounds, env);
    }
    if (std::optional<QRegion> cover = coverFrame(bounds, env))
        return *std::move(cover);
    const std::optional<Turning> turning = turningPart(bounds, env);
    if (!turning)
        return QRegion(bounds.toAlignedRect());
    return regionOf(*turning, bounds);
}

// Gives what changes when a still cover's backdrop takes its next step, or nothing when the frame
// must be painted whole. Its success is also a promise, kept in m_planned, that partial paints at
// this step may move the backdrop on.
std::optional<QRegion> NowPlayingFace::coverFrame(const QRectF &bounds, const Environment &env) const
{
    // A plan from an earlier call must not outlive it: if this call declines, parts have to keep
    // to the frame on screen.
    m_planned.reset();
    const NowPlayingState now = state();
    const QDateTime moment = env.moment().toUTC();
    if (picture(now, m_look) != Picture::Cover || !now.info.playing || !env.isCurrentFace
        || !moment.isValid() || !m_whole || isMoving(moment))
        return std::nullopt;
    Environment plain = env;
    plain.now.reset();
    if (m_whole->bounds != bounds || m_whole->env != plain || m_whole->info != now.info)
        return std::nullopt;
    const double at = referenceSeconds(moment);
    // Asks the backdrop what differs between the time on screen and now. When it cannot say, the
    // caller falls back to a whole paint.
    std::optional<QRegion> region = m_backdrop.changes(bounds,
                                                       now.info.artwork,
                                                       m_whole->backdropT,
                                                       at,
                                                       env.theme,
                                                       at,
                                                       backdropFramesPerSecond(env.theme));
    if (!region)
        return std::nullopt;
    // The bar moves on with each step of the backdrop, the times by the second.
    if (!m_whole->progress.isEmpty())
        *region += m_whole->progress.adjusted(-2, -2, 2, 2).toAlignedRect();
    // The cover stands still: only its rounded corners show what changed.
    if (m_whole->opaqueCover) {
        const Layout &l = layoutFor(bounds, env.faceTypeScale, now.info);
        const qreal scale = artScale(moment);
        const QPointF centre = l.art.center();
        const QRectF art(centre + (l.art.topLeft() - centre) * scale, l.art.size() * scale);
        // The corner is the 0.06 share that drawArtwork() rounds by, plus 2 for the soft edge. For
        // a cover of 600 it is 38, and the two rectangles taken out below form a cross that leaves
        // four corners of 38 and a rim of 2.
        const qreal corner = 0.06 * art.width() + 2;
        const auto inside = [](const QRectF &rect) {
            // Rounds inwards, so a pixel the cover only partly hides stays in the region. From
            // 10.3 to 20.7 it takes pixels 11 to 19; the 1 is subtracted because a QRect built
            // from two points includes both.
            return QRect(QPoint(int(std::ceil(rect.left())), int(std::ceil(rect.top()))),
                         QPoint(int(std::floor(rect.right())) - 1,
                                int(std::floor(rect.bottom())) - 1));
        };
        *region -= inside(art.adjusted(corner, 2, -corner, -2));
        *region -= inside(art.adjusted(2, corner, -2, -corner));
    }
    *region &= bounds.toAlignedRect();
    // Stored as a step rather than a time, so paintPlaying() accepts any moment that falls into
    // the same one.
    m_planned = Planned{ArtBackdrop::step(at, backdropFramesPerSecond(env.theme))};
    return region;
}

// Keeps the last region, as the square stays the same from frame to frame while the picture turns.
// The reference holds until a call with another square, radius or bounds.
const QRegion &NowPlayingFace::regionOf(const Turning &turning, const QRectF &bounds) const
{
    if (!m_turningRegion || m_turningRegion->square != turning.square
        || m_turningRegion->still != turning.still || m_turningRegion->bounds != bounds) {
        m_turningRegion = TurningRegion{turning.square,
                                        turning.still,
                                        bounds,
                                        turningRegion(turning.square, turning.still, bounds)};
    }
    return m_turningRegion->region;
}

// How long a frame may stand before the next is due; 0 means as fast as the screen goes. The lyric
// stage answers for itself.
std::chrono::milliseconds NowPlayingFace::frameHold(const QRectF &bounds,
                                                    qreal pixelRatio,
                                                    const Environment &env) const
{
    if (LyricStageView *lyrics = stage(env))
        return lyrics->frameHold(bounds, pixelRatio, env);
    // Springs and swings are drawn on every frame of the screen.
    if (isMoving(env.moment()))
        return std::chrono::milliseconds(0);
    const Picture shown = picture(state(), m_look);
    const int rate = (shown == Picture::Vinyl || shown == Picture::Disc)
                         ? TurningFramesPerSecond
                         : backdropFramesPerSecond(env.theme);
    // Whole milliseconds, rounded down: a rate of 30 gives 33.
    return std::chrono::milliseconds(1000 / rate);
}

// The one source of the backdrop's rate. Painting, turningPart() and coverFrame() compare steps
// made with it, so all of them must use the same rate for a frame.
int NowPlayingFace::backdropFramesPerSecond(const Theme &theme) const
{
    switch (picture(state(), m_look)) {
    case Picture::Vinyl:
    case Picture::Disc:
        return theme.isNight ? ArtBackdrop::NightTurningFramesPerSecond
                             : ArtBackdrop::TurningFramesPerSecond;
    case Picture::Cover:
        return ArtBackdrop::StillFramesPerSecond;
    default:
        return ArtBackdrop::FramesPerSecond;
    }
}

bool NowPlayingFace::isOpaque(const Environment &env) const
{
    // The lyric stage lays its backdrop over all of it first. The playing
    // picture's backdrop is scaled straight in by day; at night it lies
    // faintly over what is below.
    const NowPlayingState now = state();
    // The same condition under which stage() gives a stage, tested without calling it, so that
    // asking does not start or stop a lyrics lookup.
    if (m_lyrics && showsLyrics(m_look) && now.isPlaying())
        return true;
    switch (picture(now, m_look)) {
    case Picture::Cover:
    case Picture::Vinyl:
    case Picture::Disc:
        return !env.theme.isNight;
    default:
        return false;
    }
}

// Answers which whole paint the kept pixels belong to and which of them this painter can have
// back. An empty answer makes the caller paint the backdrop everywhere.
NowPlayingFace::Kept NowPlayingFace::keptUnder(const QPainter &painter,
                                               const QRectF &bounds,
                                               const Environment &env) const
{
    // What lies under the turning picture is the backdrop frame, and at
    // night what the host painted below its faint copy too: both stand
    // until a whole paint, which any change of the host's below brings. The
    // picture keeps it from the whole paint and a part paints it back itself.
    const NowPlayingState now = state();
    const Picture drawn = picture(now, m_look);
    if ((drawn != Picture::Vinyl && drawn != Picture::Disc) || !m_whole || m_whole->bounds != bounds
        || m_whole->info != now.info)
        return {};
    Environment plain = env;
    plain.now.reset();
    const QDateTime moment = env.moment().toUTC();
    // In a blend, or after a change of theme, scale or controls, the kept pixels no longer match
    // what would be drawn below.
    if (m_whole->env != plain || m_backdrop.isBlending(referenceSeconds(moment)))
        return {};
    const Layout &l = layoutFor(bounds, env.faceTypeScale, now.info);
    const QRectF square = drawn == Picture::Vinyl ? RecordArt::vinylRecord(l.art) : l.art;
    // A whole paint lays everything anew, so it must not take back older pixels.
    if (!isPartial(painter, bounds) && showsAll(painter, square))
        return {};
    // A picture scaled while the pause springs is drawn through the painter.
    if (artScale(moment) != 1)
        return {m_whole->under, QRegion()};
    return {m_whole->under, m_layers.keptUnder(painter, square, m_whole->under)};
}

// The region alone, in device pixels, for a host that wants to spare them in its own painting
// below the face.
QRegion NowPlayingFace::keptRegion(const QPainter &painter,
                                   const QRectF &bounds,
                                   const Environment &env) const
{
    return keptUnder(painter, bounds, env).pixels;
}

bool NowPlayingFace::coversBackdrop() const
{
    return m_coversBackdrop;
}

// Returns whether the tap was used. Hidden buttons take none, so a tap on a face without visible
// controls is left to the caller.
bool NowPlayingFace::tap(const QPointF &point, const QRectF &bounds, const Environment &env)
{
    const NowPlayingState now = state();
    if (!m_model || !env.controlsVisible || !now.isPlaying())
        return false;
    // The lyric stage has its buttons in other places, so they are tested by LyricControls and not
    // by the layout.
    if (stage(env)) {
        const std::optional<NowPlayingCommand> command = LyricControls::hit(bounds, point);
        if (command)
            m_model->send(*command);
        return command.has_value();
    }
    const Layout l = layout(bounds, env.faceTypeScale, now.info, m_look);
    // In the order of Layout::buttons, left to right. The full button square counts as hit, which
    // is larger than the symbol drawn in it.
    const std::array<NowPlayingCommand, 3> commands{NowPlayingCommand::Previous,
                                                    NowPlayingCommand::TogglePlayPause,
                                                    NowPlayingCommand::Next};
    for (int i = 0; i < 3; ++i) {
        if (l.buttons[i].contains(point)) {
            m_model->send(commands[i]);
            return true;
        }
    }
    return false;
}
