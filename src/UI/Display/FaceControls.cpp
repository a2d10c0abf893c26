/*
 * Places, hit-tests and draws the controls over the faces, keeping nothing between calls. The
 * click test and the painting both take their rectangles from the one layout routine, with the
 * same title font, so a control is pressed where it is drawn as long as both get the same bounds
 * and state. Whether a control may act is asked separately: a click finds a disabled chevron too,
 * and painting only dims it.
 */
#include "UI/Display/FaceControls.h"

#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr QSizeF ChevronFrame{72, 120};
constexpr qreal ChevronSymbol = 32;
constexpr qreal ChevronPadding = 12;
constexpr qreal EnabledOpacity = 0.7;
constexpr qreal DisabledOpacity = 0.15;
constexpr qreal DotSize = 8;
constexpr qreal DotSpacing = 10;
constexpr qreal DotsBottom = 24;
constexpr qreal CurrentDotOpacity = 0.9;
constexpr qreal OtherDotOpacity = 0.3;
constexpr qreal LookButton = 40;
constexpr qreal LookSymbol = 14;
constexpr qreal LookSpacing = 4;
constexpr qreal LookPadding = 4;
constexpr qreal LookTitleMinimum = 130;
constexpr qreal LookRowTop = 24;
constexpr qreal LookCapsuleOpacity = 0.08;

QRectF centred(const QRectF &frame, qreal side)
{
    return QRectF(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
}

// Multiplies the painter's opacity instead of replacing it, so a symbol fades along with the rest:
// with the controls at 0.5, an enabled chevron shows at 0.5 * 0.7 = 0.35.
void drawSymbol(
    QPainter &painter, const QRectF &rect, const QString &name, const QColor &ink, qreal opacity)
{
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    Symbols::draw(painter, rect, name, ink);
    painter.restore();
}

} // namespace

QFont FaceControls::titleFont()
{
    QFont font(Fonts::Rounded);
    // Set in pixels, not points, so the text keeps its proportion to the fixed sizes of the layout
    // whatever the screen's DPI.
    font.setPixelSize(15);
    font.setWeight(QFont::DemiBold);
    return font;
}

// The title is measured in the font passed in, which must therefore be the one it is drawn with.
FaceControls::Layout FaceControls::layout(const QRectF &bounds,
                                          const State &state,
                                          const QFont &titleFont)
{
    Layout result;
    const qreal middle = bounds.center().y() - ChevronFrame.height() / 2;
    result.previousFace = QRectF(QPointF(bounds.left() + ChevronPadding, middle), ChevronFrame);
    result.nextFace = QRectF(QPointF(bounds.right() - ChevronPadding - ChevronFrame.width(), middle),
                             ChevronFrame);

    // There is one gap fewer than dots, and qMax keeps the gaps from going negative when the count
    // is 0. Three dots take 3 * 8 + 2 * 10 = 44, so the first starts 22 left of the centre.
    const qreal dotsWidth = state.count * DotSize + qMax(0, state.count - 1) * DotSpacing;
    qreal x = bounds.center().x() - dotsWidth / 2;
    const qreal y = bounds.bottom() - DotsBottom - DotSize;
    for (int i = 0; i < state.count; ++i, x += DotSize + DotSpacing)
        result.dots.append(QRectF(x, y, DotSize, DotSize));

    if (state.lookTitle) {
        // Titles up to 130 wide share one row width, 8 + 80 + 8 + 130 = 226, so the buttons stay
        // put between them; a longer title pushes both buttons outwards equally.
        const qreal titleWidth = qMax(LookTitleMinimum,
                                      QFontMetricsF(titleFont).horizontalAdvance(*state.lookTitle));
        const qreal width = 2 * LookPadding + 2 * LookButton + 2 * LookSpacing + titleWidth;
        const qreal top = bounds.top() + state.notchHeight + LookRowTop;
        result.lookRow = QRectF(bounds.center().x() - width / 2, top, width, LookButton);
        const qreal left = result.lookRow.left() + LookPadding;
        result.previousLook = QRectF(left, top, LookButton, LookButton);
        result.lookTitle = QRectF(result.previousLook.right() + LookSpacing,
                                  top,
                                  titleWidth,
                                  LookButton);
        result.nextLook = QRectF(result.lookTitle.right() + LookSpacing,
                                 top,
                                 LookButton,
                                 LookButton);
    }
    return result;
}

// The row of faces has ends: of three, index 0 has no previous and index 2 no next, and a single
// face disables both chevrons.
bool FaceControls::isEnabled(Action action, const State &state)
{
    switch (action) {
    case Action::PreviousFace:
        return state.index > 0;
    case Action::NextFace:
        return state.index < state.count - 1;
    case Action::PreviousLook:
    case Action::NextLook:
        return state.lookTitle.has_value();
    }
    return false;
}

// The whole 72 by 120 frame of a chevron takes the click, not just its symbol. The face chevrons
// are tested first, so they win where narrow bounds make rectangles overlap. The dots are not
// tested.
std::optional<FaceControls::Action> FaceControls::hit(const QPointF &point,
                                                      const QRectF &bounds,
                                                      const State &state)
{
    const Layout rects = layout(bounds, state, titleFont());
    if (rects.previousFace.contains(point))
        return Action::PreviousFace;
    if (rects.nextFace.contains(point))
        return Action::NextFace;
    if (state.lookTitle && rects.previousLook.contains(point))
        return Action::PreviousLook;
    if (state.lookTitle && rects.nextLook.contains(point))
        return Action::NextLook;
    return std::nullopt;
}

void FaceControls::paint(QPainter &painter, const QRectF &bounds, const State &state, qreal opacity)
{
    if (opacity <= 0)
        return;
    const QFont font = titleFont();
    const Layout rects = layout(bounds, state, font);
    painter.save();
    // Sets the base that the symbols multiply; the dots, capsule and title are scaled by it too.
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::Antialiasing);

    // Chevrons.
    const auto chevronOpacity = [&state](Action action) {
        return isEnabled(action, state) ? EnabledOpacity : DisabledOpacity;
    };
    drawSymbol(painter,
               centred(rects.previousFace, ChevronSymbol),
               QString::fromLatin1(Symbols::name("chevron.left")),
               state.ink,
               chevronOpacity(Action::PreviousFace));
    drawSymbol(painter,
               centred(rects.nextFace, ChevronSymbol),
               QString::fromLatin1(Symbols::name("chevron.right")),
               state.ink,
               chevronOpacity(Action::NextFace));

    // Page dots.
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < rects.dots.size(); ++i) {
        QColor fill = state.ink;
        // Replaces the alpha of the ink, so a translucent ink makes no difference to the dots.
        fill.setAlphaF(float(i == state.index ? CurrentDotOpacity : OtherDotOpacity));
        painter.setBrush(fill);
        painter.drawEllipse(rects.dots.at(i));
    }

    // Look switcher.
    if (state.lookTitle) {
        QColor capsule = state.ink;
        capsule.setAlphaF(float(LookCapsuleOpacity));
        painter.setBrush(capsule);
        const qreal radius = rects.lookRow.height() / 2;
        painter.drawRoundedRect(rects.lookRow, radius, radius);
        // Both look buttons are drawn at full strength because they are enabled whenever the
        // switcher shows.
        drawSymbol(painter,
                   centred(rects.previousLook, LookSymbol),
                   QString::fromLatin1(Symbols::name("chevron.up")),
                   state.ink,
                   1);
        drawSymbol(painter,
                   centred(rects.nextLook, LookSymbol),
                   QString::fromLatin1(Symbols::name("chevron.down")),
                   state.ink,
                   1);
        painter.setFont(font);
        // The pen has been off since the dots, and text is drawn with the pen.
        painter.setPen(state.ink);
        painter.drawText(rects.lookTitle, Qt::AlignCenter | Qt::TextDontClip, *state.lookTitle);
    }
    painter.restore();
}
