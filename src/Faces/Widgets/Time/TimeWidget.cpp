#include "Faces/Widgets/Time/TimeWidget.h"

#include "Core/Clocks/ClockHours.h"
#include "Core/Time/DateText.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/FixedDigits.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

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
    if (hasDayPeriod(pattern)) {
        const int twelve = hour % 12 == 0 ? 12 : hour % 12;
        return QStringLiteral("%1 %2").arg(locale.toString(twelve),
                                           hour < 12 ? locale.amText() : locale.pmText());
    }
    const QString number = locale.toString(hour);
    return pattern.contains(QStringLiteral("HH")) && hour < 10 ? locale.toString(0) + number
                                                               : number;
}

QString shortTime(const QDateTime &moment, bool withPeriod, const QLocale &locale)
{
    if (!moment.isValid())
        return {};
    if (withPeriod)
        return DateText::time(moment.time(), locale, !hasDayPeriod(hourPattern(locale)));
    return QStringLiteral("%1:%2")
        .arg(moment.time().hour() % 12 == 0 && hasDayPeriod(hourPattern(locale))
                 ? 12
                 : (hasDayPeriod(hourPattern(locale)) ? moment.time().hour() % 12
                                                      : moment.time().hour()))
        .arg(moment.time().minute(), 2, 10, QLatin1Char('0'));
}

} // namespace TimeText
