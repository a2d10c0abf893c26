/*
 * Draws a clock dial and places the date according to the card's shape: as a caption below, as a
 * column on the right, or inside the dial. `entry` picks the moment to draw and `nextRedraw` the
 * pace, both from a hands timeline built with the same arguments, so a repaint falls due when the
 * drawn moment changes. A fixed clock overrides both.
 */
#include "Faces/Widgets/Time/AnalogClockWidget.h"

#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Widgets/Time/DayParts.h"
#include "Faces/Widgets/Time/WidgetDial.h"

#include <QLocale>
#include <QTimeZone>

AnalogClockWidget::Layout AnalogClockWidget::layout(const CardSize &size)
{
    // Tall is tested first, so a card that is tall and merely wide still stacks its caption under
    // the dial; only an extra wide one goes on to the wide layout.
    if (size.tall() && !size.extraWide())
        return Layout::Tall;
    return size.wide() ? Layout::Wide : Layout::Small;
}

QDateTime AnalogClockWidget::entry(const Environment &env) const
{
    if (m_clock.fixed)
        return *m_clock.fixed;
    // The arguments must match those in `nextRedraw`, otherwise the hands would move at another
    // pace than the repaints.
    return ClockTimeline::handsTimeline(false, env.isCurrentFace).entry(env.moment());
}

Redraw AnalogClockWidget::nextRedraw(const Environment &env) const
{
    // A fixed moment does not change, so there is nothing to repaint for.
    if (m_clock.fixed)
        return Redraw::Never;
    return ClockTimeline::handsTimeline(false, env.isCurrentFace).redraw();
}

QString AnalogClockWidget::accessibleName(const Environment &env) const
{
    const QDateTime date = m_clock.date(env);
    return date.isValid() ? TimeText::dateAndTime(date, QLocale()) : QString();
}

void AnalogClockWidget::draw(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env);
    const CardSize size = TimeText::size(frame.layout());
    const QDateTime date = entry(env);
    const QRectF area = frame.content();
    if (!date.isValid() || area.isEmpty())
        return;
    const QLocale locale;
    const qreal u = size.u;
    const QDate day = date.date();
    // The last field is the text inside the dial. It stays empty except in the small layout, which
    // has no other place for the date.
    WidgetDial dial{date, date.timeZone(), {}};
    switch (layout(size)) {
    case Layout::Tall: {
        const QFont capsFont = WidgetCaps::font(0.078 * u);
        const QFont dateFont = TimeText::rounded(0.1 * u, QFont::DemiBold);
        const QString weekday = WidgetCaps::shown(
            DateText::weekdayName(DateText::weekday(day), locale, DateText::Width::Full));
        const QString month = DateText::date(day, locale, QStringLiteral("MMMMd"));
        const qreal gap = 0.5 * 0.078 * u;
        // The caption's width at full size, measured before any font is scaled.
        const qreal natural = TimeText::width(capsFont, weekday) + gap
                              + TimeText::width(dateFont, month);
        // The caption shrinks as a whole, to 0.6 at most, then cuts short.
        const qreal scale = std::clamp(area.width() / std::max<qreal>(1, natural), 0.6, 1.0);
        const QFont caps = WidgetCaps::font(0.078 * u * scale);
        const QFont date2 = TimeText::rounded(0.1 * u * scale, QFont::DemiBold);
        const qreal captionHeight = TimeText::height(date2);
        const qreal spacing = 0.8 * 0.105 * u;
        dial.paint(painter,
                   QRectF(area.left(),
                          area.top(),
                          area.width(),
                          std::max<qreal>(0, area.height() - captionHeight - spacing)),
                   env.theme);
        // Measured again with the scaled fonts, whose widths need not shrink exactly in
        // proportion. The cap at the area's width keeps the centred start from falling left of the
        // area.
        const qreal widthNow = std::min(area.width(),
                                        TimeText::width(caps, weekday) + gap * scale
                                            + TimeText::width(date2, month));
        qreal x = area.center().x() - widthNow / 2;
        const qreal y = area.bottom() - captionHeight;
        // The line returns the width it used, which places the month right after the weekday.
        x += TimeText::line(painter,
                            QRectF(x, y, area.right() - x, captionHeight),
                            weekday,
                            caps,
                            env.theme.accent.toColor());
        x += gap * scale;
        TimeText::line(painter,
                       QRectF(x, y, std::max<qreal>(0, area.right() - x), captionHeight),
                       month,
                       date2,
                       TimeText::secondary(env.theme));
        break;
    }
    case Layout::Wide: {
        // The column is painted first because the size it returns decides the dial's room. In an
        // area of 300 by 150 with a unit of 100, a column 120 wide leaves 169.5, so the height of
        // 150 sets the side.
        const QSizeF room = DateColumn{day, u}.paintAtRight(painter, area, env.theme, locale);
        const qreal side = std::min(area.height(),
                                    std::max<qreal>(0, area.width() - room.width() - 0.105 * u));
        dial.paint(painter,
                   QRectF(area.left(), area.center().y() - side / 2, side, side),
                   env.theme);
        break;
    }
    case Layout::Small:
        dial.complication = locale.toUpper(DateText::date(day, locale, QStringLiteral("EEEd")));
        dial.paint(painter, area, env.theme);
        break;
    }
}
