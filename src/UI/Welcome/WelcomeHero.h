#pragma once

#include "Core/Jobs/JobState.h"
#include "Core/Jobs/JobStore.h"
#include "Core/Look/Theme.h"
#include "UI/Welcome/ShowcaseDemo.h"

#include <QDateTime>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class Clock;
class Defaults;
class LaptopView;
class PainterItem;
class QTimer;
class RedrawTimer;

// The walkthrough's top slot: a laptop on a night sky whose screen shows the
// real display pieces the current page is about.
class WelcomeHero final : public QWidget
{
    Q_OBJECT

public:
    enum class Content { Clock, Away, Analog, EyeBreak, Flip, Lid, Signal, Curtain };

    // What decides the picture; the walkthrough owns all of it.
    struct State
    {
        int step = 0;
        int demo = 0;
        ShowcaseDemo trying = ShowcaseDemo::Flip;
        std::optional<JobState> signal;
        // The lid demo: the reading, the threshold and whether it is past.
        std::optional<double> lidAngle;
        double lidThreshold = 130;
        bool lidPast = false;
        friend bool operator==(const State &, const State &) = default;
    };

    // Settings and clock are not owned and outlive the hero.
    WelcomeHero(const Defaults &defaults,
                const Clock &clock,
                const QDateTime &opened,
                QWidget *parent = nullptr);
    ~WelcomeHero() override;

    // A change of picture cross-fades over this long.
    static constexpr double FadeSeconds = 0.6;

    static Content content(const State &state);
    static int heroHeight(int step);
    static qreal laptopWidth(int step);

    void setState(const State &state);
    void setReduceMotion(bool reduce);
    // Off where nothing animates: pictures then change at once.
    void setFades(bool fades) { m_fades = fades; }
    bool isFading() const;
    const State &state() const { return m_state; }
    Content shown() const { return m_content; }
    LaptopView *laptop() const { return m_laptop; }
    PainterItem *item() const { return m_item.get(); }
    const JobStore &breakJobs() const { return m_breakJobs; }
    const JobStore &shownJobs() const { return m_jobs; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void rebuild();
    void schedule();
    void paintScreen(QPainter &painter, const QRectF &bounds) const;
    void paintLidBadge(QPainter &painter, const QRectF &screen) const;
    void setJobs(const QList<Job> &jobs);

    const Defaults &m_defaults;
    const Clock &m_clock;
    QDateTime m_opened;
    State m_state;
    Content m_content = Content::Clock;
    bool m_reduceMotion = false;
    JobStore m_jobs;
    JobStore m_breakJobs;
    std::unique_ptr<PainterItem> m_item;
    std::unique_ptr<PainterItem> m_outgoing;
    Content m_outgoingContent = Content::Clock;
    std::optional<std::chrono::steady_clock::time_point> m_fadeStart;
    bool m_fades = true;
    LaptopView *m_laptop;
    RedrawTimer *m_timer;
    QTimer *m_curtain;
};
