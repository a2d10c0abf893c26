/*
 * Covers the chosen screens with one panel each during a break. show() removes any earlier
 * curtain, builds and fades in the panels, and starts two timers: a repeating one that runs
 * holdKeys() to keep the keyboard on the primary panel, and a single-shot one that closes the
 * curtain if nobody else has. close() stops both, forgets the panels and lets them fade out before
 * they are deleted.
 */
#include "UI/Breaks/BreakCurtain.h"

#include "Core/Breaks/BreakController.h"
#include "Core/Breaks/BreakLog.h"
#include "Core/Breaks/BreakSettings.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/Clock.h"
#include "UI/Breaks/BreakScene.h"
#include "UI/Breaks/BreakScreenChoice.h"
#include "UI/Breaks/CurtainPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

BreakCurtain::BreakCurtain(const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_keyTimer(new QTimer(this))
    , m_watchdog(new QTimer(this))
{
    m_keyTimer->setInterval(HoldKeysMs);
    connect(m_keyTimer, &QTimer::timeout, this, &BreakCurtain::holdKeys);
    m_watchdog->setSingleShot(true);
    connect(m_watchdog, &QTimer::timeout, this, [this] {
        qCWarning(lcBreaks) << "The break ended without closing its curtain; closing it now.";
        close();
    });
}

// The panels are created without a parent, so Qt's ownership doesn't delete them. A panel that is
// already gone reads as null, which delete ignores.
BreakCurtain::~BreakCurtain()
{
    for (const QPointer<CurtainPanel> &panel : std::as_const(m_panels))
        delete panel;
}

// The primary panel comes first and is not repeated; panels already destroyed are left out.
QList<QWidget *> BreakCurtain::panels() const
{
    QList<QWidget *> list;
    if (m_primary)
        list.append(m_primary);
    for (const QPointer<CurtainPanel> &panel : m_panels) {
        if (panel && panel != m_primary)
            list.append(panel);
    }
    return list;
}

void BreakCurtain::show(BreakController &controller,
                        BreakKind kind,
                        const QDateTime &ends,
                        double length,
                        QScreen *skipping)
{
    close();
    const QList<QScreen *> screens = QGuiApplication::screens();
    QList<ScreenSpot> spots;
    for (QScreen *screen : screens)
        spots.append({screen->name(), screen->geometry()});
    const std::optional<QString> skip = skipping ? std::optional<QString>(skipping->name())
                                                 : std::nullopt;
    // The choice refers to screens by index. The spots were added in the order of screens, so an
    // index is valid for both lists.
    const std::optional<ScreenChoice> choice = breakScreens(skip, spots, QCursor::pos());
    if (!choice)
        return;

    const Defaults &defaults = controller.defaults();
    // A preview can be skipped even when the plan is strict.
    const bool skippable = controller.phase().isPreview() || !controller.plan().strict;
    // A panel may receive Escape after the controller is gone, so the callback holds a weak
    // pointer and checks it.
    QPointer<BreakController> weak(&controller);
    for (int index : choice->all) {
        QScreen *screen = screens.at(index);
        BreakScene::Options options;
        options.kind = kind;
        options.ends = ends;
        options.length = length;
        options.showsContent = index == choice->primary;
        options.message = defaults.string(BreakSettings::Message);
        options.skippable = skippable;
        options.eyeDot = defaults.boolValue(BreakSettings::EyeDot);
        options.owl = defaults.boolValue(BreakSettings::Owl);
        options.jobs = &controller.jobs();
        options.reduceMotion = reduceMotion && reduceMotion();
        auto *panel = new CurtainPanel(std::make_unique<BreakScene>(options), m_clock);
        panel->onEscape = [weak] {
            if (weak)
                weak->skip();
        };
        panel->setGeometry(screen->geometry());
        // Transparent before it is shown, so the panel doesn't flash; the animation has no start
        // value and begins from this opacity.
        panel->setWindowOpacity(0);
        panel->show();
        if (QWindow *window = panel->windowHandle())
            window->setScreen(screen);
        // Applied again now that the window has been assigned to its screen.
        panel->setGeometry(screen->geometry());
        auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
        fade->setDuration(FadeInMs);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        m_panels.append(panel);
        if (index == choice->primary)
            m_primary = panel;
    }
    holdKeys();
    m_keyTimer->start();
    const qint64 untilEnd = m_clock.now().msecsTo(ends);
    // The wait is at least WatchdogMs, even when the end has already passed, and at most a day,
    // 86,400,000 ms, which fits the int the timer takes.
    m_watchdog->start(int(std::clamp<qint64>(untilEnd + WatchdogMs, WatchdogMs, 24 * 3600 * 1000)));
    qCInfo(lcBreaks).noquote() << "break curtain shown on" << m_panels.size() << "screens";
}

// Runs on a timer because another window can take the focus at any time during the break. Raising
// and activating is skipped while the panel is already active.
void BreakCurtain::holdKeys()
{
    if (!m_primary)
        return;
    if (!m_primary->isActiveWindow()) {
        m_primary->raise();
        m_primary->activateWindow();
    }
    m_primary->setFocus();
    m_primary->grabKeyboard();
}

void BreakCurtain::close()
{
    m_keyTimer->stop();
    m_watchdog->stop();
    // Emptying the list before the fade lets show() fill it with new panels while the old ones are
    // still disappearing. With no primary, holdKeys() does nothing.
    const QList<QPointer<CurtainPanel>> closing = std::exchange(m_panels, {});
    m_primary = nullptr;
    // show() calls this every time, so with no curtain open it ends here, before the log line.
    if (closing.isEmpty())
        return;
    for (const QPointer<CurtainPanel> &panel : closing) {
        if (!panel)
            continue;
        panel->releaseKeyboard();
        auto *fade = new QPropertyAnimation(panel, "windowOpacity", panel);
        fade->setDuration(FadeOutMs);
        fade->setEndValue(0.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
        // The panel is the timer's context, so the callback is dropped if the panel is destroyed
        // before the fade is over.
        QTimer::singleShot(FadeOutMs, panel, [panel] {
            if (!panel)
                return;
            panel->close();
            panel->deleteLater();
        });
    }
    qCInfo(lcBreaks) << "break curtain closed";
}
