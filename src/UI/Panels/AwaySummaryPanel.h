#pragma once

#include "Core/Jobs/Job.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <optional>

class AppWindows;
class FocuslessPanel;
class IdleTime;
class PanelWindowing;
class QScreen;
class QTimer;
class ScreenLock;

// The "While you were away" panel: shown at the top centre of a screen
// when the user comes back, listing the jobs that changed; it closes on a
// click, or by itself once the user has been back for a while.
class AwaySummaryPanel final : public QObject
{
    Q_OBJECT

public:
    // Every service may be null; none is owned and all outlive the panel.
    struct Services
    {
        PanelWindowing *panels = nullptr;
        AppWindows *windows = nullptr;
        IdleTime *idle = nullptr;
        ScreenLock *lock = nullptr;
    };

    // How often the back check runs, and how long the panel stays once the
    // user is back.
    struct Timing
    {
        std::chrono::milliseconds check;
        std::chrono::milliseconds linger;
    };
    static constexpr Timing StandardTiming{std::chrono::seconds(2), std::chrono::seconds(20)};

    static constexpr std::chrono::milliseconds AwayAfter{5000};
    static constexpr int TopGap = 12;

    explicit AwaySummaryPanel(Services services,
                              Timing timing = StandardTiming,
                              QObject *parent = nullptr);
    ~AwaySummaryPanel() override;

    // The user counts as away while locked or untouched for over 5 s; an
    // unknown idle time counts as back.
    static bool isAway(bool locked, std::optional<std::chrono::milliseconds> idle);
    // Top centre of the available area.
    static QRect placement(const QRect &available, const QSize &size);

    // Replaces any panel with one listing the jobs; none for an empty list.
    void show(const QList<Job> &jobs, QScreen *screen, const QDateTime &now);
    void close();

    FocuslessPanel *panel() const;

signals:
    void shownChanged(bool shown);

private:
    void check();
    void open(const JobHost &host);

    Services m_services;
    Timing m_timing;
    QPointer<FocuslessPanel> m_panel;
    QTimer *m_check;
    QTimer *m_linger;
};
