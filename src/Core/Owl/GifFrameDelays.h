#pragma once

#include <QByteArray>
#include <QList>

#include <optional>

// Each frame's delay in seconds as the GIF itself stores it, none for a frame
// without a graphic control extension. Qt's decoder reports short and missing
// delays as 100 ms, which would slow a fast animation down, so the blocks are
// read here. None when the data is not a GIF. A file cut short keeps the
// frames whose image descriptor is complete.
std::optional<QList<std::optional<double>>> gifFrameDelays(const QByteArray &data);
