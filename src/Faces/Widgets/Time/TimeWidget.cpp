/*
 * Gives the time widgets their shared painting and text helpers. paint runs the virtual draw into
 * an image and shows that image again until something it was made from differs; applySettings
 * drops it when the settings change. card gathers the frame, size, date and area in one step. The
 * TimeText functions pick fonts, measure and draw lines and put hours into words by the locale.
 */
#include "Faces/Widgets/Time/TimeWidget.h"

#include "Core/Clocks/ClockHours.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/FixedDigits.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPaintDevice>
#include <QPainter>

bool TimeWidget::applySettings(const Defaults &defaults)
{
    const bool changed = readSettings(defaults);
    // paint does not compare the widget's own settings, so without this reset it would go on
    // showing the image made with the old ones.
    if (changed)
        m_kept.reset();
    return changed;
}

std::optional<TimeCard> TimeWidget::card(const QRectF &bounds, const Environment &env) const
{
    WidgetFrame frame(bounds, env);
    const CardSize size = TimeText::size(frame.layout());
    QDateTime date = m_clock.date(env);
    const QRectF area = frame.content();
    // An empty result means there is nothing to draw: no valid date or no room.
    if (!date.isValid() || area.isEmpty())
        return std::nullopt;
    // The frame and the date are moved out here, so everything read from them has to be read
    // above.
    return TimeCard{std::move(frame), size, std::move(date), area};
}

void TimeWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // A scaled painter (a preview) would resample the kept pixels: it draws afresh.
    if (!keepsPixels() || bounds.isEmpty() || painter.transform().type() > QTransform::TxTranslate) {
        // Draws straight to the target and leaves the kept image as it is.
        draw(painter, bounds, env);
        return;
    }
    // Rounds outwards to whole units, and the fraction keeps what was cut off. Bounds starting at
    // 10.25 give an image at 10 with the content drawn at 0.25 inside it, so it lands where a
    // direct draw would put it.
    const QRect rect = bounds.toAlignedRect();
    const QPointF fraction = bounds.topLeft() - QPointF(rect.topLeft());
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QDateTime moment = shownMoment(env);
    // The moment is compared on its own; the rest of the environment without it.
    Environment bare = env;
    bare.now.reset();
    // m_kept is tested first because the other tests read through it. The sizes and fractions are
    // compared exactly; a tiny difference costs no more than a new drawing.
    const bool valid = m_kept && m_kept->size == bounds.size() && m_kept->fraction == fraction
                       && m_kept->pixelRatio == ratio && m_kept->moment == moment
                       && m_kept->env == bare;
    if (!valid) {
        // The image has device pixels: 100 by 50 units at ratio 2 make 200 by 100. Setting the
        // ratio on it lets draw go on working in units.
        QImage image((QSizeF(rect.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, so it has to be cleared before anything is blended
        // onto it.
        image.fill(Qt::transparent);
        QPainter into(&image);
        into.setRenderHints(painter.renderHints());
        // draw gets the full environment with its time; the bare copy serves the comparison.
        draw(into, QRectF(fraction, bounds.size()), env);
        // The painter has to let go of the image before the image is moved into m_kept.
        into.end();
        m_kept = Kept{std::move(image), bounds.size(), fraction, ratio, moment, bare};
    }
    painter.drawImage(QPointF(rect.topLeft()), m_kept->image);
}

namespace TimeText {

QFont rounded(qreal size, QFont::Weight weight)
{
    return WidgetText::rounded(size, weight);
}

QColor withAlpha(const RGB &colour, qreal alpha)
{
    QColor result = colour.toColor();
    result.setAlphaF(float(alpha));
    return result;
}

QColor secondary(const Theme &theme)
{
    return theme.secondary.toColor();
}

CardSize size(const WidgetLayout &layout)
{
    return {layout.size.width(), layout.size.height(), layout.unit};
}

qreal width(const QFont &font, const QString &text, bool fixedDigits)
{
    const QFontMetricsF metrics(font);
    return fixedDigits ? FixedDigits::width(font, metrics, text) : metrics.horizontalAdvance(text);
}

qreal height(const QFont &font)
{
    return WidgetText::lineHeight(font);
}

qreal line(QPainter &painter,
           const QRectF &rect,
           const QString &text,
           const QFont &font,
           const QColor &colour,
           Qt::Alignment alignment,
           qreal minimumScale,
           bool fixedDigits)
{
    if (text.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0))
        return 0;
    // The returned font may be smaller than the one asked for, down to minimumScale. Measuring
    // with it gives the width really taken, capped at the rect: 55 in a rect of 40 counts as 40.
    const QFont used = WidgetText::line(painter,
                                        rect,
                                        text,
                                        font,
                                        colour,
                                        alignment,
                                        minimumScale,
                                        fixedDigits ? WidgetText::Digits::Fixed
                                                    : WidgetText::Digits::Proportional);
    return std::min(rect.width(), width(used, text, fixedDigits));
}

QString hourLabel(int hour, const QLocale &locale)
{
    const QString pattern = hourPattern(locale);
    if (!twentyFour(ClockHours::Auto, locale)) {
        // Hour 0 reads 12 with the AM text, 12 reads 12 with the PM text, and 13 reads 1.
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        return QStringLiteral("%1 %2").arg(locale.toString(twelve),
                                           hour < 12 ? locale.amText() : locale.pmText());
    }
    const QString number = locale.toString(hour);
    // The leading zero follows the locale's pattern and its own digits: 7 becomes 07 where the
    // pattern has HH and stays 7 otherwise.
    return pattern.contains(QStringLiteral("HH")) && hour < 10 ? locale.toString(0) + number
                                                               : number;
}

QString shortTime(const QDateTime &moment, bool withPeriod, const QLocale &locale)
{
    if (!moment.isValid())
        return {};
    const bool twelveHours = !twentyFour(ClockHours::Auto, locale);
    if (withPeriod)
        return DateText::time(moment.time(), locale, !twelveHours);
    const int hour = moment.time().hour();
    // Five past midnight reads 12:05 on a twelve-hour clock and 0:05 on the other. The hour is not
    // padded; the minutes are, with the locale's zero.
    const int shown = twelveHours ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    return QStringLiteral("%1:%2")
        .arg(locale.toString(shown),
             locale.toString(moment.time().minute()).rightJustified(2, locale.zeroDigit().at(0)));
}

QString dateAndTime(const QDateTime &moment, const QLocale &locale)
{
    return locale.toString(moment.date(), QLocale::LongFormat) + QStringLiteral(", ")
           + locale.toString(moment.time(), QLocale::ShortFormat);
}

} // namespace TimeText
