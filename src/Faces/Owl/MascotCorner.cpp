/*
 * Draws a small owl in a bottom corner over another face, unless the setting turns it off or the
 * face would clash with it. Visibility is worked out on demand from the place setting, the face
 * and its style or boards, then cached until a setting or the face changes. Paint, the accessible
 * name and nextRedraw ask for it first. Paint also hands the current status to m_change, against
 * which the timing methods check for a coming mood change.
 */
#include "Faces/Owl/MascotCorner.h"

#include "Core/Jobs/JobStore.h"
#include "Core/Owl/MascotStatus.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Environment.h"

#include <QTimeZone>

MascotCorner::MascotCorner(const JobStore &jobs,
                           const Defaults &defaults,
                           BoardHoldsBuddy boardHoldsBuddy,
                           BreakResting breakResting)
    : m_jobs(jobs)
    , m_defaults(defaults)
    , m_boardHoldsBuddy(std::move(boardHoldsBuddy))
    , m_breakResting(std::move(breakResting))
{
    // Both caches derive from the settings, so any change drops them and the next call works them
    // out again.
    m_settingsWatch = QObject::connect(&m_defaults, &Defaults::changed, [this] {
        m_place.reset();
        m_shown.reset();
    });
}

MascotCorner::~MascotCorner()
{
    // The connection has no receiver object to end it and its lambda captures this, so it must be
    // cut before the members go, or a later settings change would call into a destroyed object.
    QObject::disconnect(m_settingsWatch);
}

bool MascotCorner::setFace(Face face)
{
    if (m_face == face)
        return false;
    m_face = face;
    // The place doesn't depend on the face, so only the visibility is dropped. An unchanged face
    // returns false and keeps the cache.
    m_shown.reset();
    return true;
}

// Takes everything it decides on as arguments, so it can be asked about a face that isn't the
// current one. A missing style matches neither style rule, and a board without a callback keeps
// the owl.
bool MascotCorner::stepsAside(Face face,
                              std::optional<FaceStyle> style,
                              const std::optional<QString> &boards,
                              const BoardHoldsBuddy &boardHoldsBuddy)
{
    if (face == Face::Buddy)
        return true;
    if (face == Face::NowPlaying && style && showsLyrics(*style))
        return true;
    if (face == Face::AnalogClock && style == FaceStyle::Edge)
        return true;
    if (isBoard(face))
        return boardHoldsBuddy && boardHoldsBuddy(face, boards);
    return false;
}

bool MascotCorner::stepsAside() const
{
    // Only the analog clock's dial and the now-playing look can clash.
    const Face lookOf = m_face == Face::AnalogClock ? Face::AnalogClock : Face::NowPlaying;
    // For other faces this reads the now-playing style, which does no harm because each style rule
    // checks the face first.
    const std::optional<FaceStyle> style = styleNamed(lookOf,
                                                      m_defaults.string(SettingKey::style(lookOf)));
    return stepsAside(m_face,
                      style,
                      m_defaults.storedString(SettingKey::widgetBoards),
                      m_boardHoldsBuddy);
}

MascotPlace MascotCorner::place() const
{
    if (!m_place)
        m_place = mascotPlaceIn(m_defaults);
    return *m_place;
}

bool MascotCorner::isShown() const
{
    // The board callback's answer is cached along with the rest, so it is asked again only after a
    // settings change or a new face.
    if (!m_shown)
        m_shown = place() != MascotPlace::Off && !stepsAside();
    return *m_shown;
}

QRectF MascotCorner::owlRect(const QRectF &space, MascotPlace place, Qt::LayoutDirection direction)
{
    const qreal s = SizeShare * space.height();
    const qreal pad = PaddingShare * s;
    const bool leading = place == MascotPlace::BottomLeading;
    // Leading means left in a left-to-right layout and right otherwise. Bottom leading in
    // right-to-left compares true with false and goes right; any other place there compares false
    // with false and goes left.
    const bool left = leading == (direction == Qt::LeftToRight);
    const qreal x = left ? space.left() + pad : space.right() - pad - s;
    return QRectF(x, space.bottom() - pad - s, s, s);
}

void MascotCorner::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // A hidden owl doesn't pass its status to m_change, which keeps the last one painted.
    if (!isShown())
        return;
    m_change.show(status(env), env.moment());
    m_change.paintOwl(painter, owlRect(bounds, place()), env);
}

QString MascotCorner::accessibleName(const Environment &env) const
{
    return isShown() ? accessibilityLabel(status(env).mood) : QString();
}

MascotStatus MascotCorner::status(const Environment &env) const
{
    const bool resting = m_breakResting && m_breakResting();
    return MascotStatus::status(m_jobs.jobs(), env.theme.isNight, resting, env.moment());
}

Redraw MascotCorner::nextRedraw(const Environment &env) const
{
    // Must come first: a hidden owl would otherwise keep asking for frames whenever its mood
    // differs from the last one shown.
    if (!isShown())
        return Redraw::Never;
    if (m_change.owl().nextRedraw(env) == Redraw::NextFrame || m_change.isChanging(env.moment())
        || m_change.startsChange(status(env)))
        return Redraw::NextFrame;
    return Redraw::NextMinute;
}

std::chrono::milliseconds MascotCorner::frameHold(const QRectF &bounds,
                                                  qreal pixelRatio,
                                                  const Environment &env) const
{
    // A mood about to change needs its next frame to start the change.
    if (m_change.startsChange(status(env)))
        return {};
    return m_change.frameHold(owlRect(bounds, place()), pixelRatio, env);
}

QDateTime MascotCorner::nextChange(const QRectF &bounds,
                                   qreal pixelRatio,
                                   const Environment &env) const
{
    const QDateTime moment = env.moment();
    if (nextRedraw(env) == Redraw::NextFrame)
        return moment.addMSecs(frameHold(bounds, pixelRatio, env).count());
    // Rounds down to the minute and adds one, so the result is always later than now: 125 seconds
    // gives 180, and exactly 120 also gives 180. The moment's time zone is carried over.
    const qint64 minute = moment.toSecsSinceEpoch() / 60;
    return QDateTime::fromSecsSinceEpoch((minute + 1) * 60, moment.timeZone());
}

bool MascotCorner::changesMood(const Environment &env) const
{
    return m_change.startsChange(status(env));
}
