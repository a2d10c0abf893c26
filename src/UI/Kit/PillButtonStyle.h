/*
 * Declares a push button that replaces the native look with a capsule of fixed height and a
 * springy press. Its constants set both layout and drawing, so size hint, painting and hit area
 * stay in step when one is changed.
 */
#pragma once

#include "Core/Time/Spring.h"

#include <QPushButton>

class QVariantAnimation;

// A capsule button sized to its label: prominent ones in the brand colours,
// the others quiet in the text colour.
class PillButtonStyle final : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int Height = 38;
    static constexpr int HorizontalPadding = 20;
    static constexpr int FontPixels = 14;
    // At full press the 38-high capsule is drawn 36.48 high; the widget's own size does not
    // change.
    static constexpr qreal PressedScale = 0.96;
    static constexpr Spring PressSpring{0.25, 0.7};

    explicit PillButtonStyle(const QString &text, bool prominent, QWidget *parent = nullptr);

    bool isProminent() const { return m_prominent; }
    void setProminent(bool prominent);
    qreal pressScale() const { return m_pressScale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    QRectF shapeRect(const QRectF &bounds) const;
    void animatePress(bool down);

    bool m_prominent = false;
    // The scale now on screen: 1 at rest, then set by the animation's values.
    qreal m_pressScale = 1;
    // A child of the button, which therefore deletes it.
    QVariantAnimation *m_press = nullptr;
};
