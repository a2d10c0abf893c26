#pragma once

#include "Faces/Kit/PainterItem.h"

#include <QString>

#include <optional>

// The one full-screen message a face shows when it has nothing to show: a
// large symbol, a title and an optional line of advice, centred and sized
// from the space it is given.
class FaceMessageView final : public PainterItem
{
public:
    FaceMessageView(QString symbol, QString title, std::optional<QString> detail = std::nullopt);

    const QString &symbol() const { return m_symbol; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &detail() const { return m_detail; }

    // The measure every size is a share of.
    static qreal measure(const QSizeF &size);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    QString m_symbol;
    QString m_title;
    std::optional<QString> m_detail;
};
