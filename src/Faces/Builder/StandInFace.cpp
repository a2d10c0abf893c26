/*
 * Paints a centred column of symbol, face title and, when a look is set, the look's title. The
 * sizes are shares of the frame, so the column grows with it. The picture depends on the face, the
 * look and the environment but not on time, so a change made through setLook() needs a repaint
 * from the caller.
 */
#include "Faces/Builder/StandInFace.h"

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FitText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QPainter>

static constexpr qreal s_symbolShare = 0.22;
static constexpr qreal s_titleShare = 0.09;
static constexpr qreal s_lookShare = 0.05;
static constexpr qreal s_minimumScale = 0.4;

StandInFace::StandInFace(Face face, std::optional<FaceStyle> look)
    : m_face(face)
    , m_look(look)
{}

bool StandInFace::setLook(std::optional<FaceStyle> look)
{
    if (m_look == look)
        return false;
    m_look = look;
    return true;
}

// Without a default, a newly added face can draw a compiler warning; a value outside the
// enumerators gives a null name.
QString StandInFace::symbol(Face face)
{
    switch (face) {
    case Face::Away:
        return Symbols::name("figure.walk");
    case Face::DigitalClock:
        return Symbols::name("clock");
    case Face::AnalogClock:
        return Symbols::name("deskclock");
    case Face::WorldClocks:
        return Symbols::name("globe");
    case Face::Calendar:
        return Symbols::name("calendar");
    case Face::Weather:
        return Symbols::name("cloud.sun");
    case Face::NowPlaying:
        return Symbols::name("music.note");
    case Face::Timers:
        return Symbols::name("timer");
    case Face::Photos:
        return Symbols::name("photo.on.rectangle");
    case Face::Note:
        return Symbols::name("note.text");
    case Face::Buddy:
        return Symbols::name("bird.fill");
    case Face::Breaks:
        return Symbols::name("flame.fill");
    case Face::Board1:
    case Face::Board2:
    case Face::Board3:
        return Symbols::name("square.grid.2x2");
    }
    return {};
}

void StandInFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const qreal h = bounds.height();
    // The symbol follows the shorter side and ignores the type scale, while both text lines grow
    // with it.
    const qreal symbolSide = s_symbolShare * qMin(bounds.width(), h);
    const qreal titleHeight = s_titleShare * h * env.faceTypeScale;
    const qreal lookHeight = m_look ? s_lookShare * h * env.faceTypeScale : 0;
    const qreal gap = 0.04 * h;
    // At 1600 by 1000 and scale 1 with a look, this is 220 + 40 + 90 + 20 + 50 = 420, so the
    // column starts at 500 - 210 = 290. Without a look it is 350.
    const qreal total = symbolSide + gap + titleHeight + (m_look ? gap / 2 + lookHeight : 0);
    qreal y = bounds.center().y() - total / 2;

    painter.save();
    const QRectF icon(bounds.center().x() - symbolSide / 2, y, symbolSide, symbolSide);
    Symbols::draw(painter, icon, symbol(m_face), env.theme.accent.toColor());
    y += symbolSide + gap;

    QFont font(Fonts::Rounded);
    font.setWeight(QFont::DemiBold);
    // The glyphs take 80 percent of the line height, 72 pixels for a line of 90; the floor of 1
    // keeps the pixel size valid in tiny frames.
    font.setPixelSize(qMax(1, int(titleHeight * 0.8)));
    painter.setFont(font);
    painter.setPen(env.theme.primary.toColor());
    const QRectF line(bounds.left() + 0.05 * bounds.width(), y, 0.9 * bounds.width(), titleHeight);
    FitText::draw(painter, line, Qt::AlignCenter, title(m_face), s_minimumScale);

    if (m_look) {
        y += titleHeight + gap / 2;
        font.setPixelSize(qMax(1, int(lookHeight * 0.8)));
        painter.setFont(font);
        painter.setPen(env.theme.secondary.toColor());
        FitText::draw(painter,
                      QRectF(line.left(), y, line.width(), lookHeight),
                      Qt::AlignCenter,
                      title(*m_look),
                      s_minimumScale);
    }
    painter.restore();
}

Redraw StandInFace::nextRedraw(const Environment &) const
{
    return Redraw::Never;
}
