#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <functional>

class Defaults;
#include "UI/Tray/MenuBarPanel.h"
class QSystemTrayIcon;
class QWidget;

// The tray item and its drop-down panel. A fresh panel content is built at
// each opening; a click that comes right after a close does not reopen it.
// Without a system tray there is no item; settings stay reachable by
// starting the application again.
class MenuBarItem final : public QObject
{
    Q_OBJECT

public:
    using Content = std::function<QWidget *()>;
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr std::chrono::milliseconds ReopenGuard{300};
    static constexpr int Gap = 2;
    static constexpr int Inset = 4;

    MenuBarItem(Defaults &defaults,
                Content content,
                Clock now = &std::chrono::steady_clock::now,
                QObject *parent = nullptr);
    ~MenuBarItem() override;

    static bool isTrayAvailable();

    // Where a panel of this size opens for an item at this rectangle: its
    // left edge at the item's, kept inside the available area (the right
    // limit wins), under the item, or above it when the item sits in the
    // lower half of the screen.
    struct Placement
    {
        QRect frame;
        bool above = false;

        friend bool operator==(const Placement &, const Placement &) = default;
    };
    static Placement place(const QRect &item, const QSize &panel, const QRect &available);

    QSystemTrayIcon *tray() const { return m_tray; }
    MenuBarPanel *panel() const { return m_panel; }
    bool isActiveIcon() const { return m_active; }

    // The item's click: the item's rectangle on screen, or the pointer.
    void toggle(const QRect &item);
    void close();

private:
    void show(const QRect &item);
    void updateMark();

    Defaults &m_defaults;
    Content m_content;
    Clock m_now;
    QSystemTrayIcon *m_tray = nullptr;
    QPointer<MenuBarPanel> m_panel;
    std::chrono::steady_clock::time_point m_closedAt{};
    bool m_everClosed = false;
    bool m_active = true;
};
