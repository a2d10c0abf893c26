/*
 * Draws the receive and send rates as two rows under a header and, in two of the three layouts,
 * charts their histories. paint cuts the header off the content, asks layout for the arrangement
 * and hands the remaining rectangles to drawRows and drawChart. Both get the same pair of colours,
 * so a row's arrow matches its line in the chart. Rectangles are clamped to the content as they
 * are cut, and a chart left without room is skipped.
 */
#include "Faces/Widgets/System/NetworkWidget.h"

#include "Faces/Boards/Kit/Sparkline.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Widgets/System/SystemColours.h"

#include <QPainter>

#include <algorithm>

namespace NetworkWidget {

Layout layout(const QSizeF &size, qreal unit)
{
    // Height is tested first, so 2 by 2 units is Tall although it is also wide enough for a strip;
    // 2 by 1 is Strip and 1 by 1 is Compact. A height of exactly 1.5 units is not Tall.
    if (size.height() > 1.5 * unit)
        return Layout::Tall;
    if (size.width() > 1.9 * unit)
        return Layout::Strip;
    return Layout::Compact;
}

double peak(const SystemSnapshot &s)
{
    // Starting at 1 keeps the chart's range from collapsing to nothing when both histories are
    // empty or all zero. A value that is not a number fails the comparison below and is passed
    // over.
    double top = 1;
    for (const QList<double> *history : {&s.downHistory, &s.upHistory}) {
        for (double value : *history) {
            if (value > top)
                top = value;
        }
    }
    return top;
}

// The two rate rows from the top of `rect`; returns their height.
static qreal rowsHeight(qreal u)
{
    // Two lines and the one gap between them. The font size and the gap must stay equal to those
    // in drawRows, because Strip and Compact use this height to set the rows on the bottom edge.
    return 2 * WidgetText::lineHeight(WidgetText::rounded(0.13 * u, QFont::DemiBold)) + 0.05 * u;
}

static void drawRows(QPainter &painter,
                     const QRectF &rect,
                     qreal u,
                     const SystemSnapshot &s,
                     const QColor &receive,
                     const QColor &send,
                     const QColor &text)
{
    const QFont font = WidgetText::rounded(0.13 * u, QFont::DemiBold);
    const qreal line = WidgetText::lineHeight(font);
    const qreal arrow = 0.078 * u;
    struct Row
    {
        const char *symbol;
        QString name;
        QColor colour;
        double rate;
    };
    const Row rows[] = {{"arrow.down", QStringLiteral("Down"), receive, s.down},
                        {"arrow.up", QStringLiteral("Up"), send, s.up}};
    qreal y = rect.top();
    for (const Row &row : rows) {
        // The arrow says which way; a reader hears it in words.
        DrawnTexts::label(painter, QRectF(rect.left(), y, rect.width(), line), [&]() -> QString {
            return row.name + u' ' + SystemSnapshot::rate(row.rate);
        });
        // The arrow sits on the figure's baseline.
        const qreal baseline = y + QFontMetricsF(font).ascent();
        Symbols::draw(painter,
                      QRectF(rect.left(), baseline - arrow, arrow, arrow),
                      QLatin1String(row.symbol),
                      row.colour);
        // The figure starts 0.1092 units from the left, past the arrow and a small gap. On a very
        // narrow card the width is held at 0 instead of turning negative.
        const qreal x = rect.left() + arrow + 0.0312 * u;
        WidgetText::line(painter,
                         QRectF(x, y, std::max<qreal>(0, rect.right() - x), line),
                         SystemSnapshot::rate(row.rate),
                         font,
                         text,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.6,
                         WidgetText::Digits::Fixed);
        y += line + 0.05 * u;
    }
}

static void drawChart(QPainter &painter,
                      const QRectF &rect,
                      const SystemSnapshot &s,
                      const QColor &receive,
                      const QColor &send)
{
    // The clamping in paint can leave a chart with no width or height.
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    // One range for both lines keeps them comparable: with a receive peak of 4000 and a send peak
    // of 1000, both are measured against 4000.
    const Sparkline::Range range{0, peak(s)};
    Sparkline::draw(painter, rect, s.downHistory, range, receive);
    Sparkline::draw(painter, rect, s.upHistory, range, send);
}

void paint(QPainter &painter, const QRectF &bounds, const Environment &env, const SystemSnapshot &s)
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    if (u <= 0)
        return;
    const QColor receive = env.theme.accent.toColor();
    const QColor send = SystemColours::signal(Theme::signalBlue, env.theme).toColor();
    const QColor text = env.theme.primary.toColor();

    painter.save();
    QRectF area = frame.content();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("network"),
                                           QStringLiteral("Network"),
                                           env.theme);
    // Held at the content's bottom, so a header that fills the card leaves an area of zero height,
    // not a negative one.
    area.setTop(std::min(area.bottom(), head.bottom() + 0.05 * u));
    const qreal rows = rowsHeight(u);

    switch (layout(l.size, u)) {
    case Layout::Tall: {
        drawRows(painter, area, u, s, receive, send, text);
        QRectF chart = area;
        // The rows start at the area's top here, so the chart begins one gap below their height.
        chart.setTop(std::min(area.bottom(), area.top() + rows + 0.05 * u));
        drawChart(painter, chart, s, receive, send);
        break;
    }
    case Layout::Strip: {
        // A wider strip gives the rows a smaller share, leaving more to the chart: at 4 units they
        // get 3.79 * 0.34, about 1.29, and at 2.5 units 2.29 * 0.46, about 1.05.
        const qreal share = l.size.width() > 3.2 * u ? 0.34 : 0.46;
        const qreal rowsWidth = std::max<qreal>(0, l.size.width() - 0.21 * u) * share;
        // The rows sit on the bottom edge, while the chart beside them uses the area's full
        // height.
        drawRows(painter,
                 QRectF(area.left(), area.bottom() - rows, rowsWidth, rows),
                 u,
                 s,
                 receive,
                 send,
                 text);
        QRectF chart = area;
        chart.setLeft(std::min(area.right(), area.left() + rowsWidth + 0.105 * u));
        drawChart(painter, chart, s, receive, send);
        break;
    }
    case Layout::Compact:
        // With no chart to make room for, the rows take the full width.
        drawRows(painter,
                 QRectF(area.left(), area.bottom() - rows, area.width(), rows),
                 u,
                 s,
                 receive,
                 send,
                 text);
        break;
    }
    painter.restore();
}

} // namespace NetworkWidget
