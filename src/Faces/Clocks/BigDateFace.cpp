/*
 * Shows the date as three lines of text whose sizes follow from the bounds. paint asks texts for
 * the strings in the current locale, hands them to layout for fonts and baselines, and draws the
 * result through the cached lines in m_lines. The font setting is the one input kept between
 * paints, and it styles the two word lines but not the day number.
 */
#include "Faces/Clocks/BigDateFace.h"

#include "Core/Settings/Defaults.h"
#include "Core/Time/DateText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QFontMetricsF>
#include <QLocale>

namespace {

// These index lines and baselines in Layout as well as m_lines, so the order has to be the same in
// all three.
enum Line { Day, Weekday, Month };

} // namespace

BigDateFace::BigDateFace(ClockFont font)
    : m_font(font)
{
    Fonts::registerAll();
}

bool BigDateFace::readSettings(const Defaults &defaults)
{
    // Only the font counts here: a change to another clock option still returns false.
    return setFont(ClockOptions::read(defaults).font);
}

bool BigDateFace::setFont(ClockFont font)
{
    if (m_font == font)
        return false;
    m_font = font;
    return true;
}

BigDateFace::Texts BigDateFace::texts(const Environment &env) const
{
    const QDate date = env.moment().date();
    // The empty day string is what paint tests to draw nothing.
    if (!date.isValid())
        return {};
    const QLocale locale;
    return {locale.toString(date.day()),
            DateText::weekdayName(DateText::weekday(date), locale, DateText::Width::Full),
            DateText::date(date, locale, QStringLiteral("MMMMy"))};
}

BigDateFace::Layout BigDateFace::layout(const QRectF &bounds,
                                        qreal typeScale,
                                        const Texts &texts) const
{
    Layout result;
    // An area of 800 by 480 at scale 1 gives S = min(400, 432) = 400 and a margin of 38.4.
    const qreal S = qMin(0.5 * bounds.width(), 0.9 * bounds.height()) * typeScale;
    const qreal m = 0.08 * qMin(bounds.width(), bounds.height());
    result.size = S;
    result.margin = m;
    const QRectF inset = bounds.adjusted(m, m, -m, -m);

    QFont day = font(Fonts::Rounded, S, QFont::Bold);
    result.lines[Day] = ClockTextLine::fit(day, texts.day, inset.width(), 0.4);
    // Figures have no descenders: centre their cap height, and keep it
    // inside the inset on a short, wide area.
    qreal cap = QFontMetricsF(result.lines[Day].font).capHeight();
    if (cap > inset.height() && cap > 0) {
        day = result.lines[Day].font;
        // Cutting to a whole pixel size rounds down, so the figures do not grow past the inset
        // again; the floor of 1 keeps the size valid. The line must be measured anew, as its width
        // sets the right-aligned baseline below.
        day.setPixelSize(qMax(1, int(day.pixelSize() * inset.height() / cap)));
        result.lines[Day] = ClockTextLine::measure(day, texts.day);
        cap = QFontMetricsF(day).capHeight();
    }
    result.baselines[Day] = QPointF(inset.right() - result.lines[Day].width,
                                    inset.center().y() + cap / 2);

    // The word lines shrink together.
    qreal scale = 1;
    // Both lines share one scale, so their proportion of 0.13 to 0.085 holds. The wider one
    // decides: 1000 in an inset of 723.2 gives 0.7232 * 0.99, about 0.716. The extra hundredth is
    // slack, because text widths need not follow the size exactly, and further rounds correct what
    // remains. Below half size the lines are not shrunk.
    for (int attempt = 0; attempt < 5; ++attempt) {
        result.lines[Weekday] = ClockTextLine::measure(clockFont(m_font,
                                                                 ClockTextRole::Detail,
                                                                 scale * 0.13 * S,
                                                                 QFont::Bold),
                                                       texts.weekday);
        result.lines[Month] = ClockTextLine::measure(clockFont(m_font,
                                                               ClockTextRole::Detail,
                                                               scale * 0.085 * S,
                                                               QFont::Medium),
                                                     texts.month);
        const qreal width = qMax(result.lines[Weekday].width, result.lines[Month].width);
        if (width <= inset.width() || scale <= 0.5)
            break;
        scale = qMax<qreal>(0.5, scale * inset.width() / width * 0.99);
    }
    // A line still too wide is cut instead: a minimum scale of 1.0 rules out more shrinking, and
    // the other line stays whole.
    for (int i : {Weekday, Month}) {
        if (result.lines[i].width > inset.width())
            result.lines[i] = ClockTextLine::fit(result.lines[i].font,
                                                 result.lines[i].text,
                                                 inset.width(),
                                                 1.0);
    }
    result.baselines[Weekday] = QPointF(inset.left(), inset.top() + result.lines[Weekday].ascent);
    result.baselines[Month] = QPointF(inset.left(),
                                      inset.top() + result.lines[Weekday].height()
                                          + 0.02 * S * scale + result.lines[Month].ascent);
    return result;
}

QString BigDateFace::accessibleName(const Environment &env) const
{
    const QDateTime moment = env.moment();
    return moment.isValid() ? QLocale().toString(moment.date(), QLocale::LongFormat) : QString();
}

void BigDateFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const Texts shown = texts(env);
    if (shown.day.isEmpty() || bounds.isEmpty())
        return;
    const Layout lines = layout(bounds, env.faceTypeScale, shown);
    // A ClockTextLine holds one image, so each line needs its own; sharing one would render it
    // again at every draw. The number goes first, leaving the words on top where they meet.
    m_lines[Day].draw(painter, lines.baselines[Day], lines.lines[Day], colour(env.theme.accent));
    m_lines[Weekday].draw(painter,
                          lines.baselines[Weekday],
                          lines.lines[Weekday],
                          colour(env.theme.primary));
    m_lines[Month].draw(painter,
                        lines.baselines[Month],
                        lines.lines[Month],
                        colour(env.theme.secondary));
}

// The text changes only with the date, and a minute's tick also picks up midnight.
Redraw BigDateFace::nextRedraw(const Environment &) const
{
    return Redraw::NextMinute;
}
