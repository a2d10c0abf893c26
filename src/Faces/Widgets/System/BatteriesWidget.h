#pragma once

#include "Core/System/BatteriesModel.h"
#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QString>

#include <memory>
#include <optional>

struct Theme;

// The charge of this machine and its wireless devices: rows with meters
// when the card has room, else up to four rings. Emptiest first.
class BatteriesWidget final : public PainterItem
{
public:
    using Device = DeviceBatterySource::Device;
    using Devices = BatteriesModel::Devices;

    // A fixed list (the gallery's) never starts the model.
    BatteriesWidget(BatteriesModel *model, std::optional<Devices> fixed = std::nullopt);
    ~BatteriesWidget() override;

    // By charge, then by kind name; equal entries keep their order.
    static Devices ordered(Devices devices);
    static QString displayName(DeviceBatterySource::Kind kind);
    static QString symbol(DeviceBatterySource::Kind kind);
    // Red at 20 % or less (charging or not), green while charging, else the accent.
    static QColor tint(const Device &device, const Theme &theme);
    // "Mouse 40 percent", "Computer 85 percent, charging".
    static QString accessibleLabel(const Device &device);
    enum class Layout { Rows, Rings };
    static Layout layout(const QSizeF &size, qreal unit);

    bool isFollowing() const { return m_follow != nullptr; }

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;

private:
    void follow(const Environment &env) const;
    Devices shown() const;

    BatteriesModel *m_model;
    std::optional<Devices> m_fixed;
    mutable std::unique_ptr<BatteriesModel::Follow> m_follow;
};
