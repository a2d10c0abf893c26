/*
 * Declares a fixed-size badge whose look follows from a symbol name and one size, and which can
 * also be painted into another painter's bounds.
 */
#pragma once

#include <QWidget>

// A navy rounded square with a yellow symbol, the brand's app-icon motif.
class IconBadge final : public QWidget
{
    Q_OBJECT

public:
    // Both fractions are of the badge's size: at 50, the corner radius is 13 and the symbol's box
    // is 23 wide.
    static constexpr qreal CornerFraction = 0.26;
    static constexpr qreal SymbolFraction = 0.46;

    IconBadge(const QString &systemImage, qreal size, QWidget *parent = nullptr);

    const QString &systemImage() const { return m_systemImage; }
    qreal badgeSize() const { return m_size; }

    QSize sizeHint() const override;
    void paint(QPainter &painter, const QRectF &bounds) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawSymbol(QPainter &painter, const QRectF &square) const;

    QString m_systemImage;
    qreal m_size = 0;
};
