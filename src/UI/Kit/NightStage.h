#pragma once

#include <QList>
#include <QRectF>
#include <QWidget>

// A night sky: a deep blue gradient, a fixed field of stars and a warm glow
// rising from the bottom. The same stars fall in the same places every time.
class NightStage final : public QWidget
{
    Q_OBJECT

public:
    struct Star
    {
        QRectF rect;
        qreal opacity = 0;

        friend bool operator==(const Star &, const Star &) = default;
    };

    static constexpr int StarCount = 46;
    static constexpr quint64 Seed = 7;
    static constexpr qreal GlowRadius = 280;

    explicit NightStage(QWidget *parent = nullptr);

    static QList<Star> stars(const QSizeF &size);
    static QColor skyTop();

    static void paint(QPainter &painter, const QRectF &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void drawSky(QPainter &painter, const QRectF &bounds);
    static void drawStars(QPainter &painter, const QRectF &bounds);
    static void drawGlow(QPainter &painter, const QRectF &bounds);
};
