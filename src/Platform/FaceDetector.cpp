/*
 * Reduces the faces found in one frame to a single posture sample, taken from the tallest box.
 */
#include "Platform/FaceDetector.h"

std::optional<PostureSample> FaceDetector::sampleOf(const QList<DetectedFace> &faces)
{
    const DetectedFace *tallest = nullptr;
    for (const DetectedFace &face : faces) {
        // The strict comparison keeps the earlier of equals: heights 0.2, 0.4, 0.4 pick the second
        // face.
        if (!tallest || face.box.height() > tallest->box.height())
            tallest = &face;
    }
    if (!tallest)
        return std::nullopt;
    return PostureSample::fromFace(*tallest);
}
