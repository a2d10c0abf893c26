#pragma once

#include "Platform/FaceDetector.h"

#include <QRect>
#include <QString>

#include <memory>
#include <optional>

// Faces by dlib's frontal HOG detector on a half-size copy of the frame, and
// the 68 landmarks by its shape predictor on the face at full size. The model
// is read the first time it is needed, once. Between two searches less than
// RedetectAfter apart, the landmarks are found in the last face's box: at the
// fast rate of a blink fog only the eyes matter, and the search is most of
// the cost.
class DlibFaceDetector final : public FaceDetector
{
public:
    static inline const QString DefaultModel = QStringLiteral(
        "/usr/share/dlib/shape_predictor_68_face_landmarks.dat");

    static constexpr double RedetectAfter = 0.4;

    // Seconds on a monotonic clock.
    using Now = double (*)();

    explicit DlibFaceDetector(QString modelPath = DefaultModel, Now now = nullptr);
    ~DlibFaceDetector() override;

    bool ready() override;
    QList<DetectedFace> detect(const GreyFrame &frame) override;

private:
    struct Models;

    QString m_modelPath;
    std::unique_ptr<Models> m_models;
    bool m_tried = false;
    Now m_now;
    // The last search's tallest face, in frame pixels, and when it ran.
    std::optional<QRect> m_lastFace;
    QSize m_lastSize;
    double m_searchedAt = 0;
};
