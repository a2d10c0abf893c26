/*
 * Declares a laptop picture that takes its screen content as a callback, called during painting
 * with a painter already moved, scaled and clipped to the screen. The constants share one 480 by
 * 288 coordinate system, so they must change together.
 */
#pragma once

#include <QWidget>

#include <functional>

// A laptop drawn around live content: the content is laid out at the
// laptop's screen size and scaled with the drawing.
class LaptopView final : public QWidget
{
    Q_OBJECT

public:
    using Screen = std::function<void(QPainter &, const QRectF &)>;

    static constexpr QSizeF DesignSize{480, 288};
    // Works out to x = 32, y = 5.33 and a size of 416 by 260.
    static constexpr QRectF ScreenRect{480.0 / 15, 288.0 / 54, 480.0 * 13 / 15, 288.0 * 65 / 72};
    static constexpr qreal ScreenRadius = 5;
    // Starts at x = 220.67 and is 38.67 wide, so its middle falls on 240, the design's centre.
    static constexpr QRectF NotchRect{480.0 * 331 / 720,
                                      288.0 / 54,
                                      480.0 * 29 / 360,
                                      288.0 * 35 / 1296};
    static constexpr qreal NotchRadius = 3;

    LaptopView(qreal laptopWidth, Screen screen, QWidget *parent = nullptr);

    qreal laptopWidth() const { return m_width; }
    void setLaptopWidth(qreal width);
    void setScreen(Screen screen);

    QSize sizeHint() const override;
    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    static void drawLaptop(QPainter &painter);
    void drawScreen(QPainter &painter) const;
    static void drawNotch(QPainter &painter);

    qreal m_width = 0;
    // May be empty, which leaves the screen black.
    Screen m_screen;
};
