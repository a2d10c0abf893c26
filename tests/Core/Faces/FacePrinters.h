#pragma once

#include "Core/Faces/Face.h"
#include "Core/Faces/FaceStyle.h"

#include <ostream>

// Failures name faces and looks instead of printing bytes.
inline void PrintTo(Face face, std::ostream *os)
{
    *os << storedName(face).toStdString();
}

inline void PrintTo(FaceStyle style, std::ostream *os)
{
    *os << storedName(style).toStdString();
}
