#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

// The on-screen controls of the desk display: chevrons to the neighbouring
// faces, one dot per face, and the look switcher at the top.
struct FaceControls
{
    enum class Action { PreviousFace, NextFace, PreviousLook, NextLook };

    struct State
    {
        int count = 1;
        int index = 0;
        // The current face's look when it offers at least two; else none,
        // and the switcher is left out.
        std::optional<QString> lookTitle;
        QColor ink = Qt::white;
        qreal notchHeight = 0;

        friend bool operator==(const State &, const State &) = default;
    };

    struct Layout
    {
        QRectF previousFace;
        QRectF nextFace;
        QList<QRectF> dots;
        QRectF lookRow; // empty without the switcher
        QRectF previousLook;
        QRectF lookTitle;
        QRectF nextLook;
    };

    static Layout layout(const QRectF &bounds, const State &state, const QFont &titleFont);
    static QFont titleFont();
    static bool isEnabled(Action action, const State &state);
    // The control under the point, enabled or not.
    static std::optional<Action> hit(const QPointF &point, const QRectF &bounds, const State &state);
    static void paint(QPainter &painter, const QRectF &bounds, const State &state, qreal opacity);
};
