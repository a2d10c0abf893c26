/*
 * Declares a checkable button that paints itself as a sliding switch. The checked state lives in
 * QAbstractButton, and the members here hold only its colours and the knob's motion.
 */
#pragma once

#include "UI/Kit/ColorScheme.h"

#include <QAbstractButton>

class QVariantAnimation;

// An on/off switch whose track takes the brand tint when on.
class BrandSwitch final : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int TrackWidth = 38;
    static constexpr int TrackHeight = 22;
    // Space kept free around the track; sizeHint reserves it and paint fills it with the focus
    // ring.
    static constexpr int FocusMargin = 3;

    explicit BrandSwitch(QWidget *parent = nullptr);

    ColorScheme colorScheme() const { return m_colorScheme; }
    void setColorScheme(ColorScheme scheme);

    QSize sizeHint() const override;
    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRectF trackRect(const QRectF &bounds) const;
    void moveKnob(bool on);

    ColorScheme m_colorScheme = ColorScheme::Dark;
    qreal m_knob = 0; // 0 off, 1 on
    // Created in the constructor as a child of the switch, which deletes it.
    QVariantAnimation *m_knobAnimation = nullptr;
};
