/*
 * Times the change from one status to the next for the owl and its caption. show() takes each
 * frame's status, notes the moment when the mood differs and passes the mood on to the owl, which
 * times its poses itself on the same spring. The queries about progress and the leaving status
 * rely on what show() stored, so it has to run first for a frame.
 */
#include "Faces/Owl/MoodChange.h"

#include "Core/Owl/MascotPace.h"
#include "Faces/Kit/Environment.h"

#include <QRectF>

#include <algorithm>
#include <cmath>

void MoodChange::show(const MascotStatus &status, const QDateTime &moment)
{
    if (m_shown == status)
        return;
    // This test must come before m_shown is overwritten. A status that differs in something other
    // than mood is stored without restarting the spring, and the very first one starts no change.
    if (startsChange(status) && moment.isValid()) {
        m_previous = m_shown;
        m_since = moment;
    }
    m_shown = status;
    // Without a previous mood the owl shows at once.
    m_owl.setMood(status.mood, m_previous ? moment : QDateTime());
}

bool MoodChange::startsChange(const MascotStatus &status) const
{
    return m_shown && m_shown->mood != status.mood;
}

double MoodChange::progress(const QDateTime &moment) const
{
    if (!isChanging(moment))
        return 1;
    return MascotView::MoodSpring.progress(m_since.msecsTo(moment) / 1000.0);
}

bool MoodChange::isChanging(const QDateTime &moment) const
{
    if (!m_previous || !m_since.isValid() || !moment.isValid())
        return false;
    return m_since.msecsTo(moment) / 1000.0 < MascotView::MoodSpring.settlingSeconds();
}

std::optional<MascotStatus> MoodChange::leaving(const QDateTime &moment) const
{
    return isChanging(moment) ? m_previous : std::nullopt;
}

qreal MoodChange::opacity(double progress, bool entering)
{
    // The spring overshoots, so a progress of 1.05 counts as 1: full opacity for the entering
    // caption, 0 for the leaving one.
    const double shown = std::clamp(progress, 0.0, 1.0);
    return entering ? shown : 1 - shown;
}

void MoodChange::paintOwl(QPainter &painter, const QRectF &square, const Environment &env) const
{
    m_owl.paint(painter, square, env);
}

std::chrono::milliseconds MoodChange::frameHold(const QRectF &square,
                                                qreal pixelRatio,
                                                const Environment &env) const
{
    const auto seconds = [](double s) {
        // Rounding up keeps the hold from ending before the change it waits for: 33.3 ms becomes
        // 34.
        return std::chrono::milliseconds(std::lround(std::ceil(s * 1000)));
    };
    const MascotMood mood = m_owl.mood();
    if (isChanging(env.moment()) || !m_owl.isMoving(env) || mood == MascotMood::Celebrating
        || m_owl.playsFrames(env))
        return seconds(MascotPace::FrameSeconds);
    return seconds(MascotPace::untilChange(mood,
                                           mood == MascotMood::Sleeping,
                                           MascotView::secondsSinceReference(env.moment()),
                                           qMin(square.width(), square.height()) * pixelRatio));
}
