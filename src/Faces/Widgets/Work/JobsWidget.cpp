/*
 * Counts the tracked jobs by state and draws the counts as rounded tiles under a header. paint()
 * reads the store afresh, passes the list through tiles(), and splits the result into one row or
 * two depending on the card's shape. It works out each tile's rectangle and leaves the drawing to
 * drawTile(). Nothing is cached between paints, and the passing of time asks for no redraw, since
 * the counts don't depend on the clock.
 */
#include "Faces/Widgets/Work/JobsWidget.h"

#include "Core/Boards/WidgetKind.h"
#include "Core/Jobs/JobStore.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetSignal.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

JobsWidget::JobsWidget(const JobStore *jobs)
    : m_jobs(jobs)
{}

QList<JobsWidget::Tile> JobsWidget::tiles(const QList<Job> &jobs)
{
    // The order is part of the layout: paint() cuts the list after the second tile, so Running and
    // Need you form the top row when there are two.
    QList<Tile> tiles{{QStringLiteral("Running"), 0, JobState::Running},
                      {QStringLiteral("Need you"), 0, JobState::NeedsYou},
                      {QStringLiteral("Done"), 0, JobState::Done},
                      {QStringLiteral("Finished"), 0, JobState::Finished},
                      {QStringLiteral("Failed"), 0, JobState::Failed}};
    // One pass over the jobs per tile. Two jobs that need you and one that is done give 0, 2, 1,
    // 0, 0; a state without jobs keeps its tile at 0.
    for (Tile &tile : tiles)
        tile.count = int(std::count_if(jobs.begin(), jobs.end(), [&](const Job &job) {
            return job.state == tile.state;
        }));
    return tiles;
}

// Draws one tile from the bottom up: the label in a strip of fixed height, the number right above
// it. tall picks the large number and roomy the larger label; inset is the padding inside the
// tile.
static void drawTile(QPainter &painter,
                     const QRectF &rect,
                     const JobsWidget::Tile &tile,
                     qreal u,
                     qreal inset,
                     bool tall,
                     bool roomy,
                     const Theme &theme)
{
    QColor fill = theme.secondary.toColor();
    fill.setAlphaF(0.1f);
    QPainterPath shape;
    shape.addRoundedRect(rect, 0.06 * u, 0.06 * u);
    painter.fillPath(shape, fill);
    // The tile reads as one: its number, then its label.
    DrawnTexts::group(painter, rect);

    const QRectF inner = rect.adjusted(inset, inset, -inset, -inset);
    const qreal labelFrame = 0.0825 * u;
    const QFont label = WidgetText::rounded((roomy ? 0.066 : 0.04752) * u, QFont::DemiBold);
    const QFont number = WidgetText::rounded((tall ? 0.4 : 0.15) * u, QFont::Bold);
    // The number gets its full line height only if the label strip leaves that much. With a unit
    // of 100 the strip is 8.25, so an inner height of 20 leaves the number at most 11.75; a tile
    // lower than the strip leaves it 0.
    const qreal numberHeight = std::min(WidgetText::lineHeight(number),
                                        std::max<qreal>(0, inner.height() - labelFrame));
    WidgetText::line(painter,
                     QRectF(inner.left(), inner.bottom() - labelFrame, inner.width(), labelFrame),
                     tile.title,
                     label,
                     theme.secondary.toColor(),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.8);
    WidgetText::line(painter,
                     QRectF(inner.left(),
                            inner.bottom() - labelFrame - numberHeight,
                            inner.width(),
                            numberHeight),
                     QString::number(tile.count),
                     number,
                     tile.count > 0 ? signal(tile.state, theme).toColor()
                                    : theme.secondary.toColor(),
                     Qt::AlignLeft | Qt::AlignBottom,
                     0.5,
                     WidgetText::Digits::Fixed);
}

void JobsWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    if (u <= 0)
        return;
    const bool wide = l.wide();
    const bool tall = l.tall();
    // Gaps between tiles and padding within them shrink on the small card, which is neither wide
    // nor tall and has the least room.
    const qreal s = !wide && !tall ? 0.0325 * u : 0.05 * u;
    const qreal p = !wide && !tall ? 0.0275 * u : 0.05 * u;
    const QList<Tile> all = tiles(m_jobs ? m_jobs->jobs() : QList<Job>());

    painter.save();
    QRectF area = frame.content();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           symbol(WidgetKind::Jobs),
                                           QStringLiteral("Jobs"),
                                           env.theme);
    area.setTop(std::min(area.bottom(), head.bottom() + s));
    // Wide, low cards put all five in one row; other shapes use two above three.
    const QList<QList<Tile>> rows = wide && !tall ? QList<QList<Tile>>{all}
                                                  : QList<QList<Tile>>{all.mid(0, 2), all.mid(2)};
    // One gap fewer than rows is taken off before sharing the height. The floor of 0 keeps a very
    // low card from giving tiles a negative height.
    const qreal rowHeight = std::max<qreal>(0,
                                            (area.height() - s * (rows.size() - 1)) / rows.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QList<Tile> &row = rows[r];
        // Worked out per row, so both rows span the full width: at 190 with gaps of 5, two tiles
        // are 92.5 wide and three are 60.
        const qreal width = std::max<qreal>(0, (area.width() - s * (row.size() - 1)) / row.size());
        for (qsizetype i = 0; i < row.size(); ++i) {
            drawTile(painter,
                     QRectF(area.left() + i * (width + s),
                            area.top() + r * (rowHeight + s),
                            width,
                            rowHeight),
                     row[i],
                     u,
                     p,
                     tall,
                     wide || tall,
                     env.theme);
        }
    }
    painter.restore();
}
