#pragma once

#include "Core/Jobs/AwayTint.h"
#include "Core/Jobs/Job.h"
#include "Faces/Away/AwayFace.h"
#include "Faces/Away/AwaySignal.h"
#include "Faces/Away/EdgeHalo.h"
#include "Faces/Kit/PainterItem.h"

#include <QString>

#include <optional>

class Defaults;
class JobStore;

// The away face's job list in a card: one row per job under a header that
// sums up the most urgent state, flooded with or ringed by the away tint.
class AwayWidget final : public PainterItem
{
public:
    struct Summary
    {
        QString text;
        JobState state = JobState::Running;
        friend bool operator==(const Summary &, const Summary &) = default;
    };

    // Not owned; none shows no jobs.
    explicit AwayWidget(const JobStore *jobs);

    // "1 needs you", "2 need you", "3 running"; none without a counted job.
    static std::optional<Summary> summary(const QList<Job> &jobs);
    // The detail line: time (narrow cards), state, progress, detail.
    static QString detailLine(const Job &job, const QDateTime &now, bool wide);
    static QString stateSymbol(JobState state);

    bool setSignal(AwaySignal signal); // false when nothing changed
    bool applySettings(const Defaults &defaults);
    // The halo holds still and a new tint shows at once; false when nothing
    // changed.
    bool setReduceMotion(bool reduce);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    std::chrono::milliseconds frameHold(const QRectF &bounds,
                                        qreal pixelRatio,
                                        const Environment &env) const override;

    // The colours at env's moment: a tint change eases over 0.8 s.
    AwayFace::Look look(const Environment &env) const;

private:
    // The tint drawn last and when it began to change.
    struct Shown
    {
        AwayTint tint = AwayTint::Calm;
        AwayFace::Look from;
        QDateTime since;
        QDateTime haloSince;
    };

    QList<Job> jobs() const;
    void follow(const Environment &env) const;
    bool isChanging(const Environment &env) const;
    bool haloBreathes(const Environment &env) const;

    const JobStore *m_jobs;
    AwaySignal m_signal = AwaySignal::Flood;
    bool m_reduceMotion = false;
    EdgeHalo m_halo;
    mutable std::optional<Shown> m_shown;
};
