#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QString>

// A small item that shows the kit at work: a symbol, a title fitted to its
// line and the time in fixed digit cells, all in the palette. Used by the
// kit's tests and the manual demo.
class SampleItem final : public PainterItem
{
public:
    bool setTitle(const QString &title); // false when nothing changed
    const QString &title() const { return m_title; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    void drawBackdrop(QPainter &painter, const QRectF &bounds, const Environment &env) const;
    void drawHeader(QPainter &painter, const QRectF &area, const Environment &env) const;
    void drawTime(QPainter &painter, const QRectF &area, const Environment &env) const;

    QString m_title = QStringLiteral("Velmarch");
};
