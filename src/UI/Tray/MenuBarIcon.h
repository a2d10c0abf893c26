#pragma once

#include <QIcon>

// The tray icon in its two looks: lit while the idle start is on, dimmed
// while it is off. Each is drawn once and kept.
class MenuBarIcon final
{
public:
    static constexpr qreal DimmedOpacity = 0.45;
    static constexpr int Size = 64;

    static const QIcon &icon(bool active);
    static QImage image(bool active);
};
