/*
 * Counts down to the next break with a ring, a symbol and the time left. paint() asks next() for
 * the coming break; if there is none it shows a message and stops. Otherwise it prepares the time
 * text and the ring's scale once and lays them out either side by side, on wide, low cards, or
 * stacked under a header. Both layouts draw the ring through drawRing(), which gets its fill from
 * fraction().
 */
#include "Faces/Widgets/Work/NextBreakWidget.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakPlan.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Symbols.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

NextBreakWidget::NextBreakWidget(const BreakController *breaks)
    : m_breaks(breaks)
{}

// None without a controller, while breaks are off, or for an invalid moment. The pointer is tested
// first because the phase is read through it. The plan is read from the settings on each call, so
// a changed setting counts from the next paint.
std::optional<BreakClock::Next> NextBreakWidget::next(const QDateTime &moment) const
{
    if (!m_breaks || m_breaks->phase().is(BreakPhase::State::Off) || !moment.isValid())
        return std::nullopt;
    return m_breaks->clock().effectiveNext(BreakPlan::read(m_breaks->defaults()), moment);
}

double NextBreakWidget::every() const
{
    // In seconds, like the time left it is compared with; without a controller it falls back to
    // 1200, which is 20 minutes.
    return m_breaks ? BreakPlan::read(m_breaks->defaults()).every : 1200;
}

QString NextBreakWidget::timeText(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up here and not
    // in the conversion below.
    if (!(seconds > 0))
        return QStringLiteral("Now");
    // Rounded up, so a started minute counts in full: 61 seconds read "2 min" and half a second "1
    // min". The cap keeps a huge or infinite value within what qint64 can hold.
    return QStringLiteral("%1 min").arg(qint64(std::ceil(std::min(seconds, 1e12) / 60)));
}

QString NextBreakWidget::title(BreakKind kind)
{
    return kind == BreakKind::Stretch ? QStringLiteral("Stretch break")
                                      : QStringLiteral("Eye break");
}

double NextBreakWidget::fraction(double seconds, double every)
{
    // The share of the interval still to go, so the ring empties as the break comes near: 300 of
    // 1200 seconds give 0.25. An interval below one second counts as one, which rules out a
    // division by zero, and a break further off than the interval shows a full ring.
    return std::clamp(seconds / std::max(1.0, every), 0.0, 1.0);
}

QString NextBreakWidget::accessibleLabel(const BreakClock::Next &next)
{
    return title(next.kind) + QStringLiteral(" in ") + timeText(next.seconds);
}

// Draws the ring and centres the symbol for the kind of break in the inner rectangle that
// WidgetRing returns. Both kinds are measured against the same interval. A square without width
// draws nothing, so callers needn't check for it.
static void drawRing(QPainter &painter,
                     const QRectF &square,
                     const BreakClock::Next &next,
                     double every,
                     const Theme &theme)
{
    if (square.width() <= 0)
        return;
    QColor track = theme.secondary.toColor();
    track.setAlphaF(0.22f);
    const QColor accent = theme.accent.toColor();
    const QRectF inner = WidgetRing::draw(painter,
                                          square,
                                          NextBreakWidget::fraction(next.seconds, every),
                                          accent,
                                          track);
    const qreal symbol = 0.3 * square.width();
    Symbols::draw(painter,
                  QRectF(inner.center().x() - symbol / 2,
                         inner.center().y() - symbol / 2,
                         symbol,
                         symbol),
                  next.kind == BreakKind::Stretch ? QStringLiteral("figure.walk")
                                                  : QStringLiteral("eye"),
                  accent);
}

void NextBreakWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Tested before anything else, as all the code below dereferences it. The message gets the
    // whole bounds because no frame has been set up yet.
    const std::optional<BreakClock::Next> coming = next(env.moment());
    if (!coming) {
        WidgetMessage{QStringLiteral("eye.slash"),
                      QStringLiteral("Breaks are off"),
                      QStringLiteral("Turn them on in Settings › Breaks."),
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    }
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    if (u <= 0)
        return;
    const qreal W = l.size.width();
    const qreal H = l.size.height();
    const QRectF area = frame.content();
    const QColor text = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    const QString time = timeText(coming->seconds);
    const double scale = every();

    painter.save();
    // Ring at the left, three lines of text beside it. The ring's side comes from the height
    // alone; the text takes the width that remains.
    if (l.wide() && !l.tall()) {
        const qreal side = std::max<qreal>(0, H - 0.21 * u);
        drawRing(painter,
                 QRectF(area.left(), area.center().y() - side / 2, side, side),
                 *coming,
                 scale,
                 env.theme);
        const QFont big = WidgetText::rounded(0.3 * u, QFont::DemiBold);
        const QFont small = WidgetText::rounded(0.078 * u, QFont::Medium);
        const qreal caps = 1.25 * 0.066 * u;
        const qreal gap = 0.0198 * u;
        // The sum of the three lines and two gaps, used to centre the column. It has to match the
        // steps that y takes below, or the text drifts off the middle.
        const qreal column = caps + gap + WidgetText::lineHeight(big) + gap
                             + WidgetText::lineHeight(small);
        // The gap goes with the ring: on a card too low for one, the text starts at the left edge.
        const qreal x = area.left() + side + (side > 0 ? 0.105 * u : 0);
        const qreal width = std::max<qreal>(0, area.right() - x);
        qreal y = area.center().y() - column / 2;
        WidgetCaps::draw(painter,
                         QRectF(x, y, width, caps),
                         title(coming->kind),
                         0.066 * u,
                         env.theme.accent.toColor());
        y += caps + gap;
        WidgetText::line(painter,
                         QRectF(x, y, width, WidgetText::lineHeight(big)),
                         time,
                         big,
                         text,
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.6,
                         WidgetText::Digits::Fixed);
        y += WidgetText::lineHeight(big) + gap;
        WidgetText::line(painter,
                         QRectF(x, y, width, WidgetText::lineHeight(small)),
                         QStringLiteral("of screen time to go"),
                         small,
                         secondary);
    } else {
        const bool tall = l.tall();
        const QRectF head = WidgetHeader::draw(painter,
                                               area,
                                               l,
                                               QStringLiteral("eye"),
                                               title(coming->kind),
                                               env.theme);
        const QFont timeFont = WidgetText::rounded((tall ? 0.24 : 0.14) * u, QFont::DemiBold);
        const QFont wordsFont = WidgetText::rounded((tall ? 0.078 : 0.066) * u, QFont::Medium);
        const qreal spacing = tall ? 0.05 * u : 0.02 * u;
        const qreal timeLine = WidgetText::lineHeight(timeFont);
        const qreal wordsLine = WidgetText::lineHeight(wordsFont);
        const Qt::Alignment align = tall ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter;
        // The stacked layout is built from the bottom: first the words, then the time above them,
        // and last the ring in the space up to the header.
        const qreal bottom = area.bottom();
        WidgetText::line(painter,
                         QRectF(area.left(), bottom - wordsLine, area.width(), wordsLine),
                         QStringLiteral("of screen time to go"),
                         wordsFont,
                         secondary,
                         align);
        WidgetText::line(painter,
                         QRectF(area.left(),
                                bottom - wordsLine - spacing - timeLine,
                                area.width(),
                                timeLine),
                         time,
                         timeFont,
                         text,
                         align,
                         0.5,
                         WidgetText::Digits::Fixed);
        // Three spacings come off: one under the header, one between ring and time, one between
        // time and words. If the texts already fill the card, the height is 0 and the ring is left
        // out.
        const QRectF free(area.left(),
                          head.bottom() + spacing,
                          area.width(),
                          std::max<qreal>(0,
                                          bottom - wordsLine - timeLine - 3 * spacing
                                              - head.bottom()));
        // The smaller of a share of the height and the usable width, then limited to the free
        // space. With a unit of 100, a tall card of 100 by 200 compares 0.56 * 179 = 100.24 with
        // 79 and keeps 79 if that much height is free. A card lower than 0.21 units gets 0 at
        // once, which avoids a negative share.
        const qreal side = H < 0.21 * u ? 0
                                        : std::clamp(std::min((H - 0.21 * u) * (tall ? 0.56 : 0.5),
                                                              std::max<qreal>(0, W - 0.21 * u)),
                                                     0.0,
                                                     free.height());
        drawRing(painter,
                 QRectF(free.center().x() - side / 2, free.center().y() - side / 2, side, side),
                 *coming,
                 scale,
                 env.theme);
    }
    painter.restore();
}
