#pragma once

#include "Platform/FaceDetector.h"

class QVideoFrame;

// The luma of a video frame; empty for a frame that cannot be read.
GreyFrame videoLuma(const QVideoFrame &frame);
