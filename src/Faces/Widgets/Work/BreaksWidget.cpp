/*
 * Draws the break record, with its parts chosen by the card's shape. paint() reads today's figures
 * and the streak for one moment, draws the header, and then places the parts through a few local
 * lambdas that share the area, the unit and the colours. Tall cards are filled from the bottom up,
 * with the ring taking what is left; low cards put the ring at the left or, if narrow, show it
 * alone. The interval set through setEvery() enters only the balance that the ring shows.
 */
#include "Faces/Widgets/Work/BreaksWidget.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetStat.h"
#include "Faces/Breaks/BreakFace.h"
#include "Faces/Breaks/BreakFaceParts.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"

#include <QPainter>

#include <algorithm>

BreaksWidget::BreaksWidget(const BreakController *breaks)
    : m_breaks(breaks)
{}

bool BreaksWidget::setEvery(int minutes)
{
    // exchange() stores the new value and hands back the old one, so storing and comparing are one
    // step.
    return std::exchange(m_every, minutes) != minutes;
}

bool BreaksWidget::applySettings(const Defaults &defaults)
{
    // Clamped while still 64 bits wide, so that the narrowing to int can't wrap. setEvery() itself
    // takes any value as it comes.
    return setEvery(int(std::clamp<qint64>(defaults.integer(BreakSettings::Every), 0, 10000)));
}

void BreaksWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    const QDateTime now = env.moment();
    if (u <= 0 || !now.isValid())
        return;
    static const BreakStats none;
    const BreakStats &stats = m_breaks ? m_breaks->stats() : none;
    const BreakDay day = stats.day(now);
    // The interval is held in minutes and passed on in seconds: 20 becomes 1200. The result may be
    // none, and the ring is handed that as it is.
    const std::optional<int> balance = day.balance(double(m_every) * 60);
    QColor faint = env.theme.secondary.toColor();
    faint.setAlphaF(0.22f);
    const QColor accent = env.theme.accent.toColor();
    const bool wide = l.wide();
    const qreal W = l.size.width();
    const qreal H = l.size.height();

    struct Stat
    {
        QString caption;
        QString value;
    };
    const Stat screen{QStringLiteral("Screen time"), screenTimeText(day.screen)};
    const Stat taken{QStringLiteral("Breaks taken"),
                     BreakFace::breaksTakenText(day.taken, day.skipped)};
    const Stat longest{QStringLiteral("Longest session"), screenTimeText(day.longest)};

    painter.save();
    QRectF area = frame.content();
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           QStringLiteral("flame.fill"),
                                           BreakFace::streakText(stats.streak(now)),
                                           env.theme);
    // The lambdas below capture area by reference and measure down to its bottom, so the header's
    // share has to come off before they run.
    area.setTop(std::min(area.bottom(), head.bottom() + 0.05 * u));
    // Draws the balance ring around a centre and attaches its spoken label to the same square. A
    // card too small for a ring passes side 0 and gets neither.
    const auto ring = [&](QPointF centre, qreal side) {
        if (side <= 0)
            return;
        const BalanceRing balanceRing{balance, side, accent, faint, env.theme.primary.toColor()};
        balanceRing.paint(painter, centre);
        DrawnTexts::label(painter,
                          QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side),
                          [&]() -> QString { return balanceRing.accessibleLabel(); });
    };
    // Stacks any number of captioned figures downwards; callers pass one, two or three. Each
    // starts below the height the one before really used.
    const auto stats3 = [&](QPointF topLeft, qreal width, QList<Stat> list, qreal spacing) {
        qreal y = topLeft.y();
        for (const Stat &stat : list) {
            const QRectF used = WidgetStat::draw(painter,
                                                 QRectF(topLeft.x(), y, width, area.bottom() - y),
                                                 l,
                                                 stat.caption,
                                                 stat.value,
                                                 env.theme);
            // A caption and its value are heard together.
            DrawnTexts::group(painter, used);
            y = used.bottom() + spacing;
        }
    };
    // The height of such a stack, needed beforehand to centre it: three figures with gaps of 5
    // take three heights plus 10. The spacing must be the one given to stats3, or the block sits
    // off centre.
    const auto statsHeight = [&](int count, qreal spacing) {
        return count * WidgetStat::height(l) + (count - 1) * spacing;
    };
    const auto weekDots = [&](qreal side) {
        WeekDots dots{stats.week(now), now, side, accent, env.theme.secondary.toColor()};
        return dots;
    };
    // Each day is heard by its whole name and how its breaks went.
    const auto paintDots = [&](const WeekDots &dots, QPointF topLeft) {
        dots.paint(painter, topLeft);
        for (qsizetype i = 0; i < dots.week.size(); ++i)
            DrawnTexts::label(painter, dots.cell(i, topLeft), [&]() -> QString {
                return WeekDots::dayLabel(dots.week[i]);
            });
    };

    if (l.tall()) {
        // The width caps the dots on slim cards: with a unit of 100 and a card 100 wide, 79 / 10 =
        // 7.9 wins over 14.
        const qreal dotsSide = std::min(0.14 * u, std::max<qreal>(0, W - 0.21 * u) / 10);
        const WeekDots dots = weekDots(dotsSide);
        const QSizeF dotsSize = dots.size();
        paintDots(dots,
                  QPointF(area.center().x() - dotsSize.width() / 2,
                          area.bottom() - dotsSize.height()));
        // The lower edge of the space still free. It moves up past the dots, and on narrow cards
        // past the screen time too, before the ring is sized.
        qreal bottom = area.bottom() - dotsSize.height() - 0.05 * u;
        if (!wide) {
            const qreal height = WidgetStat::height(l);
            stats3({area.left(), bottom - height}, area.width(), {screen}, 0);
            bottom -= height + 0.05 * u;
        }
        const qreal inner = H - 0.21 * u;
        // The smaller of a share of the height and a share of the width. With a unit of 100, a
        // narrow card of 100 by 200 compares 0.56 * 179 = 100.24 with 0.9 * 79 = 71.1 and takes
        // 71.1. Wide cards use 0.52 of the width to leave room for the figures.
        qreal side = inner < 0 ? 0
                               : std::min(0.56 * inner,
                                          std::max<qreal>(0, W - 0.21 * u) * (wide ? 0.52 : 0.9));
        // The ring may not run into the header or the parts below. The upper limit is held at 0 or
        // more because clamp() needs its bounds in order.
        side = std::clamp<qreal>(side, 0, std::max<qreal>(0, bottom - area.top()));
        const qreal middle = area.top() + (bottom - area.top()) / 2;
        if (wide) {
            ring({area.left() + side / 2, middle}, side);
            const qreal block = statsHeight(3, 0.05 * u);
            stats3({area.left() + side + 0.105 * u, middle - block / 2},
                   std::max<qreal>(0, area.width() - side - 0.105 * u),
                   {screen, taken, longest},
                   0.05 * u);
        } else {
            ring({area.center().x(), middle}, side);
        }
    } else {
        // With a unit of 100, a card 100 high gives 79 - 9.75 - 5 = 64.25.
        const qreal side = std::max<qreal>(0,
                                           std::max<qreal>(0, H - 0.21 * u) - 0.0975 * u - 0.05 * u);
        const qreal middle = area.center().y();
        if (wide) {
            ring({area.left() + side / 2, middle}, side);
            const qreal block = statsHeight(2, 0.03 * u);
            // The figures take 60 % of the width beside the ring, even on a card too narrow for
            // the dots; the rest is where the dots go.
            stats3({area.left() + side + 0.105 * u, middle - block / 2},
                   std::max<qreal>(0, area.width() - side - 0.105 * u) * 0.6,
                   {screen, taken},
                   0.03 * u);
            // The dots join only on very wide cards: with a unit of 100, from just over 320.
            if (W > 3.2 * u) {
                const WeekDots dots = weekDots(0.11 * u);
                const QSizeF size = dots.size();
                paintDots(dots, QPointF(area.right() - size.width(), middle - size.height() / 2));
            }
        } else {
            ring(area.center(), side);
        }
    }
    painter.restore();
}
