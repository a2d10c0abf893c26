#pragma once

#include "Core/Clocks/ClockHours.h"
#include "Core/Jobs/AwayTint.h"
#include "Core/Jobs/Job.h"
#include "Faces/Away/AwaySignal.h"
#include "Faces/Away/EdgeHalo.h"
#include "Faces/Kit/PainterItem.h"

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <optional>

class Defaults;
class JobStore;
struct Theme;

// The face of the desk display that shows the user's jobs while they are
// away: one row per job under a small clock, or a large clock and "Nothing
// running". While a job needs the user, failed or finished, the face takes
// the state colour, or a glow breathes along its edges.
class AwayFace final : public PainterItem
{
public:
    static constexpr std::chrono::milliseconds TintChange{800};

    // The colours one tint gives the face under a signal.
    struct Look
    {
        QColor background = Qt::transparent; // clear: the backdrop shows
        QColor primary;
        QColor secondary;
        QColor halo = Qt::transparent; // clear: no glow

        static Look of(AwayTint tint, AwaySignal signal, const Theme &theme);
        // A share of the way from one look to another.
        static Look between(const Look &from, const Look &to, qreal progress);
        friend bool operator==(const Look &, const Look &) = default;
    };

    // Where the job list goes in a frame of that size.
    struct ListLayout
    {
        qreal clock = 0;     // clock text size; its box is 1.6 × as high
        qreal rowHeight = 0; // r
        qreal title = 0;     // title size s
        int shown = 0;       // rows listed
        bool overflow = false;
        friend bool operator==(const ListLayout &, const ListLayout &) = default;
    };

    // The jobs are not owned and outlive the face.
    explicit AwayFace(const JobStore &jobs);

    static ListLayout listLayout(const QSizeF &size, qreal typeScale, int jobs);
    // The empty state's clock size.
    static qreal emptyClockSize(const QSizeF &size, qreal typeScale);
    // "Running · 45% · detail".
    static QString caption(const Job &job);
    // How a reader hears the job's row, before its time.
    static QString rowName(const Job &job);
    static QString symbol(JobState state);
    // Hour and minute, never seconds or a day period.
    static QString clockText(const QDateTime &now, ClockHours hours);

    bool setSignal(AwaySignal signal); // false when nothing changed
    AwaySignal signal() const { return m_signal; }
    bool setHours(ClockHours hours); // false when nothing changed
    bool setReduceMotion(bool reduce);
    // Reads "signal" and "clockHours"; false when nothing changed.
    bool applySettings(const Defaults &defaults);

    // The jobs as listed, in display order.
    QList<Job> jobs() const;
    AwayTint tint() const;
    // The colours at env's moment, mid-change included.
    Look look(const Environment &env) const;
    // While flooding, the colour for the display's controls over the face.
    std::optional<QColor> ink(const Environment &env) const override;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;
    bool coversBackdrop() const override;
    // The clock, then one line per listed job (its title, state and time)
    // and the count of those left out; or the clock and "Nothing running".
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    // Where the clock, the rows and the "+N more" line sit in the bounds.
    struct ListBoxes
    {
        QRectF clock;
        QList<QRectF> rows;
        QRectF more;
    };
    static ListBoxes listBoxes(const QRectF &bounds, const ListLayout &layout);
    static QString moreText(int count, const ListLayout &layout);

    // What was on screen last, so a new tint fades in rather than jumps.
    struct Shown
    {
        AwayTint tint = AwayTint::Calm;
        Look from;
        QDateTime since; // when the change began; invalid: no change running
        QDateTime haloSince;
    };

    // What the content layer shows; the layer is drawn again only when
    // this changes.
    struct LayerKey
    {
        QSize pixels;
        qreal pixelRatio = 1;
        qreal typeScale = 1;
        QColor background; // baked in when opaque
        QColor primary;
        QColor secondary;
        QString clock;
        QList<Job> jobs;
        QStringList times;
        QRectF keepClear; // in the layer's coordinates
        friend bool operator==(const LayerKey &, const LayerKey &) = default;
    };

    void follow(const Environment &env) const;
    QString clock(const QDateTime &now) const;
    const QImage &layer(const QRectF &bounds,
                        qreal pixelRatio,
                        const Environment &env,
                        const Look &look) const;
    bool isChanging(const Environment &env) const;
    bool haloBreathes(const Environment &env) const;
    // The clock and the rows; keepClear in the same coordinates as bounds.
    void drawContent(QPainter &painter,
                     const QRectF &bounds,
                     const Environment &env,
                     const Look &look,
                     const QRectF &keepClear) const;
    void drawEmpty(QPainter &painter,
                   const QRectF &bounds,
                   const Environment &env,
                   const Look &look) const;
    void drawList(QPainter &painter,
                  const QRectF &bounds,
                  const Environment &env,
                  const Look &look,
                  const QList<Job> &jobs,
                  const QRectF &keepClear) const;
    void drawRow(QPainter &painter,
                 const QRectF &box,
                 const Job &job,
                 qreal title,
                 const QDateTime &now,
                 const Look &look) const;

    const JobStore &m_jobs;
    AwaySignal m_signal = AwaySignal::Flood;
    ClockHours m_hours = ClockHours::Auto;
    bool m_reduceMotion = false;
    mutable std::optional<bool> m_twentyFour;
    mutable std::optional<Shown> m_shown;
    EdgeHalo m_halo;
    mutable LayerKey m_layerKey;
    mutable QImage m_layer;
    // In the layer's pixels: what painting copies.
    mutable QList<QRect> m_layerInk;
};
