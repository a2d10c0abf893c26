#pragma once

#include "Core/Faces/Face.h"

#include <QString>

// The symbol that stands for the face wherever faces are listed; the three
// boards share one.
QString symbol(Face face);
