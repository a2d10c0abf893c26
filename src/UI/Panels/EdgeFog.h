#pragma once

#include "Core/Posture/PostureCamera.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

class PanelWindowing;
class QScreen;

// The frost the posture watch raises: every screen fogs over along its four
// edges with a capsule near the bottom centre saying what to do. The panels
// never take focus and let every click through. Without a compositor only
// the capsule shows.
class EdgeFog final
    : public QObject
    , public EdgeFogSurface
{
    Q_OBJECT

public:
    static constexpr int FadeInMs = 2500;
    static constexpr int FadeOutMs = 350;
    // Nothing blurs what lies behind, so the frost is a light translucent fill.
    static constexpr double FrostAlpha = 0.6;
    static constexpr int HintLift = 28;
    static constexpr int HintHeight = 34;
    static constexpr int HintPadding = 16;
    static constexpr int HintMargin = 8;

    using ScreenList = std::function<QList<QScreen *>()>;

    // The windowing may be null (no X11): plain windows and no frost.
    explicit EdgeFog(PanelWindowing *windowing, ScreenList screens = {}, QObject *parent = nullptr);
    ~EdgeFog() override;

    void show(FogReason reason) override;
    void hide() override;

    // The panels on screen now, one per screen; empty when no fog shows.
    QList<QWidget *> panels() const;

    // The frost's mask: opaque at each edge, clear a sixth of the shorter
    // side inward.
    static QImage edgeMask(QSize size);
    static QString hintText(FogReason reason);
    static QString hintSymbol(FogReason reason);
    // The capsule's place on a screen of that size, margins included.
    static QRect hintRect(QSize screen, QSize hint);
    static QSize hintSize(FogReason reason, const QFont &font);

private:
    PanelWindowing *m_windowing;
    ScreenList m_screens;
    QList<QPointer<QWidget>> m_panels;
    // Faded out, waiting to close.
    QList<QPointer<QWidget>> m_closing;
};
