/*
 * Reads the break statistics afresh on each paint and turns them into two figures and a bar chart,
 * so the widget keeps no state beyond the pointer it was given. Today's figure comes from the day
 * at the environment's moment, the average and the bars from the week around the same moment.
 * Wide, low cards put the figures at the bottom left with the chart beside them; other shapes
 * stack figure and chart, and only tall ones have room for the average line.
 */
#include "Faces/Widgets/Work/ScreenTimeWidget.h"

#include "Core/Boards/WidgetKind.h"
#include "Core/Breaks/BreakController.h"
#include "Faces/Boards/Kit/WidgetBars.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"

#include <QLocale>
#include <QPainter>

#include <algorithm>

ScreenTimeWidget::ScreenTimeWidget(const BreakController *breaks)
    : m_breaks(breaks)
{}

// Days without screen time lower neither the sum nor the divisor: 7200, 0 and 3600 seconds give
// 10800 / 2 = 5400, not 3600. A negative value counts as an empty day.
double ScreenTimeWidget::average(const QList<BreakStats::Dated> &week)
{
    double sum = 0;
    int counted = 0;
    for (const BreakStats::Dated &dated : week) {
        sum += std::max(0.0, dated.day.screen);
        if (dated.day.screen > 0)
            ++counted;
    }
    // With no counted day the sum is 0, which avoids dividing 0 by 0; with one day the sum already
    // is the average.
    return counted >= 2 ? sum / counted : sum;
}

void ScreenTimeWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    const QDateTime moment = env.moment();
    // Leaves before painter.save(), so the early return needs no matching restore.
    if (u <= 0 || !moment.isValid())
        return;
    // An empty record stands in when there is no controller, so the card still draws its layout
    // through the same path.
    static const BreakStats none;
    const BreakStats &stats = m_breaks ? m_breaks->stats() : none;
    const QList<BreakStats::Dated> week = stats.week(moment);
    const QString today = screenTimeText(stats.day(moment).screen);
    const QString averageLine = QStringLiteral("Daily average ") + screenTimeText(average(week));
    QList<double> values;
    QStringList labels;
    const QLocale locale;
    // Both lists grow in the same pass, so a bar and its day name share an index.
    for (const BreakStats::Dated &dated : week) {
        values.append(std::max(0.0, dated.day.screen));
        labels.append(
            locale.standaloneDayName(dated.date.date().dayOfWeek(), QLocale::NarrowFormat));
    }
    QColor faint = env.theme.secondary.toColor();
    faint.setAlphaF(0.35f);
    const QColor accent = env.theme.accent.toColor();
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();

    painter.save();
    QRectF area = frame.content();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           symbol(WidgetKind::ScreenTime),
                                           QStringLiteral("Screen Time"),
                                           env.theme);
    // The gap under the header may not push the top past the bottom, or a very short card would
    // get a negative height.
    area.setTop(std::min(area.bottom(), head.bottom() + 0.05 * u));
    const QFont small = WidgetText::rounded(0.066 * u, QFont::Medium);
    const qreal smallLine = WidgetText::lineHeight(small);
    const auto bars = [&](const QRectF &rect) {
        if (rect.width() > 0 && rect.height() > 0) {
            // The bars are a picture of the week; the figures say it.
            DrawnTexts::hide(painter, rect);
            WidgetBars::draw(
                painter, rect, values, labels, std::nullopt, accent, faint, l, primary, secondary);
        }
    };

    if (l.wide() && !l.tall()) {
        const QFont big = WidgetText::rounded(0.32 * u, QFont::DemiBold);
        const qreal bigLine = WidgetText::lineHeight(big);
        // The column is as wide as its wider text but takes at most half the area. With an area of
        // 300 and u of 150 that is 150, which after the gap of 15.75 leaves 134.25 for the chart.
        const qreal width = std::min(area.width() * 0.5,
                                     std::max(WidgetText::width(big, today),
                                              WidgetText::width(small, averageLine)));
        WidgetText::line(painter,
                         QRectF(area.left(), area.bottom() - smallLine - bigLine, width, bigLine),
                         today,
                         big,
                         primary,
                         Qt::AlignLeft | Qt::AlignBottom,
                         0.6,
                         WidgetText::Digits::Fixed);
        WidgetText::line(painter,
                         QRectF(area.left(), area.bottom() - smallLine, width, smallLine),
                         averageLine,
                         small,
                         secondary);
        QRectF chart = area;
        // Stops at the right edge, so a narrow card yields an empty rectangle, which bars() skips.
        chart.setLeft(std::min(area.right(), area.left() + width + 0.105 * u));
        bars(chart);
    } else {
        const bool tall = l.tall();
        const QFont big = WidgetText::rounded((tall ? 0.32 : 0.248) * u, QFont::DemiBold);
        const qreal bigLine = WidgetText::lineHeight(big);
        qreal y = area.top();
        WidgetText::line(painter,
                         QRectF(area.left(), y, area.width(), bigLine),
                         today,
                         big,
                         primary,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.6,
                         WidgetText::Digits::Fixed);
        y += bigLine + 0.05 * u;
        if (tall) {
            WidgetText::line(painter,
                             QRectF(area.left(), y, area.width(), smallLine),
                             averageLine,
                             small,
                             secondary);
            y += smallLine + 0.05 * u;
        }
        // The chart gets whatever height the texts left over, down to zero, where nothing is
        // drawn.
        bars(QRectF(area.left(), y, area.width(), std::max<qreal>(0, area.bottom() - y)));
    }
    painter.restore();
}
