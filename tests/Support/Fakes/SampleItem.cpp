/*
 * Paints a backdrop, then a header with a symbol and title, then the time in the space left below.
 * The sizes all derive from the bounds, so the item scales with its area, and the colours come
 * from the environment's theme.
 */
#include "Support/Fakes/SampleItem.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QPainter>

static constexpr qreal Margin = 0.08;
static constexpr qreal HeaderShare = 0.25;
static constexpr qreal MinimumScale = 0.3;

// The result tells the caller whether the title changed; an equal one leaves the item untouched.
bool SampleItem::setTitle(const QString &title)
{
    if (m_title == title)
        return false;
    m_title = title;
    return true;
}

void SampleItem::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    drawBackdrop(painter, bounds, env);
    // The shorter side sets the margin, so it is equal all round. Bounds of 200 by 100 give an
    // inset of 8 and an area of 184 by 84, of which the header takes 21 and the time 63.
    const qreal inset = Margin * qMin(bounds.width(), bounds.height());
    const QRectF area = bounds.adjusted(inset, inset, -inset, -inset);
    const QRectF header(area.topLeft(), QSizeF(area.width(), area.height() * HeaderShare));
    drawHeader(painter, header, env);
    drawTime(painter, area.adjusted(0, header.height(), 0, 0), env);
}

// The time is shown to the minute, so one redraw a minute is enough.
Redraw SampleItem::nextRedraw(const Environment &env) const
{
    // A fixed moment never changes; an item off screen waits.
    return env.now || !env.isCurrentFace ? Redraw::Never : Redraw::NextMinute;
}

void SampleItem::drawBackdrop(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.fillRect(bounds, env.theme.background.toColor());
}

void SampleItem::drawHeader(QPainter &painter, const QRectF &area, const Environment &env) const
{
    // Saved and restored so that the font and pen set here do not leak into later drawing.
    painter.save();
    const QRectF icon(area.topLeft(), QSizeF(area.height(), area.height()));
    Symbols::draw(painter, icon, QStringLiteral("moon.stars.fill"), env.theme.accent.toColor());
    QFont font(Fonts::Rounded);
    // QFont accepts only pixel sizes above zero, hence the floor of 1 for tiny areas. A header 21
    // high at scale 1 gives 16.
    font.setPixelSize(qMax(1, int(area.height() * 0.8 * env.faceTypeScale)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(env.theme.secondary.toColor());
    const qreal gap = area.height() * 0.3;
    FitText::draw(painter,
                  area.adjusted(icon.width() + gap, 0, 0, 0),
                  Qt::AlignLeft | Qt::AlignVCenter,
                  m_title,
                  MinimumScale);
    painter.restore();
}

void SampleItem::drawTime(QPainter &painter, const QRectF &area, const Environment &env) const
{
    painter.save();
    QFont font(Fonts::Standard);
    font.setPixelSize(qMax(1, int(area.height() * 0.7 * env.faceTypeScale)));
    painter.setFont(font);
    painter.setPen(env.theme.primary.toColor());
    const QTime time = env.moment().time();
    FitText::draw(painter,
                  area,
                  Qt::AlignCenter,
                  time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QStringLiteral("--:--"),
                  MinimumScale,
                  FitText::Digits::Fixed);
    painter.restore();
}
