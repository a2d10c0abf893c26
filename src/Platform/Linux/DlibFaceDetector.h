#pragma once

#include "Platform/FaceDetector.h"

#include <QString>

#include <memory>

// Faces by dlib's frontal HOG detector on a half-size copy of the frame, and
// the 68 landmarks by its shape predictor on the face at full size. The model
// is read the first time it is needed, once.
class DlibFaceDetector final : public FaceDetector
{
public:
    static inline const QString DefaultModel = QStringLiteral(
        "/usr/share/dlib/shape_predictor_68_face_landmarks.dat");

    explicit DlibFaceDetector(QString modelPath = DefaultModel);
    ~DlibFaceDetector() override;

    bool ready() override;
    QList<DetectedFace> detect(const GreyFrame &frame) override;

private:
    struct Models;

    QString m_modelPath;
    std::unique_ptr<Models> m_models;
    bool m_tried = false;
};
