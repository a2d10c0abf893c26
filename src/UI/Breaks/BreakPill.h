#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class BreakController;
class Clock;
class PillWindow;
class QScreen;

// The small warning at the top of the pointer's screen, ten seconds before a
// break. It never takes the keyboard; its chips answer the first click.
class BreakPill final : public QObject
{
    Q_OBJECT

public:
    static constexpr int FadeInMs = 300;
    static constexpr int FadeOutMs = 200;
    static constexpr int FrameMs = 250;

    explicit BreakPill(const Clock &clock, QObject *parent = nullptr);
    ~BreakPill() override;

    // Only while the controller warns.
    void show(BreakController &controller, QScreen *skipping);
    void close();

    QWidget *window() const;
    // Gives the pill's native window the desktop's floating-panel hints.
    std::function<void(quint32)> preparePanel;

private:
    const Clock &m_clock;
    QPointer<PillWindow> m_window;
};
