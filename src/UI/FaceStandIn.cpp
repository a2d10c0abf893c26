/*
 * Paints a large title around the middle of the bounds and, when the defaults hold a look for the
 * face, a smaller line under it. Both sizes are shares of the shorter side, so the text grows and
 * shrinks with the item.
 */
#include "UI/FaceStandIn.h"

#include "Core/FaceStyle.h"
#include "Faces/Environment.h"
#include "Faces/FitText.h"
#include "Faces/Fonts.h"

#include <QPainter>

namespace {

constexpr qreal TitleShare = 0.12;
constexpr qreal LookShare = 0.04;

} // namespace

FaceStandIn::FaceStandIn(Face face, const Defaults &defaults)
    : m_face(face)
    , m_defaults(defaults)
{}

void FaceStandIn::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    painter.save();
    const qreal side = qMin(bounds.width(), bounds.height());
    // With a side of 400 the title box starts 48 above the centre and is 72 high, so it ends 24
    // below the centre, where the look line begins.
    const QRectF titleRect(bounds.left() + side * 0.1,
                           bounds.center().y() - side * TitleShare,
                           bounds.width() - side * 0.2,
                           side * TitleShare * 1.5);
    QFont font(Fonts::Rounded);
    // Truncation can give 0 on a tiny item, and QFont rejects pixel sizes below 1.
    font.setPixelSize(qMax(1, int(side * TitleShare * env.faceTypeScale)));
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(env.theme.primary.toColor());
    FitText::draw(painter, titleRect, Qt::AlignCenter, title(m_face), 0.3);

    if (const std::optional<FaceStyle> look = styleIn(m_face, m_defaults)) {
        const QRectF lookRect(titleRect.left(),
                              titleRect.bottom(),
                              titleRect.width(),
                              side * LookShare * 1.5);
        font.setPixelSize(qMax(1, int(side * LookShare * env.faceTypeScale)));
        font.setWeight(QFont::Normal);
        painter.setFont(font);
        painter.setPen(env.theme.secondary.toColor());
        FitText::draw(painter, lookRect, Qt::AlignCenter, title(*look), 0.3);
    }
    painter.restore();
}
