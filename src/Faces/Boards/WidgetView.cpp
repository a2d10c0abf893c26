/*
 * Decides what a widget draws inside its card and builds the item for it. choose() looks up the
 * kind's face, settles the look and lets drawsAsWidget() decide between compact view and face;
 * makeItem() then builds what the choice names. A Choice without a face means the compact view, so
 * makeItem() needs the choice made for that same widget. PlainWidget is the last resort for a kind
 * that no family makes a view for.
 */
#include "Faces/Boards/WidgetView.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Widgets/WidgetFamilies.h"

#include <QFontMetricsF>
#include <QPainter>

namespace WidgetView {

std::optional<FaceStyle> faceLook(const WidgetInstance &widget)
{
    if (widget.look)
        return widget.look;
    if (widget.kind == WidgetKind::WorldClocks || widget.kind == WidgetKind::Calendar) {
        // Both kinds must keep a face in face(), because the result is dereferenced here.
        const QList<FaceStyle> &offered = styles(*face(widget.kind));
        if (!offered.isEmpty())
            return offered.first();
    }
    return std::nullopt;
}

std::optional<FaceStyle> resolvedLook(const WidgetInstance &widget,
                                      const std::optional<QString> &savedStyleName)
{
    if (const std::optional<FaceStyle> look = faceLook(widget))
        return look;
    if (const std::optional<Face> itsFace = face(widget.kind))
        return styleNamed(*itsFace, savedStyleName);
    return std::nullopt;
}

Choice choose(const WidgetInstance &widget, const Defaults &defaults)
{
    const std::optional<Face> itsFace = face(widget.kind);
    if (!itsFace)
        return {};
    // The saved style is read afresh on each call, so for a widget that follows it a new style
    // gives a Choice unequal to the earlier one.
    const std::optional<FaceStyle> look = resolvedLook(widget,
                                                       defaults.storedString(
                                                           SettingKey::style(*itsFace)));
    // The rect counts too: resizing a widget can switch it between compact view and face.
    if (drawsAsWidget(widget.kind, widget.rect, look))
        return {};
    return {itsFace, look};
}

// The compact view of each kind: its family's view, else a plain card.
static std::unique_ptr<PainterItem> makeCompact(WidgetKind kind,
                                                const FaceView::Context &context,
                                                const Defaults &defaults)
{
    // The first family to return an item wins, so the order of the list matters if two families
    // answer for one kind.
    for (const WidgetFamilies::Make make : WidgetFamilies::all) {
        if (std::unique_ptr<PainterItem> item = make(kind, context, defaults))
            return item;
    }
    return std::make_unique<PlainWidget>(kind);
}

std::unique_ptr<PainterItem> makeItem(const WidgetInstance &widget,
                                      const Choice &choice,
                                      const FaceView::Context &context,
                                      const Defaults &defaults)
{
    if (choice.face)
        return FaceView::makeItem(*choice.face, choice.look, context, defaults);
    return makeCompact(widget.kind, context, defaults);
}

} // namespace WidgetView

void PlainWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    // Without a widget unit the shorter side stands in for it.
    const qreal u = env.widgetUnit > 0 ? env.widgetUnit : qMin(bounds.width(), bounds.height());
    // The second limit keeps the symbol small in flat frames: with a unit of 100 in 100 by 40 it
    // is min(28, 18) = 18, and the title then fits only if its line is at most 40 - 18 - 8 = 14
    // high.
    const qreal side = qMin(0.28 * u, 0.45 * qMin(bounds.width(), bounds.height()));
    if (side <= 0)
        return;
    QFont font(Fonts::Rounded);
    font.setWeight(QFont::DemiBold);
    font.setPixelSize(qMax(1, int(0.11 * u * env.faceTypeScale)));
    const QFontMetricsF metrics(font);
    const QString text = metrics.elidedText(title(m_kind), Qt::ElideRight, bounds.width() * 0.9);
    const bool withTitle = bounds.height() >= side + 0.08 * u + metrics.height();
    // A title that does not fit is dropped whole and leaves the total as well, so the symbol alone
    // stays centred.
    const qreal total = side + (withTitle ? 0.08 * u + metrics.height() : 0);
    qreal y = bounds.center().y() - total / 2;

    painter.save();
    Symbols::draw(painter,
                  QRectF(bounds.center().x() - side / 2, y, side, side),
                  symbol(m_kind),
                  env.theme.accent.toColor());
    if (withTitle) {
        y += side + 0.08 * u;
        painter.setFont(font);
        painter.setPen(env.theme.secondary.toColor());
        painter.drawText(QRectF(bounds.left(), y, bounds.width(), metrics.height()),
                         Qt::AlignHCenter | Qt::AlignTop,
                         text);
    }
    painter.restore();
}
