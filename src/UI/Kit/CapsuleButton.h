#pragma once

#include "Core/Time/Spring.h"
#include "UI/Kit/ColorScheme.h"

#include <QPushButton>

class QVariantAnimation;

// The application's capsule button. The main call to action is a navy label
// on a yellow capsule as wide as offered; the others are sized to their
// label, prominent ones in the brand colours, quiet ones in the text colour.
class CapsuleButton final : public QPushButton
{
    Q_OBJECT

public:
    enum class Prominence { Main, Prominent, Quiet };

    // What each prominence looks like.
    struct Metrics
    {
        int height = 38;
        int fontPixels = 14;
        int horizontalPadding = 20;
        qreal pressedScale = 0.96;
    };
    static constexpr Metrics MainMetrics{30, 13, 15, 0.97};
    static constexpr Metrics PillMetrics{38, 14, 20, 0.96};
    // The main button eases out; the others spring.
    static constexpr int MainPressMilliseconds = 100;
    static constexpr Spring PressSpring{0.25, 0.7};

    CapsuleButton(const QString &text, Prominence prominence, QWidget *parent = nullptr);

    // A style sheet that gives every plain push button below a widget the
    // quiet capsule's look, a checked one the prominent colours.
    static QString plainButtonStyleSheet(ColorScheme scheme);

    Prominence prominence() const { return m_prominence; }
    void setProminence(Prominence prominence);
    const Metrics &metrics() const;
    qreal pressScale() const { return m_pressScale; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void applyLook();
    QRectF shapeRect(const QRectF &bounds) const;
    void animatePress(bool down);

    Prominence m_prominence;
    qreal m_pressScale = 1;
    QVariantAnimation *m_press = nullptr;
};
