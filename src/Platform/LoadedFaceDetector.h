#pragma once

#include "Platform/FaceDetector.h"

#include <QString>

#include <memory>

// The face detector in its own module, loaded the first time the posture
// watch needs it: its numeric libraries are large, and most launches never
// use them.
class LoadedFaceDetector final : public FaceDetector
{
public:
    // The entry point the module exports; an empty model path means its own
    // default model.
    using Make = FaceDetector *(*) (const QString *modelPath);
    static constexpr const char *MakeSymbol = "velmarchMakeFaceDetector";
    static inline const QString FileName = QStringLiteral("face-detector.so");

    explicit LoadedFaceDetector(QString modulePath, QString modelPath = {});
    ~LoadedFaceDetector() override;

    bool ready() override;
    QList<DetectedFace> detect(const GreyFrame &frame) override;

private:
    QString m_modulePath;
    QString m_modelPath;
    std::unique_ptr<FaceDetector> m_detector;
    bool m_tried = false;
};
