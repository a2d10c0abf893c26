#pragma once

// The widget kit: everything a widget view draws itself with. Every size is
// a fraction of the widget unit (the side of a 2×2 widget where the view is
// drawn), so a widget looks the same on a board, in the gallery and on the
// settings canvas.
//
// A widget is a PainterItem; its paint() starts with a frame and draws into
// the frame's content rect:
//
//     void CpuWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
//     {
//         if (!m_model) {
//             WidgetMessage{Symbols::name("cpu"), tr("No data"), tr("Waiting for readings"), {}}
//                 .draw(painter, bounds, env);
//             return;
//         }
//         const WidgetFrame frame(bounds, env); // padded by 0.105 units
//         const WidgetLayout &l = frame.layout();
//         QRectF area = frame.content();
//         const QRectF head = WidgetHeader::draw(painter, area, l, "cpu", tr("CPU"), env.theme);
//         area.setTop(head.bottom() + 0.05 * l.unit);
//         const auto fit = l.list(rows.size(), 0.22, /*maxColumns*/ 2, /*header*/ true);
//         const qreal rowHeight = 0.22 * l.unit * fit.scale;
//         // ... rows, each drawn on one line:
//         WidgetText::line(painter, rowRect, name, WidgetText::rounded(0.078 * l.unit, QFont::DemiBold),
//                          env.theme.primary.toColor());
//         WidgetMeter::draw(painter, barRect, load, env.theme.accent.toColor(), track);
//     }
//
// A whole metric widget is one call: MetricCard{symbol, title, value, detail,
// fraction, history, range, tint}.draw(painter, bounds, env). An action in a
// WidgetMessage returns its capsule from draw(); keep it (or recompute it in
// tap()) and run the action when the tap lands inside.
//
// Texts: WidgetText::line draws one line, shrinking to half its size and
// then eliding; pass WidgetText::Digits::Fixed for numbers that change.
// Colours: text in env.theme.primary, secondary text in env.theme.secondary,
// states in Theme::signalGreen/Amber/Red/Blue, job states through signal().

#include "Faces/Boards/Kit/DayIndex.h"
#include "Faces/Boards/Kit/MetricCard.h"
#include "Faces/Boards/Kit/Sparkline.h"
#include "Faces/Boards/Kit/WidgetBars.h"
#include "Faces/Boards/Kit/WidgetCaps.h"
#include "Faces/Boards/Kit/WidgetFrame.h"
#include "Faces/Boards/Kit/WidgetHeader.h"
#include "Faces/Boards/Kit/WidgetLayout.h"
#include "Faces/Boards/Kit/WidgetMessage.h"
#include "Faces/Boards/Kit/WidgetMeter.h"
#include "Faces/Boards/Kit/WidgetRing.h"
#include "Faces/Boards/Kit/WidgetSignal.h"
#include "Faces/Boards/Kit/WidgetStat.h"
#include "Faces/Boards/Kit/WidgetText.h"
