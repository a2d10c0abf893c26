/*
 * Keeps a list of changed jobs on screen until the user has had time to see it, or clicks it away.
 * show() drops the panel that was there, wraps an AwaySummaryView in a FocuslessPanel and runs
 * check() once. From then on two timers share the work: the repeating one polls while the user is
 * away, and the single-shot one counts down to close() once the user is back. Clicks arrive
 * through callbacks handed to the view, and a null m_panel means that nothing is shown.
 */
#include "UI/Panels/AwaySummaryPanel.h"

#include "Core/LogText.h"
#include "Platform/IdleTime.h"
#include "Platform/ScreenLock.h"
#include "UI/Panels/AwaySummaryView.h"
#include "UI/Panels/FocuslessPanel.h"
#include "UI/Panels/JobBringForward.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QTimer>

Q_LOGGING_CATEGORY(lcSummary, "velmarch.summary", QtInfoMsg)

namespace {

constexpr qreal CornerRadius = 20;

} // namespace

AwaySummaryPanel::AwaySummaryPanel(Services services, Timing timing, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_timing(timing)
    , m_check(new QTimer(this))
    , m_linger(new QTimer(this))
{
    m_check->setInterval(m_timing.check);
    m_linger->setSingleShot(true);
    m_linger->setInterval(m_timing.linger);
    connect(m_check, &QTimer::timeout, this, &AwaySummaryPanel::check);
    connect(m_linger, &QTimer::timeout, this, &AwaySummaryPanel::close);
}

AwaySummaryPanel::~AwaySummaryPanel()
{
    // The panel is not given this object as its parent, so it is deleted here. The QPointer is
    // null after close() or if the panel has gone by itself, and deleting null does nothing.
    delete m_panel;
}

bool AwaySummaryPanel::isAway(bool locked, std::optional<std::chrono::milliseconds> idle)
{
    // The limit itself counts as back: 5000 ms is not away, 5001 ms is.
    return locked || (idle && *idle > AwayAfter);
}

QRect AwaySummaryPanel::placement(const QRect &available, const QSize &size)
{
    // QRect::center() rounds down, hence the 1. For an area 1920 wide from 0, the centre is 959;
    // 959 + 1 - 400 / 2 gives 760, which leaves 760 on both sides of a panel 400 wide.
    return QRect(QPoint(available.center().x() + 1 - size.width() / 2, available.top() + TopGap),
                 size);
}

void AwaySummaryPanel::show(const QList<Job> &jobs, QScreen *screen, const QDateTime &now)
{
    // This comes before the checks below, so an empty list still takes the old panel away.
    close();
    if (jobs.isEmpty())
        return;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;

    // Both callbacks run inside one of the view's own handlers, so the close is put off to the
    // next turn of the event loop. With this object as context, it is dropped if the object goes
    // first.
    auto *view = new AwaySummaryView(
        jobs,
        now,
        [this] { QTimer::singleShot(0, this, &AwaySummaryPanel::close); },
        [this](const JobHost &host) {
            open(host);
            QTimer::singleShot(0, this, &AwaySummaryPanel::close);
        });
    m_panel = new FocuslessPanel(m_services.panels, view, CornerRadius);
    m_panel->setWindowTitle(QStringLiteral("While you were away"));
    m_panel->present(placement(screen->availableGeometry(), view->sizeHint()));
    QStringList names;
    for (const Job &job : jobs)
        names.append(job.logName());
    qCInfo(lcSummary).noquote() << "summary shown:" << names.join(QStringLiteral(", "));
    emit shownChanged(true);
    // Starts one of the two timers at once, instead of after the first interval.
    check();
}

void AwaySummaryPanel::close()
{
    m_check->stop();
    m_linger->stop();
    if (!m_panel)
        return;
    // Dropped at once; the window goes once the event that closed it is done.
    FocuslessPanel *panel = m_panel;
    // Cleared before the window is hidden and the signal sent, so that a nested close() returns
    // early and a listener finds panel() null.
    m_panel = nullptr;
    panel->hide();
    panel->deleteLater();
    qCInfo(lcSummary) << "summary closed";
    emit shownChanged(false);
}

void AwaySummaryPanel::check()
{
    if (!m_panel)
        return;
    // A missing service counts as unlocked or as an unknown idle time, so with neither one the
    // countdown starts straight away.
    const bool locked = m_services.lock && m_services.lock->isLocked();
    const std::optional<std::chrono::milliseconds> idle = m_services.idle
                                                              ? m_services.idle->sinceLastInput()
                                                              : std::nullopt;
    if (isAway(locked, idle)) {
        if (!m_check->isActive())
            m_check->start();
        return;
    }
    // Polling ends at the first sign of the user, so going away again does not halt the countdown.
    // With the standard timing the panel closes 20 s after the check that found the user back.
    m_check->stop();
    if (!m_linger->isActive())
        m_linger->start();
}

void AwaySummaryPanel::open(const JobHost &host)
{
    if (!m_services.windows)
        return;
    const bool done = JobBringForward::bringForward(host,
                                                    *m_services.windows,
                                                    JobBringForward::ownProcesses());
    qCInfo(lcSummary).noquote() << (done ? "brought forward:" : "not running:")
                                << logQuoted(host.app);
}

FocuslessPanel *AwaySummaryPanel::panel() const
{
    return m_panel;
}
