/*
 * Both methods go through ready(), whose first call resolves the module's entry point and builds
 * the detector that later calls reuse.
 */
#include "Platform/LoadedFaceDetector.h"

#include "Platform/AppModule.h"

LoadedFaceDetector::LoadedFaceDetector(QString modulePath, QString modelPath)
    : m_modulePath(std::move(modulePath))
    , m_modelPath(std::move(modelPath))
{}

LoadedFaceDetector::~LoadedFaceDetector() = default;

bool LoadedFaceDetector::ready()
{
    if (m_tried)
        return m_detector && m_detector->ready();
    // Set before the attempt, so a failed load is not tried again.
    m_tried = true;
    const auto make = reinterpret_cast<Make>(AppModule::resolve(m_modulePath, MakeSymbol));
    if (!make)
        return false;
    m_detector.reset(make(&m_modelPath));
    return m_detector && m_detector->ready();
}

QList<DetectedFace> LoadedFaceDetector::detect(const GreyFrame &frame)
{
    if (!ready())
        return {};
    return m_detector->detect(frame);
}
