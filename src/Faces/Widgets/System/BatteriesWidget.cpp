/*
 * Draws the charge of the devices as a card, either as rows with meters or as up to four rings,
 * whichever the card's size calls for. Each draw first takes or drops the hold on the model, then
 * fetches the devices, lowest charge first, and hands them one by one to a row or ring helper. The
 * static helpers for colour, name, symbol and label serve both layouts, so a device keeps these in
 * each. Fixed devices, when given, replace the model altogether.
 */
#include "Faces/Widgets/System/BatteriesWidget.h"

#include "Core/PlatformTexts.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Boards/Kit/WidgetText.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/FixedDigits.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/Widgets/System/SystemColours.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStringList>

#include <algorithm>

using Kind = DeviceBatterySource::Kind;

// Fixed devices win over the model, which may be null; with neither, the list is empty and the
// card shows its message.
BatteriesWidget::BatteriesWidget(BatteriesModel *model, std::optional<Devices> fixed)
    : m_model(model)
    , m_fixed(std::move(fixed))
{}

BatteriesWidget::~BatteriesWidget() = default;

// The order of the kinds' stored names: airpods, headphones, keyboard, mac,
// mouse, trackpad.
static int nameOrder(Kind kind)
{
    switch (kind) {
    case Kind::AirPods:
        return 0;
    case Kind::Headphones:
        return 1;
    case Kind::Keyboard:
        return 2;
    case Kind::Mac:
        return 3;
    case Kind::Mouse:
        return 4;
    case Kind::Trackpad:
        return 5;
    }
    return 6;
}

BatteriesWidget::Devices BatteriesWidget::ordered(Devices devices)
{
    // The lowest charge comes first, so a card short of room leaves out the fullest devices. Equal
    // charges go by kind, and the stable sort keeps devices equal in both in the order they came:
    // mouse 40, AirPods 40, keyboard 15 becomes keyboard, AirPods, mouse.
    std::stable_sort(devices.begin(), devices.end(), [](const Device &a, const Device &b) {
        if (a.percent != b.percent)
            return a.percent < b.percent;
        return nameOrder(a.kind) < nameOrder(b.kind);
    });
    return devices;
}

QString BatteriesWidget::displayName(Kind kind)
{
    switch (kind) {
    case Kind::Mac:
        return PlatformTexts::ownBatteryName;
    case Kind::AirPods:
        return QStringLiteral("AirPods");
    case Kind::Headphones:
        return QStringLiteral("Headphones");
    case Kind::Keyboard:
        return QStringLiteral("Keyboard");
    case Kind::Mouse:
        return QStringLiteral("Mouse");
    case Kind::Trackpad:
        return PlatformTexts::touchpadName;
    }
    return QString();
}

QString BatteriesWidget::symbol(Kind kind)
{
    switch (kind) {
    case Kind::Mac:
        return QStringLiteral("laptopcomputer");
    case Kind::AirPods:
        return QStringLiteral("airpodspro");
    case Kind::Headphones:
        return QStringLiteral("headphones");
    case Kind::Keyboard:
        return QStringLiteral("keyboard");
    case Kind::Mouse:
        return QStringLiteral("computermouse");
    case Kind::Trackpad:
        return QStringLiteral("rectangle.and.hand.point.up.left");
    }
    return QString();
}

QColor BatteriesWidget::tint(const Device &device, const Theme &theme)
{
    // Low charge is tested before charging, so a device at 20 percent is red even while charging
    // and turns green from 21.
    if (device.percent <= 20)
        return SystemColours::signal(Theme::signalRed, theme).toColor();
    if (device.charging)
        return SystemColours::signal(Theme::signalGreen, theme).toColor();
    return theme.accent.toColor();
}

QString BatteriesWidget::accessibleLabel(const Device &device)
{
    return displayName(device.kind) + QStringLiteral(" %1 percent").arg(device.percent)
           + (device.charging ? QStringLiteral(", charging") : QString());
}

BatteriesWidget::Layout BatteriesWidget::layout(const QSizeF &size, qreal unit)
{
    // A card of 3 by 1.4 units gets rings; more than 1.5 units of height or 3.2 of width gives
    // rows. paint uses the same 3.2 to choose two columns, so a card that has rows by its width
    // alone has both columns too.
    return size.height() > 1.5 * unit || size.width() > 3.2 * unit ? Layout::Rows : Layout::Rings;
}

void BatteriesWidget::follow(const Environment &env) const
{
    if (!m_model || m_fixed)
        return;
    // The hold lasts while the face is the current one. Taking it only when there is none keeps
    // repeated draws from asking the model again, and the first call after the face stops being
    // current lets go of it.
    if (env.isCurrentFace && !m_follow)
        m_follow = m_model->follow();
    else if (!env.isCurrentFace)
        m_follow.reset();
}

BatteriesWidget::Devices BatteriesWidget::shown() const
{
    if (m_fixed)
        return ordered(*m_fixed);
    return m_model ? ordered(m_model->devices()) : Devices{};
}

static QString percentText(int percent)
{
    return QStringLiteral("%1%").arg(percent);
}

static void drawRow(QPainter &painter,
                    const QRectF &row,
                    qreal r,
                    const BatteriesWidget::Device &device,
                    const Theme &theme)
{
    const QColor tint = BatteriesWidget::tint(device, theme);
    // Each device is heard as one element; its case's charge is not read.
    DrawnTexts::label(painter, row, [&]() -> QString {
        return BatteriesWidget::accessibleLabel(device);
    });
    // The symbol is centred in a frame wider than itself, and the text starts at a fixed distance
    // behind that frame: with r at 100 the frame is 15 wide and the text begins 18.9 from the
    // row's left edge.
    const qreal symbolFrame = 0.15 * r;
    const qreal symbolSize = 0.095 * r;
    Symbols::draw(painter,
                  QRectF(row.left() + (symbolFrame - symbolSize) / 2,
                         row.center().y() - symbolSize / 2,
                         symbolSize,
                         symbolSize),
                  BatteriesWidget::symbol(device.kind),
                  theme.primary.toColor());
    const qreal x = row.left() + symbolFrame + 0.039 * r;
    const qreal width = std::max<qreal>(0, row.right() - x);
    const QFont nameFont = WidgetText::rounded(0.078 * r, QFont::DemiBold);
    const qreal line = WidgetText::lineHeight(nameFont);
    const qreal meter = 0.02376 * r;
    const qreal gap = 0.0198 * r;
    // The text line, the gap and the meter are centred in the row as one block.
    const qreal top = row.center().y() - (line + gap + meter) / 2;

    const QString percent = percentText(device.percent);
    // The percentage is measured first and placed at the right edge; the name and the case charge
    // share what it leaves. It is measured with fixed digits because it is drawn with them.
    const qreal percentWidth = FixedDigits::width(nameFont, QFontMetricsF(nameFont), percent);
    // The figure takes the tint only at 20 percent or less, where that is red; a charging device
    // above that has a plain figure beside a green bolt and meter.
    WidgetText::line(painter,
                     QRectF(x + width - percentWidth, top, percentWidth, line),
                     percent,
                     nameFont,
                     device.percent > 20 ? theme.primary.toColor() : tint,
                     Qt::AlignRight | Qt::AlignVCenter,
                     1.0,
                     WidgetText::Digits::Fixed);
    qreal right = x + width - percentWidth;
    if (device.charging) {
        const qreal bolt = 0.066 * r;
        right -= bolt + 0.02 * r;
        Symbols::draw(painter,
                      QRectF(right, top + (line - bolt) / 2, bolt, bolt),
                      QStringLiteral("bolt.fill"),
                      tint);
    }
    const QString name = BatteriesWidget::displayName(device.kind);
    // The name gets no more than its own width, so the case charge can follow right behind it, and
    // it stays 0.02 r clear of the bolt or the percentage.
    const qreal nameWidth = std::min(WidgetText::width(nameFont, name),
                                     std::max<qreal>(0, right - x - 0.02 * r));
    WidgetText::line(painter,
                     QRectF(x, top, nameWidth, line),
                     name,
                     nameFont,
                     theme.primary.toColor());
    // The case charge takes the room that is left, down to a width of 0 behind a long name. The
    // meter below shows the device's own charge only.
    if (device.casePercent) {
        const QFont caseFont = WidgetText::rounded(0.066 * r, QFont::Medium);
        const qreal caseX = x + nameWidth + 0.03 * r;
        WidgetText::line(painter,
                         QRectF(caseX, top, std::max<qreal>(0, right - caseX - 0.02 * r), line),
                         QStringLiteral("Case ") + percentText(*device.casePercent),
                         caseFont,
                         theme.secondary.toColor(),
                         Qt::AlignLeft | Qt::AlignVCenter);
    }
    WidgetMeter::draw(painter,
                      QRectF(x, top + line + gap, width, meter),
                      device.percent / 100.0,
                      tint,
                      SystemColours::track(theme));
}

static void drawRingItem(QPainter &painter,
                         const QRectF &column,
                         qreal s,
                         qreal u,
                         const BatteriesWidget::Device &device,
                         const Theme &theme,
                         bool named)
{
    const QColor tint = BatteriesWidget::tint(device, theme);
    DrawnTexts::label(painter, column, [&]() -> QString {
        return BatteriesWidget::accessibleLabel(device);
    });
    const QFont percentFont = WidgetText::rounded((named ? 0.1 : 0.078) * u, QFont::DemiBold);
    const QFont nameFont = WidgetText::rounded(0.066 * u, QFont::Medium);
    const qreal gap = 0.0264 * u;
    // The ring and the texts are centred in the column as one block, so their height is summed
    // before anything is placed. A size of 0 drops the ring and its symbol but still leaves the
    // texts.
    const qreal total = s + gap + WidgetText::lineHeight(percentFont)
                        + (named ? gap + WidgetText::lineHeight(nameFont) : 0);
    qreal y = column.center().y() - total / 2;
    const QRectF square(column.center().x() - s / 2, y, s, s);
    if (s > 0) {
        const QRectF inner = WidgetRing::draw(painter,
                                              square,
                                              device.percent / 100.0,
                                              tint,
                                              SystemColours::track(theme));
        const qreal symbolSize = 0.36 * s;
        Symbols::draw(painter,
                      QRectF(inner.center().x() - symbolSize / 2,
                             inner.center().y() - symbolSize / 2,
                             symbolSize,
                             symbolSize),
                      BatteriesWidget::symbol(device.kind),
                      theme.primary.toColor());
        if (device.charging) {
            // A bolt on a disc of the background over the ring's top.
            const qreal bolt = 0.2 * s;
            // Drawn after the ring so that the disc covers part of it. With s at 100 the bolt is
            // 20 and the disc 28, which leaves 4 around the bolt, and the disc begins 8 above the
            // ring's square.
            const qreal disc = bolt + 0.08 * s;
            const QRectF badge(square.center().x() - disc / 2, square.top() - 0.08 * s, disc, disc);
            // Pen and brush stay changed after the badge; the save and restore in paint keep that
            // from the caller.
            painter.setPen(Qt::NoPen);
            painter.setBrush(theme.background.toColor());
            painter.drawEllipse(badge);
            Symbols::draw(painter,
                          badge.adjusted(0.04 * s, 0.04 * s, -0.04 * s, -0.04 * s),
                          QStringLiteral("bolt.fill"),
                          tint);
        }
    }
    y += s + gap;
    const qreal percentLine = WidgetText::lineHeight(percentFont);
    WidgetText::line(painter,
                     QRectF(column.left(), y, column.width(), percentLine),
                     percentText(device.percent),
                     percentFont,
                     theme.primary.toColor(),
                     Qt::AlignCenter,
                     0.5,
                     WidgetText::Digits::Fixed);
    if (named) {
        y += percentLine + gap;
        WidgetText::line(painter,
                         QRectF(column.left(), y, column.width(), WidgetText::lineHeight(nameFont)),
                         BatteriesWidget::displayName(device.kind),
                         nameFont,
                         theme.secondary.toColor(),
                         Qt::AlignCenter);
    }
}

void BatteriesWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    follow(env);
    const Devices devices = shown();
    if (devices.isEmpty()) {
        WidgetMessage{QStringLiteral("battery.0percent"),
                      QStringLiteral("No batteries"),
                      PlatformTexts::noBatteriesBody,
                      std::nullopt}
            .draw(painter, bounds, env);
        return;
    }
    const WidgetFrame frame(bounds, env);
    const WidgetLayout &l = frame.layout();
    const qreal u = l.unit;
    // The sizes below build on the unit, so there is nothing to lay out without one. Leaving
    // before the save also keeps save and restore paired.
    if (u <= 0)
        return;
    const QRectF area = frame.content();
    const qreal W = l.size.width();
    const qreal H = l.size.height();

    painter.save();
    if (layout(l.size, u) == Layout::Rows) {
        const WidgetLayout::ListFit fit = l.list(int(devices.size()),
                                                 0.22,
                                                 W > 3.2 * u ? 2 : 1,
                                                 true);
        // The length a row's parts are sized from. Should the fit give no scale, it comes from the
        // card itself: 0.46 of the height when the card is more than 1.2 times as high as wide,
        // else the shorter side.
        qreal r = fit.scale * u;
        if (r <= 0)
            r = H > 1.2 * W ? 0.46 * H : std::min(W, H);
        const QRectF head = WidgetHeader::draw(painter,
                                               area,
                                               l,
                                               QStringLiteral("battery.75percent"),
                                               QStringLiteral("Batteries"),
                                               env.theme);
        const qreal top = head.bottom() + 0.05 * u;
        const qreal gap = 0.105 * r;
        const qreal columnWidth = std::max<qreal>(0,
                                                  (area.width() - gap * (fit.columns - 1))
                                                      / fit.columns);
        const qreal rowHeight = std::clamp(0.22 * r, 0.2 * r, 0.3 * r);
        // Devices beyond the places of the fit are left out, the fullest first since the list is
        // sorted. With no places per column this is 0, so the divisions by perColumn in the loop
        // are not reached.
        const int kept = std::min<int>(int(devices.size()), fit.perColumn * fit.columns);
        for (int i = 0; i < kept; ++i) {
            // A column is filled from the top before the next one starts: with 3 per column, i = 4
            // lands in column 1 at index 1.
            const int column = i / fit.perColumn;
            const int index = i % fit.perColumn;
            const QRectF row(area.left() + column * (columnWidth + gap),
                             top + index * (rowHeight + 0.02 * r),
                             columnWidth,
                             rowHeight);
            drawRow(painter, row, r, devices[i], env.theme);
        }
    } else {
        const Devices kept = devices.mid(0, 4);
        const qreal wi = std::max<qreal>(0, W - 0.21 * u);
        const qreal hi = std::max<qreal>(0, H - 0.21 * u);
        if (W > 1.9 * u) {
            // The size allows for four rings and three gaps across, however many devices there
            // are, and for the texts below; the smaller result counts. On a card of 3 by 1.4 units
            // the width gives about 0.619 u and the height 0.925 u, so s is 0.619 u.
            const qreal s = std::max<qreal>(0,
                                            std::min((wi - 3 * 0.105 * u) / 4,
                                                     hi - 0.12 * u - 0.1452 * u));
            const qreal share = area.width() / kept.size();
            for (qsizetype i = 0; i < kept.size(); ++i)
                drawRingItem(painter,
                             QRectF(area.left() + i * share, area.top(), share, area.height()),
                             s,
                             u,
                             kept[i],
                             env.theme,
                             true);
        } else {
            // A floor at 0: on a very low card the formula goes negative.
            const qreal s = std::max<qreal>(0,
                                            std::min((wi - 0.105 * u) / 2,
                                                     (hi - 0.05 * u) / 2 - 0.1248 * u));
            // Two to a row, rounded up: three devices make two rows, and the third has the full
            // width of its row. The ring size above reckons with two rows even when there is only
            // one.
            const qsizetype rowCount = (kept.size() + 1) / 2;
            const qreal rowHeight = (area.height() - 0.05 * u * (rowCount - 1)) / rowCount;
            for (qsizetype row = 0; row < rowCount; ++row) {
                const qsizetype inRow = std::min<qsizetype>(2, kept.size() - row * 2);
                const qreal share = area.width() / inRow;
                for (qsizetype i = 0; i < inRow; ++i)
                    drawRingItem(painter,
                                 QRectF(area.left() + i * share,
                                        area.top() + row * (rowHeight + 0.05 * u),
                                        share,
                                        rowHeight),
                                 s,
                                 u,
                                 kept[row * 2 + i],
                                 env.theme,
                                 false);
            }
        }
    }
    painter.restore();
}

Redraw BatteriesWidget::nextRedraw(const Environment &env) const
{
    // Called here as well as in paint, so the hold also follows a change of face when nothing is
    // drawn. No redraw is timed, as nothing on the card depends on the clock.
    follow(env);
    return Redraw::Never;
}
