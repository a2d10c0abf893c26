#pragma once

#include "Core/Posture/PostureCamera.h"

#include <QString>

// Whether this program may open the camera. Linux asks no question of native
// programs: access is refused only by the device node's permissions. No
// camera at all is not a refusal (the watch then finds it unavailable).
namespace V4lCameraAccess {

CameraAccess status(const QString &deviceDirectory = QStringLiteral("/dev"));

} // namespace V4lCameraAccess
