#pragma once

#include "Core/Time/Spring.h"
#include "UI/Kit/ColorScheme.h"

#include <QPushButton>
#include <QRectF>

class QVariantAnimation;

// The application's capsule button. The main call to action is a navy label
// on a yellow capsule as wide as offered; the others are sized to their
// label, prominent ones in the brand colours, quiet ones in the text colour.
// A button may carry a key, written over its trailing edge as a menu writes
// an item's shortcut.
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
    // The key: its size, its inset from the trailing edge and the least room
    // between it and the label.
    static constexpr int KeyPixels = 11;
    static constexpr int KeyInset = 12;
    static constexpr int KeyGap = 8;

    // Where the label and the key go in a capsule, from their measured
    // widths: the label centred on the capsule while that clears the key, else
    // centred in the room the key leaves; the key elided to the room the
    // label leaves.
    struct Places
    {
        QRectF label;
        QRectF key;
        QString keyText;
    };

    CapsuleButton(const QString &text, Prominence prominence, QWidget *parent = nullptr);

    // A style sheet that gives every plain push button below a widget the
    // quiet capsule's look, a checked one the prominent colours.
    static QString plainButtonStyleSheet(ColorScheme scheme);

    Prominence prominence() const { return m_prominence; }
    QString key() const { return m_key; }
    void setKey(const QString &key);
    Places places(const QRectF &bounds) const;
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
    QFont keyFont() const;

    Prominence m_prominence;
    QString m_key;
    qreal m_pressScale = 1;
    QVariantAnimation *m_press = nullptr;
};
