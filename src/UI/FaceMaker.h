#pragma once

#include "Core/Face.h"
#include "Faces/PainterItem.h"

#include <functional>
#include <memory>

class Defaults;
class JobStore;

// What a page of the desk display needs to build its face.
struct FacePageContext
{
    JobStore &jobs;
    Defaults &defaults;
};

// Builds the item of one face in its stored look; the one place the face
// host asks for faces.
std::unique_ptr<PainterItem> makeFace(Face face, const FacePageContext &context);

using FaceMaker = std::function<std::unique_ptr<PainterItem>(Face)>;
