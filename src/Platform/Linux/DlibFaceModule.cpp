/*
 * Exports a C-named maker of dlib face detectors; a null or empty path selects the default model.
 */
#include "Platform/Linux/DlibFaceDetector.h"
#include "Platform/LoadedFaceDetector.h"

extern "C" Q_DECL_EXPORT FaceDetector *velmarchMakeFaceDetector(const QString *modelPath)
{
    // Stops the build when this signature and LoadedFaceDetector::Make differ.
    static_assert(std::is_same_v<decltype(&velmarchMakeFaceDetector), LoadedFaceDetector::Make>);
    if (!modelPath || modelPath->isEmpty())
        return new DlibFaceDetector();
    return new DlibFaceDetector(*modelPath);
}
