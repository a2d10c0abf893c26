#pragma once

#include <QColor>

// The application's two colours. Faces, the owl and the application's own
// windows all draw them from here.
namespace Brand {

inline QColor navy()
{
    return QColor::fromRgbF(0.039f, 0.106f, 0.282f);
}

inline QColor yellow()
{
    return QColor::fromRgbF(0.992f, 0.753f, 0.008f);
}

} // namespace Brand
