#pragma once

#include "Core/Posture/PostureJudge.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include <cstdint>
#include <optional>
#include <vector>

// The brightness of one camera frame, row by row without padding. Only the
// detector reads it, and it is freed as soon as the faces are found.
struct GreyFrame
{
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// Finds faces and their landmarks in a grey frame. Used on one worker thread.
class FaceDetector
{
public:
    static constexpr int LandmarkCount = 68;

    virtual ~FaceDetector() = default;

    // Loads what it needs the first time; false when that cannot be done.
    virtual bool ready() = 0;
    virtual QList<DetectedFace> detect(const GreyFrame &frame) = 0;

    // A face from its box and its 68 landmarks, all in image pixels with the
    // origin at the top left: the box is turned into fractions measured up
    // from the bottom edge; the eyes are points 36–41 and 42–47.
    static DetectedFace faceOf(const QRectF &box, const QList<QPointF> &landmarks, QSize image);
    // The sample of the tallest face, the first of equals; none without faces.
    static std::optional<PostureSample> sampleOf(const QList<DetectedFace> &faces);
};

// Inline: the detector module, which links nothing of this library, uses it.
inline DetectedFace FaceDetector::faceOf(const QRectF &box,
                                         const QList<QPointF> &landmarks,
                                         QSize image)
{
    DetectedFace face;
    if (image.width() <= 0 || image.height() <= 0)
        return face;
    const double w = image.width();
    const double h = image.height();
    face.box = QRectF(box.left() / w, 1 - box.bottom() / h, box.width() / w, box.height() / h);
    if (landmarks.size() == LandmarkCount) {
        face.leftEye = landmarks.mid(36, 6);
        face.rightEye = landmarks.mid(42, 6);
    }
    return face;
}
