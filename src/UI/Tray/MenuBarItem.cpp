/*
 * Puts an icon in the system tray and opens or closes a popup panel when it is clicked. A click
 * reaches toggle(), which closes a visible panel, ignores a click too soon after a close, or goes
 * on to show(). There the panel is built, placed and anchored, and its closed signal records the
 * time that toggle() later compares against. The icon itself follows one setting through the
 * changed signal of Defaults.
 */
#include "UI/Tray/MenuBarItem.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "UI/Tray/MenuBarIcon.h"
#include "UI/Tray/MenuBarPanel.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QScreen>
#include <QSystemTrayIcon>

Q_LOGGING_CATEGORY(lcTray, "velmarch.tray", QtInfoMsg)

namespace {

const QString s_autoStart = SettingKey::autoStart;

} // namespace

MenuBarItem::MenuBarItem(Defaults &defaults, Content content, Clock now, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_content(std::move(content))
    , m_now(std::move(now))
{
    m_tray = new QSystemTrayIcon(this);
    m_tray->setToolTip(QStringLiteral("Velmarch"));
    m_active = m_defaults.boolValue(s_autoStart);
    m_tray->setIcon(MenuBarIcon::icon(m_active));
    connect(m_tray,
            &QSystemTrayIcon::activated,
            this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason != QSystemTrayIcon::Trigger)
                    return;
                // Most trays do not say where the icon is; the pointer stands for it.
                const QRect geometry = m_tray->geometry();
                toggle(geometry.isValid() && !geometry.isEmpty()
                           ? geometry
                           : QRect(QCursor::pos(), QSize(1, 1)));
            });
    connect(&m_defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_autoStart)
            updateMark();
    });
    m_tray->show();
    qCDebug(lcTray).noquote() << "tray item shown";
}

MenuBarItem::~MenuBarItem()
{
    // The panel is a window without a parent, so nothing else deletes it with the item. The
    // QPointer is null if it is already gone.
    delete m_panel;
}

bool MenuBarItem::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void MenuBarItem::updateMark()
{
    const bool active = m_defaults.boolValue(s_autoStart);
    if (active == m_active)
        return;
    m_active = active;
    m_tray->setIcon(MenuBarIcon::icon(active));
}

MenuBarItem::Placement MenuBarItem::place(const QRect &item,
                                          const QSize &panel,
                                          const QRect &available)
{
    // The right limit is applied last and so wins. With an item at 1800, a 300-wide panel and an
    // area from 0 to 1920, x becomes min(1800, 1616) = 1616.
    int x = std::max(item.left(), available.left() + Inset);
    x = std::min(x, available.left() + available.width() - panel.width() - Inset);
    const bool above = item.center().y() > available.center().y();
    const int y = above ? item.top() - Gap - panel.height() : item.top() + item.height() + Gap;
    return {QRect(QPoint(x, y), panel), above};
}

void MenuBarItem::toggle(const QRect &item)
{
    // If the press on the icon has already dismissed the popup, this test fails and the guard
    // below keeps the same click from opening a new one.
    if (m_panel && m_panel->isVisible()) {
        m_panel->close();
        return;
    }
    // Exactly the guard's length still counts as too soon.
    if (m_everClosed && m_now() - m_closedAt <= ReopenGuard)
        return;
    show(item);
}

void MenuBarItem::close()
{
    if (m_panel)
        m_panel->close();
}

void MenuBarItem::show(const QRect &item)
{
    // An empty function or null content opens nothing.
    QWidget *content = m_content ? m_content() : nullptr;
    if (!content)
        return;
    auto *panel = new MenuBarPanel(content);
    m_panel = panel;
    connect(panel, &MenuBarPanel::closed, this, [this, panel] {
        // A late signal from an earlier panel must not clear the pointer to a newer one.
        if (m_panel != panel)
            return;
        m_closedAt = m_now();
        m_everClosed = true;
        m_panel = nullptr;
    });
    panel->adjustSize();
    QScreen *screen = QGuiApplication::screenAt(item.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    const Placement placement = place(item, panel->sizeHint(), available);
    panel->move(placement.frame.topLeft());
    // QRect::bottom() is top + height - 1, so one is added to get the edge from which the panel
    // subtracts its height: top 700 and height 200 give 900.
    panel->setAnchor(placement.above ? MenuBarPanel::Anchor::Bottom : MenuBarPanel::Anchor::Top,
                     placement.above ? placement.frame.bottom() + 1 : placement.frame.top());
    panel->show();
    qCDebug(lcTray).noquote() << "menu panel opened";
}
