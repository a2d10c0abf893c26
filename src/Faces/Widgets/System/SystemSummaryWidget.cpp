/*
 * Draws one snapshot of system figures as a single card: a header with the uptime, then a row each
 * for processor, memory, disk and network. `paint` takes its geometry from the frame, draws the
 * header and gives the space left under it to one of two arrangements, columns in a strip or lines
 * in a list. Both draw what `rows` returned, so the choice of rows and their texts is made in one
 * place. Nothing is kept between calls, and sizes are multiples of the layout's unit.
 */
#include "Faces/Widgets/System/SystemSummaryWidget.h"

#include "Faces/Boards/Kit/MetricCard.h"
#include "Faces/Boards/Kit/Sparkline.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Widgets/System/SystemColours.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace SystemSummaryWidget {

QList<Row> rows(const SystemSnapshot &s, const QSizeF &size, qreal unit)
{
    // A row's `fraction` is what its meter shows, and no fraction means no meter. The processor
    // may have no reading yet and then shows a dash; the network has a rate but no share of a
    // whole. The disk's text is the free space, while its meter follows `diskShare()`.
    QList<Row> rows{
        {QStringLiteral("cpu"),
         QStringLiteral("CPU"),
         s.cpu ? MetricCard::percentText(*s.cpu) : QStringLiteral("–"),
         s.cpu},
        {QStringLiteral("memorychip"),
         QStringLiteral("Memory"),
         MetricCard::percentText(s.memoryShare()),
         s.memoryShare()},
        {QStringLiteral("internaldrive"),
         QStringLiteral("Disk"),
         SystemSnapshot::bytes(s.diskFree),
         s.diskShare()},
        {QStringLiteral("arrow.down"),
         QStringLiteral("Network"),
         SystemSnapshot::rate(s.down),
         std::nullopt},
    };
    // Both limits must hold. With a unit of 100, a card 190 wide and 150 high drops a row, one 191
    // wide keeps it. The network must stay last in the list above, since it is the row that goes.
    if (size.height() <= 1.5 * unit && size.width() <= 1.9 * unit)
        rows.removeLast();
    return rows;
}

// The symbol in a frame 1.5 sizes wide, then the title; returns its width.
static qreal drawName(QPainter &painter,
                      const QPointF &topLeft,
                      qreal lineHeight,
                      qreal maxWidth,
                      const Row &row,
                      qreal size,
                      const QColor &colour)
{
    // The symbol is a square centred in the line's height but set at the left of its slot. At size
    // 10 it is 9.5 wide and the title starts 15 in, whatever the symbol.
    const qreal symbol = 0.95 * size;
    Symbols::draw(painter,
                  QRectF(topLeft.x(), topLeft.y() + (lineHeight - symbol) / 2, symbol, symbol),
                  row.symbol,
                  colour);
    const qreal x = topLeft.x() + 1.5 * size;
    const QFont font = WidgetText::rounded(size, QFont::DemiBold);
    // The floor of 0 comes before the comparison: when `maxWidth` is less than the symbol's slot,
    // the title gets no width instead of a negative one.
    const qreal width = std::min(WidgetText::width(font, row.title),
                                 std::max<qreal>(0, topLeft.x() + maxWidth - x));
    WidgetText::line(painter, QRectF(x, topLeft.y(), width, lineHeight), row.title, font, colour);
    return 1.5 * size + width;
}

void paint(QPainter &painter, const QRectF &bounds, const Environment &env, const SystemSnapshot &s)
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    // Without a unit every size below would be zero or negative. Leaving here, ahead of `save`,
    // also keeps `save` and `restore` paired.
    if (u <= 0)
        return;
    const QColor accent = env.theme.accent.toColor();
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    const QColor track = SystemColours::track(env.theme);

    painter.save();
    QRectF area = frame.content();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("gauge.with.dots.needle.67percent"),
                                           QStringLiteral("System"),
                                           env.theme,
                                           std::nullopt,
                                           SystemSnapshot::duration(s.uptime),
                                           secondary);
    // Held at the bottom edge so that a tall header on a short card leaves an empty area, not one
    // of negative height.
    area.setTop(std::min(area.bottom(), head.bottom() + 0.05 * u));
    const QList<Row> shown = rows(s, l.size, u);

    if (l.wide() && !l.tall()) {
        // Strip: one column per row, content at the bottom.
        const qreal gap = 0.105 * u;
        // Gaps lie only between columns, one fewer than there are rows: four columns in 400 with
        // gaps of 10 are (400 - 30) / 4 = 92.5 wide. `rows` gives three or four rows, so the
        // divisor is never zero.
        const qreal width = std::max<qreal>(0,
                                            (area.width() - gap * (shown.size() - 1))
                                                / shown.size());
        const qreal nameSize = 0.066 * u;
        const QFont nameFont = WidgetText::rounded(nameSize, QFont::DemiBold);
        const qreal nameLine = WidgetText::lineHeight(nameFont);
        const qreal spacing = 0.0264 * u;
        const qreal valueFrame = 0.15 * u;
        const qreal meter = 0.0264 * u;
        // The same height for every column, 0.2292 units plus the name's line, so names, values
        // and meters line up across the strip even where a meter is not drawn.
        const qreal block = nameLine + spacing + valueFrame + spacing + meter;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const Row &row = shown[i];
            const qreal x = area.left() + i * (width + gap);
            qreal y = area.bottom() - block;
            drawName(painter, {x, y}, nameLine, width, row, nameSize, secondary);
            y += nameLine + spacing;
            WidgetText::line(painter,
                             QRectF(x, y, width, valueFrame),
                             row.value,
                             WidgetText::rounded(0.12 * u, QFont::DemiBold),
                             primary,
                             Qt::AlignLeft | Qt::AlignBottom,
                             0.5,
                             WidgetText::Digits::Fixed);
            y += valueFrame + spacing;
            // A row without a figure keeps its meter's place, unseen.
            if (row.fraction)
                WidgetMeter::draw(painter, QRectF(x, y, width, meter), *row.fraction, accent, track);
        }
    } else {
        // List: each row an equal share of the height.
        const qreal entry = area.height() / std::max<qsizetype>(1, shown.size());
        const qreal size = 0.078 * u;
        const QFont valueFont = WidgetText::rounded(size, QFont::DemiBold);
        const qreal line = WidgetText::lineHeight(valueFont);
        const qreal spacing = 0.0231 * u;
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const Row &row = shown[i];
            // The chart stands where a meter would be, on tall cards only, and needs two samples
            // to make a line. The title is compared because a processor without a reading has no
            // fraction either and must not get the network's history.
            const bool chart = !row.fraction && row.title == QLatin1String("Network") && l.tall()
                               && s.downHistory.size() >= 2;
            // Height of what goes below the text line. At 0 the spacing is dropped too, so a bare
            // row is centred on its text alone.
            const qreal under = row.fraction ? 0.02376 * u : chart ? 0.22 * u : 0;
            const qreal block = line + (under > 0 ? spacing + under : 0);
            // Centres the block in its share: 40 high in a share of 60 starts 10 down. A block
            // taller than its share gives a negative offset and spreads evenly over both edges.
            qreal y = area.top() + i * entry + (entry - block) / 2;
            // The value is measured first, with the fixed digits it is drawn in, and the name gets
            // the rest. In an area 200 wide with a unit of 100, a value of 60 leaves the name 200
            // - 60 - 5 = 135.
            const qreal valueWidth = std::min(FixedDigits::width(valueFont,
                                                                 QFontMetricsF(valueFont),
                                                                 row.value),
                                              area.width());
            drawName(painter,
                     {area.left(), y},
                     line,
                     std::max<qreal>(0, area.width() - valueWidth - 0.05 * u),
                     row,
                     size,
                     secondary);
            WidgetText::line(painter,
                             QRectF(area.right() - valueWidth, y, valueWidth, line),
                             row.value,
                             valueFont,
                             primary,
                             Qt::AlignRight | Qt::AlignVCenter,
                             0.5,
                             WidgetText::Digits::Fixed);
            y += line + spacing;
            if (row.fraction)
                WidgetMeter::draw(painter,
                                  QRectF(area.left(), y, area.width(), under),
                                  *row.fraction,
                                  accent,
                                  track);
            else if (chart)
                Sparkline::draw(painter,
                                QRectF(area.left(), y, area.width(), under),
                                s.downHistory,
                                std::nullopt,
                                accent);
        }
    }
    painter.restore();
}

} // namespace SystemSummaryWidget
