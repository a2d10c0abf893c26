#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QRectF>

#include <memory>

class BackdropView;
class QPainter;

// What is painted behind the faces: any painter item, or the settings-driven
// backdrop, which also learns its size, the night, whether it is seen and
// whether the desktop asks for less motion.
class BackdropSlot final
{
public:
    BackdropSlot();
    ~BackdropSlot();

    void set(std::unique_ptr<PainterItem> backdrop);
    // Returns the settings-driven backdrop now held, for its changes.
    BackdropView *set(std::unique_ptr<BackdropView> backdrop);
    void setReduceMotion(bool reduce);

    bool isSet() const { return bool(m_item); }
    const PainterItem *item() const { return m_item.get(); }
    BackdropView *view() const { return m_view; }

    // What the backdrop is told: it rests while the face in front covers it.
    static Environment environment(const Environment &env, bool covered, const QDateTime &now);
    bool movesByFrame(const Environment &env) const;
    // Whether the settings-driven backdrop paints every pixel of its picture.
    bool isOpaque(const Environment &env) const;
    // The settings-driven backdrop follows the picture's size and the night,
    // and plays only while seen.
    void sync(const QSizeF &picture, qreal ratio, const Environment &env, bool shown) const;
    void draw(QPainter &painter, const QRectF &picture, const Environment &env) const;

private:
    std::unique_ptr<PainterItem> m_item;
    BackdropView *m_view = nullptr; // m_item, when it is the settings-driven one
    bool m_reduceMotion = false;
};
