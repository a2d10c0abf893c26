/*
 * Shows the sun's day at a place as texts and as a marker on an arc. draw reads the clock once and
 * gives that date to both texts and SolarPosition::at, so the words and the arc agree. texts and
 * drawArc are static and work from their arguments alone. While no place is set, draw shows a
 * message instead and nextRedraw asks for no redraw.
 */
#include "Faces/Widgets/Time/SunTimesWidget.h"

#include "Core/Boards/WidgetKind.h"
#include "Core/Time/DurationText.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Widgets/Time/DayProgressWidget.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTimeZone>

#include <cmath>
#include <numbers>

namespace {

const QString Dash = QStringLiteral("\u2013");

} // namespace

// Returns whether anything changed, which PlacedWidget::readSettings passes on as its own result.
// The name is part of the comparison, so a new name with the same coordinates counts as a change.
bool SunTimesWidget::setPlace(const std::optional<Place> &place)
{
    if (m_place == place)
        return false;
    m_place = place;
    forget();
    return true;
}

SunTimesWidget::Texts SunTimesWidget::texts(const QDateTime &date, const Place &place, bool wide)
{
    const QLocale locale;
    // The day is worked out in date's time zone, and the times below are shown in it too. For a
    // distant place they are therefore the hours of that zone, not the local hours of the place.
    const Sun::Day day = Sun::day(date, place.latitude, place.longitude, date.timeZone());
    Texts result;
    switch (day.kind) {
    case Sun::Day::Kind::Normal:
        result.rise = TimeText::shortTime(day.sunrise.toTimeZone(date.timeZone()), wide, locale);
        result.set = TimeText::shortTime(day.sunset.toTimeZone(date.timeZone()), wide, locale);
        result.length = DurationText::compact(day.sunrise.secsTo(day.sunset));
        break;
    case Sun::Day::Kind::AlwaysUp:
        // Without a sunrise or sunset there is no time to format, so both show a dash and the
        // length is fixed: 24 h here, 0 h when the sun stays down.
        result.rise = result.set = Dash;
        result.length = QStringLiteral("24 h");
        break;
    case Sun::Day::Kind::AlwaysDown:
        result.rise = result.set = Dash;
        result.length = QStringLiteral("0 h");
        break;
    }
    const SolarPosition position = SolarPosition::at(date,
                                                     Sun::Place{place.latitude, place.longitude},
                                                     date.timeZone());
    // next stays empty when no event is known, and draw leaves out the part that would show it.
    if (position.next) {
        result.next = (position.isDay ? QStringLiteral("Sunset") : QStringLiteral("Sunrise"))
                      + QStringLiteral(" in ") + DurationText::compact(date.secsTo(*position.next));
    }
    return result;
}

Redraw SunTimesWidget::nextRedraw(const Environment &env) const
{
    // The message shown without a place does not depend on the time.
    return m_place ? TimeWidget::nextRedraw(env) : Redraw::Never;
}

void SunTimesWidget::drawArc(QPainter &painter,
                             const QRectF &rect,
                             const SolarPosition &position,
                             const Theme &theme)
{
    const qreal W = rect.width();
    const qreal H = rect.height();
    // Negated so that NaN sizes are turned away along with those too small to draw in.
    if (!(W > 1) || !(H > 1))
        return;
    // The horizon lies 86% down the rect. The arc rises 0.86 of that distance, so for H = 100 the
    // horizon is at 86, the arc is 73.96 high and its top is 12.04 below the edge, which leaves
    // room for the marker.
    const qreal y0 = rect.top() + 0.86 * H;
    const qreal cx = rect.left() + W / 2;
    const qreal rx = 0.92 * W / 2;
    const qreal ry = 0.86 * 0.86 * H;
    // Half an ellipse: t = 0 is the left end on the horizon, pi / 2 the top and pi the right end.
    // The sine is subtracted because y grows downwards.
    auto point = [&](double t) { return QPointF(cx - rx * std::cos(t), y0 - ry * std::sin(t)); };
    // Keeps the marker's angle within 0 to pi, so it cannot leave the arc at either end.
    const double progress = std::clamp(position.progress, 0.0, 1.0);
    const QColor sun = sunColour(theme);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    QPainterPath track(point(0));
    // Sixty straight pieces of 3 degrees each stand in for the curve.
    for (int i = 1; i <= 60; ++i)
        track.lineTo(point(i * std::numbers::pi / 60));
    QPen dashed(TimeText::withAlpha(theme.secondary, 0.45),
                1.5,
                Qt::CustomDashLine,
                Qt::FlatCap,
                Qt::MiterJoin);
    // Qt counts dashes in pen widths. Dividing by the width of 1.5 gives dashes 3 units long with
    // gaps of 4.
    dashed.setDashPattern({3 / 1.5, 4 / 1.5});
    dashed.setMiterLimit(10);
    painter.setPen(dashed);
    painter.drawPath(track);
    if (position.isDay) {
        QPainterPath travelled(point(0));
        // Follows the same points as the track up to the last full step; the line after the loop
        // adds the exact end. For a progress of 0.51 the loop stops at step 30 (0.5), and the
        // final piece reaches 0.51, right under the marker.
        for (int i = 1; i <= 60 && i / 60.0 <= progress; ++i)
            travelled.lineTo(point(i * std::numbers::pi / 60));
        travelled.lineTo(point(progress * std::numbers::pi));
        QPen pen(sun, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        painter.setPen(pen);
        painter.drawPath(travelled);
    }
    painter.setPen(QPen(TimeText::withAlpha(theme.secondary, 0.22), 1.5));
    painter.drawLine(QPointF(rect.left(), y0), QPointF(rect.right(), y0));
    const qreal r = 0.07 * std::min(W, H);
    const double a = progress * std::numbers::pi;
    // By night the marker keeps its sideways position from progress but sits below the horizon.
    // With its centre 1.6 r down and a radius of r, it clears the line by 0.6 r.
    const QPointF marker(cx - rx * std::cos(a),
                         position.isDay ? y0 - ry * std::sin(a) : y0 + 1.6 * r);
    // The gradient ends at the radius of the ellipse filled with it, so the glow has faded out
    // fully at the edge and shows no rim.
    QRadialGradient glow(marker, 2.4 * r);
    QColor inner = sun;
    inner.setAlphaF(position.isDay ? 0.5f : 0.15f);
    QColor outer = sun;
    outer.setAlphaF(0);
    glow.setColorAt(0, inner);
    glow.setColorAt(1, outer);
    painter.setPen(Qt::NoPen);
    painter.setBrush(glow);
    painter.drawEllipse(marker, 2.4 * r, 2.4 * r);
    painter.setBrush(position.isDay ? sun : TimeText::withAlpha(theme.secondary, 0.5));
    painter.drawEllipse(marker, r, r);
    painter.restore();
}

void SunTimesWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // This return comes before anything else reads m_place, which is dereferenced without a check
    // from here on.
    if (!m_place) {
        WidgetMessage{QStringLiteral("sunrise"),
                      QStringLiteral("No place set"),
                      QStringLiteral("Choose one in Settings \u203a Faces \u203a Weather."),
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    }
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const CardSize size = TimeText::size(l);
    const QDateTime date = m_clock.date(env);
    const QRectF area = frame.content();
    if (!date.isValid() || area.isEmpty())
        return;
    const qreal u = size.u;
    const qreal gap = 0.05 * u;
    const Theme &theme = env.theme;
    const Texts shown = texts(date, *m_place, size.wide());
    const SolarPosition position = SolarPosition::at(date,
                                                     Sun::Place{m_place->latitude,
                                                                m_place->longitude},
                                                     date.timeZone());
    // Just a wide widget passes the next event to the header. The returned rect tells where the
    // rest of the content may start.
    const QRectF head = WidgetHeader::draw(painter,
                                           area,
                                           l,
                                           symbol(WidgetKind::SunTimes),
                                           m_place->name,
                                           theme,
                                           std::nullopt,
                                           size.wide() ? shown.next : QString(),
                                           TimeText::secondary(theme));
    const QFont timeFont = TimeText::rounded(0.1 * u * 1.1, QFont::DemiBold);
    const qreal timeHeight = TimeText::height(timeFont);
    const qreal symbolSide = 0.078 * u * 1.2;
    const QFont detailFont = TimeText::rounded(0.066 * u, QFont::Medium);
    const qreal detailHeight = TimeText::height(detailFont);
    // One symbol and time; returns the width it took.
    auto time = [&](const QRectF &rect, const char *name, const QString &text) {
        const QRectF icon(rect.left(), rect.center().y() - symbolSide / 2, symbolSide, symbolSide);
        Symbols::draw(painter, icon, QString::fromLatin1(name), sunColour(theme));
        const qreal x = icon.right() + 0.078 * u * 0.35;
        // TimeText::line returns the width of the text as drawn, after any shrinking down to 0.6,
        // so the sum is the space really used. The sunset time is placed by it below.
        return symbolSide + 0.078 * u * 0.35
               + TimeText::line(painter,
                                QRectF(x,
                                       rect.top(),
                                       std::max<qreal>(0, rect.right() - x),
                                       rect.height()),
                                text,
                                timeFont,
                                theme.primary.toColor(),
                                Qt::AlignLeft | Qt::AlignVCenter,
                                0.6,
                                true);
    };
    const qreal top = head.bottom() + gap;
    const QString daylight = shown.length + QStringLiteral(" of daylight");
    if (size.wide() && !size.tall()) {
        // Wide enough for the sunrise time with its symbol or for the daylight line, whichever is
        // longer, plus 2 units to spare, but at most 45% of the area. For a width of 300 and a
        // content of 80 the column is 82; with u = 100 the arc keeps 300 - 82 - 10.5 = 207.5.
        const qreal column = std::min(area.width() * 0.45,
                                      std::max(symbolSide + 0.03 * u
                                                   + TimeText::width(timeFont, shown.rise, true),
                                               TimeText::width(detailFont, daylight))
                                          + 2);
        const QRectF arc(area.left(),
                         top,
                         std::max<qreal>(0, area.width() - column - 0.105 * u),
                         std::max<qreal>(0, area.bottom() - top));
        drawArc(painter, arc, position, theme);
        const qreal x = area.right() - column;
        const qreal stack = 2 * timeHeight + detailHeight + 2 * gap;
        // The three lines are centred on the arc's height as one block.
        qreal y = arc.center().y() - stack / 2;
        time(QRectF(x, y, column, timeHeight), "sunrise.fill", shown.rise);
        y += timeHeight + gap;
        time(QRectF(x, y, column, timeHeight), "sunset.fill", shown.set);
        y += timeHeight + gap;
        TimeText::line(painter,
                       QRectF(x, y, column, detailHeight),
                       daylight,
                       detailFont,
                       TimeText::secondary(theme));
        return;
    }
    // Reserved before the arc is sized, so that the times, and in a tall widget the line under
    // them, end at the bottom of the area when the height allows.
    const qreal bottomBlock = timeHeight + (size.tall() ? gap + detailHeight : 0);
    const QRectF arc(area.left(),
                     top,
                     area.width(),
                     std::max<qreal>(0, area.bottom() - top - bottomBlock - gap));
    drawArc(painter, arc, position, theme);
    const qreal y = arc.bottom() + gap;
    // Sunrise may use half the width at most, which leaves the other half for sunset even when the
    // text is long.
    const qreal riseWidth = time(QRectF(area.left(), y, area.width() / 2, timeHeight),
                                 "sunrise.fill",
                                 shown.rise);
    // Tall widgets share the free width on both sides of the sunset time.
    const qreal setWidth = symbolSide + 0.03 * u + TimeText::width(timeFont, shown.set, true);
    // Other widgets put sunset at the right edge. For a width of 200 with 50 for sunrise and 60
    // for sunset, a tall widget starts it at 50 + 45 = 95 and the others at 140. A gap of at least
    // 0.05 u stays in both cases; when that pushes sunset to the right, its text shrinks to fit.
    const qreal setLeft = size.tall()
                              ? area.left() + riseWidth
                                    + std::max<qreal>(0.05 * u,
                                                      (area.width() - riseWidth - setWidth) / 2)
                              : std::max(area.left() + riseWidth + 0.05 * u,
                                         area.right() - setWidth);
    time(QRectF(setLeft, y, std::max<qreal>(0, area.right() - setLeft), timeHeight),
         "sunset.fill",
         shown.set);
    if (size.tall()) {
        // The dot is added together with the next event, so it does not trail behind the daylight
        // when there is none.
        TimeText::line(painter,
                       QRectF(area.left(), y + timeHeight + gap, area.width(), detailHeight),
                       shown.next.isEmpty() ? daylight
                                            : daylight + QStringLiteral(" \u00b7 ") + shown.next,
                       detailFont,
                       TimeText::secondary(theme));
    }
}
