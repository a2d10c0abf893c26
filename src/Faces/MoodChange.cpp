/*
 * Crossfades between two owls when the mascot's mood changes. show records the old status and the
 * start time, and the painting and query methods derive the spring's progress from the moment they
 * are given. No timer runs here, and the end of a change is found by time alone.
 */
#include "Faces/MoodChange.h"

#include "Faces/Easing.h"
#include "Faces/Environment.h"

#include <QPainter>

#include <algorithm>

static void paintPose(QPainter &painter,
                      const MascotView &owl,
                      const QRectF &square,
                      const Environment &env,
                      qreal scale,
                      qreal opacity)
{
    if (opacity <= 0)
        return;
    painter.save();
    painter.setOpacity(painter.opacity() * std::min<qreal>(1, opacity));
    // Scaled about the bottom centre of the owl's square.
    const qreal side = std::min(square.width(), square.height());
    // The owl fills the largest square of its rect, so its foot lies half the shorter side below
    // the centre.
    const QPointF anchor(square.center().x(), square.center().y() + side / 2);
    painter.translate(anchor);
    painter.scale(scale, scale);
    painter.translate(-anchor);
    owl.paint(painter, square, env);
    painter.restore();
}

void MoodChange::show(const MascotStatus &status, const QDateTime &moment)
{
    if (m_shown == status)
        return;
    // The first status is not a change. A new status with the same mood replaces the shown one but
    // leaves a running change alone.
    const bool newMood = m_shown && m_shown->mood != status.mood;
    if (newMood && moment.isValid()) {
        m_previous = m_shown;
        m_since = moment;
        // The swap must come before setMood below, so that the leaving owl keeps the old mood
        // along with its picture.
        std::swap(m_owl, m_leavingOwl);
        m_leavingOwl.setReduceMotion(m_owl.reduceMotion());
    }
    m_shown = status;
    m_owl.setMood(status.mood);
}

double MoodChange::progress(const QDateTime &moment) const
{
    if (!m_previous || !m_since.isValid() || !moment.isValid())
        return 1;
    const double seconds = m_since.msecsTo(moment) / 1000.0;
    // Past the settling time the result is exactly 1, with no remainder of the spring.
    if (seconds >= Easing::springSettlingSeconds(ResponseSeconds, Damping))
        return 1;
    return Easing::spring(seconds, ResponseSeconds, Damping);
}

bool MoodChange::isChanging(const QDateTime &moment) const
{
    if (!m_previous || !m_since.isValid() || !moment.isValid())
        return false;
    return m_since.msecsTo(moment) / 1000.0
           < Easing::springSettlingSeconds(ResponseSeconds, Damping);
}

std::optional<MascotStatus> MoodChange::leaving(const QDateTime &moment) const
{
    return isChanging(moment) ? m_previous : std::nullopt;
}

bool MoodChange::setReduceMotion(bool reduce)
{
    m_leavingOwl.setReduceMotion(reduce);
    return m_owl.setReduceMotion(reduce);
}

// The leaving owl shrinks from 1 to StartScale while the entering one grows the other way.
// Progress isn't clamped here, so any overshoot shows in the size.
qreal MoodChange::scale(double progress, bool entering)
{
    const double travel = entering ? progress : 1 - progress;
    return StartScale + (1 - StartScale) * travel;
}

qreal MoodChange::opacity(double progress, bool entering)
{
    // Opacity, unlike scale, is held within 0 to 1.
    const double shown = std::clamp(progress, 0.0, 1.0);
    return entering ? shown : 1 - shown;
}

void MoodChange::paintOwls(QPainter &painter, const QRectF &square, const Environment &env) const
{
    const QDateTime moment = env.moment();
    if (!isChanging(moment)) {
        m_owl.paint(painter, square, env);
        return;
    }
    const double p = progress(moment);
    // The leaving owl is painted first, so the entering one covers it.
    paintPose(painter, m_leavingOwl, square, env, scale(p, false), opacity(p, false));
    paintPose(painter, m_owl, square, env, scale(p, true), opacity(p, true));
}
