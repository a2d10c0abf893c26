#pragma once

#include <QPushButton>

class QVariantAnimation;

// The brand's main call to action: a navy label on a yellow capsule as wide as offered.
class BrandCapsuleButtonStyle final : public QPushButton
{
    Q_OBJECT

public:
    static constexpr int Height = 30;
    static constexpr int FontPixels = 13;
    static constexpr qreal PressedScale = 0.97;
    static constexpr int PressMilliseconds = 100;

    explicit BrandCapsuleButtonStyle(const QString &text, QWidget *parent = nullptr);

    qreal pressScale() const { return m_pressScale; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    void animatePress(bool down);

    qreal m_pressScale = 1;
    QVariantAnimation *m_press = nullptr;
};
