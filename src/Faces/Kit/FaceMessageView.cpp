/*
 * Holds one message and paints it as a centred column: symbol, title, then the detail if there is
 * one. Painting first measures the wrapped texts to get the column's height, then walks y down
 * from its top, drawing each piece and stepping past it. What is drawn depends only on the stored
 * strings, the bounds and the theme's colours, and the view asks for no redraw of its own.
 */
#include "Faces/Kit/FaceMessageView.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Weather/WeatherSymbols.h"

#include <QFontMetricsF>
#include <QPainter>

FaceMessageView::FaceMessageView(QString symbol, QString title, std::optional<QString> detail)
    : m_symbol(std::move(symbol))
    , m_title(std::move(title))
    , m_detail(std::move(detail))
{}

qreal FaceMessageView::measure(const QSizeF &size)
{
    return std::min(0.62 * size.width(), size.height());
}

static QFont rounded(qreal pixels, QFont::Weight weight)
{
    QFont font(Fonts::Rounded);
    font.setPixelSize(std::max(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

void FaceMessageView::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // The fonts have to be registered before the measuring below, or the metrics could come from a
    // substitute family.
    Fonts::registerAll();
    const qreal s = measure(bounds.size());
    // Bounds with no width or no height leave nothing to size from.
    if (s <= 0)
        return;
    const qreal width = 0.7 * bounds.width();
    const qreal spacing = 0.03 * s;
    const qreal symbolSize = 0.12 * s;
    const QFont titleFont = rounded(0.055 * s, QFont::DemiBold);
    const QFont detailFont = rounded(0.034 * s, QFont::Medium);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    const QRectF titleRect = QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, width, 1e6),
                                                                   flags,
                                                                   m_title);
    QRectF detailRect;
    if (m_detail)
        detailRect = QFontMetricsF(detailFont)
                         .boundingRect(QRectF(0, 0, width, 1e6), flags, *m_detail);
    // The sum repeats the steps y takes below, so a gap changed in one place must change in the
    // other.
    qreal height = symbolSize + 0.02 * s + spacing + titleRect.height();
    if (m_detail)
        height += spacing + detailRect.height();
    // For bounds of 400 × 300, s is 248 and symbol and gaps take 42.16; with a title 20 high and
    // no detail, the column starts 31.08 above the centre.
    qreal y = bounds.center().y() - height / 2;
    const qreal left = bounds.center().x() - width / 2;

    const QColor primary = env.theme.primary.toColor();
    QColor faded = primary;
    faded.setAlphaF(0.6f);
    const QRectF symbolRect(bounds.center().x() - symbolSize / 2, y, symbolSize, symbolSize);
    // The weather set is asked first, so a name found in both sets is drawn from it; all other
    // names go to the general set.
    if (WeatherSymbols::contains(m_symbol))
        WeatherSymbols::draw(painter, symbolRect, m_symbol, faded, false);
    else
        Symbols::draw(painter, symbolRect, m_symbol, faded);
    y += symbolSize + 0.02 * s + spacing;

    // Only the pen and font change from here on, and the caller gets both back.
    painter.save();
    painter.setPen(primary);
    painter.setFont(titleFont);
    painter.drawText(QRectF(left, y, width, titleRect.height()), flags, m_title);
    y += titleRect.height() + spacing;
    if (m_detail) {
        painter.setPen(env.theme.secondary.toColor());
        painter.setFont(detailFont);
        painter.drawText(QRectF(left, y, width, detailRect.height()), flags, *m_detail);
    }
    painter.restore();
}
