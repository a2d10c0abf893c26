#pragma once

#include "Core/Boards/BoardDocument.h"

#include <ostream>

inline void PrintTo(const GridRect &rect, std::ostream *out)
{
    *out << "(" << rect.column << ", " << rect.row << ", " << rect.width << ", " << rect.height
         << ")";
}

inline void PrintTo(WidgetSize size, std::ostream *out)
{
    *out << storedName(size).toStdString();
}

inline void PrintTo(const WidgetInstance &widget, std::ostream *out)
{
    *out << storedName(widget.kind).toStdString() << " ";
    PrintTo(widget.rect, out);
}
