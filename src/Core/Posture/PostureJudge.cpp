/*
 * Judges posture and blinking from one frame at a time. add() is the way in: it first forgets
 * stale state after a long absence, then feeds the eyes to observeEyes(), then learns a baseline
 * or compares the face with it. At most one fog is active, and while it lasts add() looks for its
 * end and starts no other. Times have to rise from call to call, since every duration is a
 * difference between two of them.
 */
#include "Core/Posture/PostureJudge.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {

constexpr double FaceLostAfter = 10;
constexpr int LearningSamples = 10;
// Drops are fractions of the image height and growths are factors of the learnt face height. The
// upright limits are stricter than the slouch limits, so a face wavering around one threshold does
// not switch the fog on and off.
constexpr double SlouchDrop = 0.08;
constexpr double SlouchGrowth = 1.2;
constexpr double UprightDrop = 0.04;
constexpr double UprightGrowth = 1.1;
constexpr double SlouchHeld = 15;
constexpr double UprightHeld = 1;
constexpr double EyesLostAfter = 10;
constexpr int OpennessKept = 40;
constexpr int OpennessNeeded = 10;
constexpr double BlinkRatio = 0.55;
// Seconds, not a number of blinks. It must not be shorter than StareSpan, or blinks early in the
// span would be forgotten and a stare seen where there was none.
constexpr double BlinksKept = 120;
constexpr double StareSpan = 120;
constexpr double BlinkFogSpacing = 600;
constexpr double BlinkFogLasts = 30;

std::optional<double> aspect(const QList<QPointF> &outline)
{
    if (outline.size() < 4)
        return std::nullopt;
    const auto [minX, maxX] = std::minmax_element(outline.cbegin(),
                                                  outline.cend(),
                                                  [](const QPointF &a, const QPointF &b) {
                                                      return a.x() < b.x();
                                                  });
    const auto [minY, maxY] = std::minmax_element(outline.cbegin(),
                                                  outline.cend(),
                                                  [](const QPointF &a, const QPointF &b) {
                                                      return a.y() < b.y();
                                                  });
    const double width = maxX->x() - minX->x();
    // Written as a negation so that a NaN width is turned away along with zero.
    if (!(width > 0))
        return std::nullopt;
    return (maxY->y() - minY->y()) / width;
}

} // namespace

PostureSample PostureSample::fromFace(const DetectedFace &face)
{
    PostureSample sample;
    sample.centerY = face.box.center().y();
    sample.height = face.box.height();
    double sum = 0;
    int count = 0;
    // One measurable eye is enough; with none, openness stays empty and the sample still serves
    // for posture.
    for (const QList<QPointF> *eye : {&face.leftEye, &face.rightEye}) {
        if (const std::optional<double> ratio = aspect(*eye)) {
            sum += *ratio;
            ++count;
        }
    }
    if (count > 0)
        sample.openness = sum / count;
    return sample;
}

QByteArray PostureJudge::Baseline::toJson() const
{
    return QJsonDocument(QJsonObject{{QStringLiteral("centerY"), centerY},
                                     {QStringLiteral("height"), height}})
        .toJson(QJsonDocument::Compact);
}

std::optional<PostureJudge::Baseline> PostureJudge::Baseline::fromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue centerY = document.object().value(QStringLiteral("centerY"));
    const QJsonValue height = document.object().value(QStringLiteral("height"));
    // A missing member comes back as an undefined value, which isDouble() rejects as well.
    if (!centerY.isDouble() || !height.isDouble())
        return std::nullopt;
    return Baseline{centerY.toDouble(), height.toDouble()};
}

double PostureJudge::percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    // Sorts its own copy. The caller's m_openness has to stay in time order, as observeEyes()
    // drops the oldest value from its front.
    std::sort(values.begin(), values.end());
    const qsizetype last = values.size() - 1;
    // With ten values and p = 0.5 the rank 4.5 rounds to 5, the sixth smallest. The next line
    // holds the index inside the list for a p outside 0 to 1.
    const double rank = std::round(p * double(last));
    const qsizetype index = rank > 0 ? std::min(last, qsizetype(rank)) : 0;
    return values.at(index);
}

void PostureJudge::reset()
{
    *this = PostureJudge(m_baseline, m_lastBlinkFog);
}

PostureJudge::PostureJudge(std::optional<Baseline> baseline, double lastBlinkFog)
    : m_baseline(baseline)
    , m_lastBlinkFog(lastBlinkFog)
{}

void PostureJudge::relearn()
{
    m_baseline.reset();
    m_learning.clear();
    m_slouchSince.reset();
    m_uprightSince.reset();
    if (m_fog == FogReason::Posture)
        m_fog.reset();
}

bool PostureJudge::observeEyes(std::optional<double> openness, double now)
{
    if (!openness || !std::isfinite(*openness) || *openness < 0)
        return false;
    // After a gap in the eye readings the old ones no longer count, and the stare span starts
    // again from this frame.
    if (!m_lastEyes || now - *m_lastEyes > EyesLostAfter) {
        m_eyesVisibleSince = now;
        m_openness.clear();
        m_closed.clear();
    }
    m_lastEyes = now;
    bool blink = false;
    // The 80th percentile stands for open eyes even when some kept values are from closed ones. If
    // it is 0.30, a reading below 0.165 is a blink. The test comes before the append, so a reading
    // is not measured against itself. Each closed frame counts, so one long blink can add several
    // entries.
    if (m_openness.size() >= OpennessNeeded
        && *openness < BlinkRatio * percentile(m_openness, 0.8)) {
        m_closed.append(now);
        blink = true;
    }
    m_closed.removeIf([now](double at) { return now - at > BlinksKept; });
    m_openness.append(*openness);
    if (m_openness.size() > OpennessKept)
        m_openness.removeFirst();
    return blink;
}

std::optional<PostureJudge::Change> PostureJudge::add(const std::optional<PostureSample> &sample,
                                                      double now)
{
    std::optional<Change> pending;
    // Runs before the new sample is used, so timers from before the absence cannot count towards a
    // slouch or stare. The reset empties m_lastFace, so later frames without a face do not report
    // the clearing again.
    if (m_lastFace && now - *m_lastFace > FaceLostAfter) {
        if (m_fog)
            pending = Clear{false};
        reset();
    }

    // Also runs while the baseline is being learnt, so the eye history is already filling by then.
    const bool blink = observeEyes(sample ? sample->openness : std::nullopt, now);
    if (!sample)
        return pending;
    m_lastFace = now;

    if (!m_baseline) {
        m_learning.append(*sample);
        if (m_learning.size() < LearningSamples)
            return pending;
        QList<double> centres;
        QList<double> heights;
        for (const PostureSample &learnt : std::as_const(m_learning)) {
            centres.append(learnt.centerY);
            heights.append(learnt.height);
        }
        // The middle value keeps one odd frame from shifting the baseline, as a mean would.
        m_baseline = Baseline{percentile(centres, 0.5), percentile(heights, 0.5)};
        m_learning.clear();
        return Learned{*m_baseline};
    }

    const Baseline &base = *m_baseline;
    // For a baseline of centre 0.60 and height 0.30, slouching is a centre below 0.52 or a height
    // above 0.36, the face coming closer. Upright takes both a centre above 0.56 and a height
    // below 0.33. In between neither holds: no slouch is timed, and a posture fog stays.
    const bool slouching = sample->centerY < base.centerY - SlouchDrop
                           || sample->height > base.height * SlouchGrowth;
    const bool upright = sample->centerY > base.centerY - UprightDrop
                         && sample->height < base.height * UprightGrowth;

    if (m_fog == FogReason::Blink) {
        // A blink earns the chime; running out of time clears silently.
        if (blink) {
            m_fog.reset();
            return Clear{true};
        }
        if (now - m_fogSince >= BlinkFogLasts) {
            m_fog.reset();
            return Clear{false};
        }
        return pending;
    }

    if (m_fog == FogReason::Posture) {
        if (!upright) {
            m_uprightSince.reset();
            return pending;
        }
        if (!m_uprightSince)
            m_uprightSince = now;
        // The upright time must be unbroken: with frames at 40.0, 40.5 and 41.0 seconds the third
        // one clears, and a lapse in between starts the count again.
        if (now - *m_uprightSince < UprightHeld)
            return pending;
        m_fog.reset();
        // Without this the old start time would bring the fog back at the first slouching frame.
        m_slouchSince.reset();
        m_uprightSince.reset();
        return Clear{true};
    }

    if (slouching) {
        if (!m_slouchSince)
            m_slouchSince = now;
        if (now - *m_slouchSince >= SlouchHeld) {
            m_fog = FogReason::Posture;
            m_fogSince = now;
            return Fog{FogReason::Posture};
        }
    } else {
        m_slouchSince.reset();
    }

    // Equality holds exactly when this very frame gave an eye reading, because observeEyes()
    // stores the same now. Ten kept readings are required because no blink can be noticed with
    // fewer. m_lastBlinkFog starts at minus infinity, so the first fog has no spacing to wait for.
    const bool staring = m_lastEyes == now && m_eyesVisibleSince
                         && now - *m_eyesVisibleSince >= StareSpan && m_closed.size() < 2
                         && m_openness.size() >= OpennessNeeded
                         && now - m_lastBlinkFog >= BlinkFogSpacing;
    if (staring) {
        m_fog = FogReason::Blink;
        m_fogSince = now;
        m_lastBlinkFog = now;
        return Fog{FogReason::Blink};
    }
    return pending;
}
