#include "Platform/LoadedFaceDetector.h"

#include <QDir>
#include <QLibrary>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcFaceModule, "velmarch.faces", QtInfoMsg)

QString LoadedFaceDetector::installedModule(const QString &applicationDir)
{
    return QDir::cleanPath(applicationDir + QStringLiteral("/../lib/velmarch/face-detector.so"));
}

LoadedFaceDetector::LoadedFaceDetector(QString modulePath, QString modelPath)
    : m_modulePath(std::move(modulePath))
    , m_modelPath(std::move(modelPath))
{}

LoadedFaceDetector::~LoadedFaceDetector() = default;

bool LoadedFaceDetector::ready()
{
    if (m_tried)
        return m_detector && m_detector->ready();
    m_tried = true;
    // Never unloaded: the detector's code must outlive it, and a second
    // load would read the model again.
    QLibrary module(m_modulePath);
    const auto make = reinterpret_cast<Make>(module.resolve(MakeSymbol));
    if (!make) {
        qCWarning(lcFaceModule) << "face detector module unusable:" << module.errorString();
        return false;
    }
    m_detector.reset(make(&m_modelPath));
    return m_detector && m_detector->ready();
}

QList<DetectedFace> LoadedFaceDetector::detect(const GreyFrame &frame)
{
    if (!ready())
        return {};
    return m_detector->detect(frame);
}
