/*
 * Holds the helpers the clock looks share: wording the time for accessibility, building colours
 * and fonts, and turning dial angles into points. Apart from accessibleName they are static and
 * use only their arguments and the default locale.
 */
#include "Faces/Clocks/ClockLook.h"

#include "Faces/Kit/Environment.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <numbers>

QString ClockLook::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    return moment.isValid() ? shortTime(moment.time(), QLocale()) : QString();
}

QString ClockLook::dateAndTimeName(const Environment &env)
{
    const QDateTime moment = env.moment();
    if (!moment.isValid())
        return {};
    const QLocale locale;
    return locale.toString(moment.date(), QLocale::LongFormat) + QStringLiteral(", ")
           + shortTime(moment.time(), locale);
}

QString ClockLook::shortTime(const QTime &time, const QLocale &locale)
{
    // The C locale's short form still has the seconds.
    QString format = locale.timeFormat(QLocale::ShortFormat);
    // "HH:mm:ss" becomes "HH:mm"; a format without this part stays as it is.
    format.remove(QLatin1String(":ss"));
    return locale.toString(time, format);
}

QColor ClockLook::colour(const RGB &rgb, qreal opacity)
{
    // The opacity replaces the alpha outright and is clamped, so 1.5 counts as 1.
    QColor result = rgb.toColor();
    result.setAlphaF(float(qBound<qreal>(0, opacity, 1)));
    return result;
}

QFont ClockLook::font(const QString &family,
                      qreal pixelSize,
                      QFont::Weight weight,
                      qreal letterSpacing)
{
    QFont result(family);
    // Qt takes only pixel sizes above zero, hence the floor of 1 for tiny layouts.
    result.setPixelSize(qMax(1, qRound(pixelSize)));
    result.setWeight(weight);
    if (letterSpacing != 0)
        result.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return result;
}

ClockReading ClockLook::reading(const QDateTime &moment, ClockHours hours)
{
    return ClockReading::at(moment, twentyFour(hours, QLocale()), moment.timeZone());
}

ClockTextLine::Fit ClockLook::fit(const QFont &font,
                                  const QString &text,
                                  qreal width,
                                  qreal minimumScale,
                                  ClockTextLine::Digits digits)
{
    // Margins can eat up a narrow area, so a zero or negative width is raised to 1.
    return ClockTextLine::fit(font, text, qMax<qreal>(1, width), minimumScale, digits);
}

QPointF ClockLook::polar(const QPointF &centre, qreal angle, qreal distance)
{
    // Taking off 90 turns angle 0 from three o'clock to twelve: distance 10 gives (0, -10), and
    // angle 90 gives (10, 0).
    const qreal theta = (angle - 90) * std::numbers::pi / 180;
    return centre + QPointF(distance * std::cos(theta), distance * std::sin(theta));
}
