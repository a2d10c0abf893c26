#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Clocks/ClockLook.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Clocks/FlipCard.h"

#include <QDateTime>
#include <QRectF>

#include <array>
#include <optional>

// The Flip Clock look of the Clock face: the time on split-flap cards, a
// half-size card for the seconds when they show, the long date below. A
// card whose text changes flips on the current face, and each change of
// the smallest unit shown ticks on the live display.
class FlipClockFace final : public ClockLook
{
public:
    static inline const QString GlossKey = QString::fromLatin1(SettingKey::flipGloss);
    static inline const QString RadiusKey = QString::fromLatin1(SettingKey::flipRadius);

    // What the tick sound watches.
    struct TickState
    {
        bool isCurrent = false;
        bool seconds = false;
        QString value; // the seconds while they show, else the minutes

        friend bool operator==(const TickState &, const TickState &) = default;
    };

    struct Layout
    {
        qreal width = 0; // of the hour and minute cards
        // Hour, minute, seconds (empty rect while seconds are off).
        std::array<QRectF, 3> cards;
        ClockTextLine::Fit date;
        QPointF dateBaseline;
    };

    // A forced seconds flag overrides "clockSeconds" (the welcome showcase).
    explicit FlipClockFace(std::optional<bool> seconds = std::nullopt,
                           const ClockOptions &options = {});

    bool readSettings(const Defaults &defaults) override;
    bool setOptions(const ClockOptions &options);
    bool setCardStyle(bool gloss, qreal radius);

    bool showsSeconds() const;
    static qreal cardWidth(const QSizeF &size, qreal typeScale, bool seconds);
    ClockTimeline timeline(const Environment &env) const;
    // Hour, minute and seconds texts at env's entry.
    std::array<QString, 3> texts(const Environment &env) const;
    Layout layout(const QRectF &bounds, qreal typeScale, const QString &date) const;
    TickState tickState(const Environment &env) const;
    // Whether going from one state to the next plays the tick.
    static bool ticks(const TickState &from, const TickState &to, bool live);
    // How far into the flip of env's entry the moment is; none at rest.
    std::optional<double> flipTime(const Environment &env) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    QRectF dirtyRect(const QRectF &bounds, const Environment &env) const override;

private:
    QDateTime previousEntry(const Environment &env) const;
    void followTick(const Environment &env) const;

    std::optional<bool> m_forcedSeconds;
    ClockOptions m_options;
    bool m_gloss = true;
    qreal m_radius = 0.5;
    std::array<FlipCard, 3> m_cards;
    ClockTextLine m_date;
    mutable std::optional<TickState> m_tick;
    // The entry last painted: a card flips only from what was on screen.
    mutable QDateTime m_painted;
    mutable QDateTime m_flipEntry;
};
