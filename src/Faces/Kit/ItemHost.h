#pragma once

#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"

#include <QWidget>

#include <memory>

class Clock;
class RedrawTimer;

// A widget that shows one painter item and redraws it when the item asks:
// at the turn of the second or minute, or every display frame while it
// animates, then only the part the item's frame changes. Timers run only
// while the widget is shown.
class ItemHost final : public QWidget
{
    Q_OBJECT

public:
    // The clock is not owned and outlives the host.
    explicit ItemHost(Clock &clock, QWidget *parent = nullptr);
    ~ItemHost() override;

    void setItem(std::unique_ptr<PainterItem> item);
    PainterItem *item() const { return m_item.get(); }

    void setEnvironment(const Environment &env);
    const Environment &environment() const { return m_env; }
    const Clock &clock() const { return m_clock; }

    // Call after changing the item's state: repaints and asks it again when
    // it next needs a redraw.
    void itemChanged();

    // What the timers are set to, for tests.
    Redraw scheduled() const;
    int frameIntervalMs() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void schedule();
    void onTick();
    void onFrame();

    Clock &m_clock;
    std::unique_ptr<PainterItem> m_item;
    Environment m_env;
    RedrawTimer *m_timer;
};
