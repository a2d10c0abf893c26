#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <limits>
#include <optional>
#include <variant>

// Why the screen edges fog.
enum class FogReason { Posture, Blink };

// A face as the detector reports it: the box normalised to the image with its
// origin at the lower left, the eyes' outline points in image pixels.
struct DetectedFace
{
    QRectF box;
    QList<QPointF> leftEye;
    QList<QPointF> rightEye;
};

// One analysed frame with a face in it. Positions are fractions of the image
// height, measured up from the bottom edge.
struct PostureSample
{
    double centerY = 0;
    double height = 0;
    // The mean height-to-width ratio of the eyes that could be measured.
    std::optional<double> openness;

    static PostureSample fromFace(const DetectedFace &face);

    friend bool operator==(const PostureSample &, const PostureSample &) = default;
};

// Turns the stream of samples into fog decisions: learns the upright
// position, notices a slouch held for a while and a stare with too few
// blinks, and when each ends. Pure: the caller passes the frames' times.
class PostureJudge
{
public:
    struct Baseline
    {
        double centerY = 0;
        double height = 0;

        QByteArray toJson() const;
        // None for anything but an object with both members as numbers.
        static std::optional<Baseline> fromJson(const QByteArray &json);

        friend bool operator==(const Baseline &, const Baseline &) = default;
    };

    struct Fog
    {
        FogReason reason;
        friend bool operator==(const Fog &, const Fog &) = default;
    };
    struct Clear
    {
        bool chime = false;
        friend bool operator==(const Clear &, const Clear &) = default;
    };
    struct Learned
    {
        Baseline baseline;
        friend bool operator==(const Learned &, const Learned &) = default;
    };
    using Change = std::variant<Fog, Clear, Learned>;

    explicit PostureJudge(std::optional<Baseline> baseline = std::nullopt)
        : m_baseline(baseline)
    {}

    // One frame, in the order taken; none when no face was found. Seconds on
    // a monotonic clock.
    std::optional<Change> add(const std::optional<PostureSample> &sample, double now);
    // Forgets the baseline so the next samples teach a new one; a posture fog
    // is dropped without a change, a blink fog stays.
    void relearn();
    // Everything back to the start but the baseline and the blink-fog spacing.
    void reset();

    const std::optional<Baseline> &baseline() const { return m_baseline; }
    std::optional<FogReason> fog() const { return m_fog; }

    // The value at rank p × (count − 1), rounded; never averages two values.
    static double percentile(QList<double> values, double p);

private:
    PostureJudge(std::optional<Baseline> baseline, double lastBlinkFog);
    bool observeEyes(std::optional<double> openness, double now);

    std::optional<Baseline> m_baseline;
    std::optional<FogReason> m_fog;
    QList<PostureSample> m_learning;
    std::optional<double> m_lastFace;
    std::optional<double> m_slouchSince;
    std::optional<double> m_uprightSince;
    std::optional<double> m_eyesVisibleSince;
    std::optional<double> m_lastEyes;
    QList<double> m_closed;
    QList<double> m_openness;
    double m_fogSince = 0;
    double m_lastBlinkFog = -std::numeric_limits<double>::infinity();
};
