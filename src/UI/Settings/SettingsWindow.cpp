/*
 * Hosts the settings content in a top-level window and tells it when it is really on screen.
 * showPage() builds the view if there is none, restores the window frame once, shows the window
 * and watches its native handle. Show, hide, state and native visibility changes all end in
 * updateVisibility(), which hands the view a single flag. Closing saves the frame and drops the
 * view, while the window object stays for the next showPage().
 */
#include "UI/Settings/SettingsWindow.h"

#include "Core/Settings/Defaults.h"
#include "Core/Updates/UpdateManager.h"
#include "Platform/HotKey.h"
#include "UI/Settings/AppearanceSettings.h"
#include "UI/Settings/SettingsView.h"
#include "UI/Settings/WheelGuard.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

SettingsWindow::SettingsWindow(SettingsContext context, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_context(std::move(context))
{
    setWindowTitle(tr("Velmarch Settings"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(820, 560);
    resize(1080, 700);
    // With no update manager supplied, one is made here and owned by the window, so the view is
    // never handed a null pointer for it.
    if (!m_context.updates)
        m_context.updates = new UpdateManager(QString(), QString(), this);
    new WheelGuard(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(qApp, &QGuiApplication::screenAdded, this, [this] {
        if (m_view)
            m_view->refreshScreens();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] {
        if (m_view)
            m_view->refreshScreens();
    });
}

SettingsWindow::~SettingsWindow()
{
    // ~QWidget closes the native window after this part of the object is gone; its signals
    // must not reach a member of it then.
    if (QWindow *handle = windowHandle())
        disconnect(handle, nullptr, this, nullptr);
    if (m_context.hotKey)
        m_context.hotKey->stopRecording();
}

void SettingsWindow::importPack(const QString &path)
{
    showPage(SettingsPage::Appearance);
    // showPage() uses its argument only when it builds the view. A view that is already open stays
    // on its old page, so the page has to be set here before pageAs() can find the Appearance
    // form.
    m_view->setPage(SettingsPage::Appearance);
    if (auto *appearance = m_view->pageAs<AppearanceSettings>())
        appearance->importPackFrom(path);
}

void SettingsWindow::showPage(SettingsPage page)
{
    if (!m_view) {
        m_view = new SettingsView(m_context, page, this);
        layout()->addWidget(m_view);
    }
    if (!m_restored) {
        m_restored = true;
        // Restoring fails when no usable frame is stored, and the window is then centred. On an
        // available area of 1920 by 1040 at the origin, a 1080 by 700 window moves to (959, 519) -
        // (539, 349) = (420, 170).
        if (!restoreGeometry(m_context.defaults->data(FrameKey))) {
            if (QScreen *screen = QGuiApplication::primaryScreen())
                move(screen->availableGeometry().center() - rect().center());
        }
    }
    show();
    // The native handle is certain to exist only once the window has been shown, so this follows
    // show(). It runs at every showPage(), and the unique connection keeps repeats from stacking
    // up.
    if (QWindow *handle = windowHandle())
        connect(handle,
                &QWindow::visibilityChanged,
                this,
                &SettingsWindow::updateVisibility,
                Qt::UniqueConnection);
    updateVisibility();
    raise();
    activateWindow();
}

void SettingsWindow::dropContent()
{
    if (m_context.hotKey)
        m_context.hotKey->stopRecording();
    if (m_view) {
        m_view->setWindowVisible(false);
        m_view->hide();
        // Deletion waits for the event loop, but the pointer is cleared at once, so a showPage()
        // before then builds a new view.
        m_view->deleteLater();
        m_view = nullptr;
    }
}

bool SettingsWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::WindowDeactivate:
        // A recording never outlives the window's focus.
        if (m_context.hotKey)
            m_context.hotKey->stopRecording();
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowStateChange: {
        // The base class handles the event first, so that updateVisibility() reads the state after
        // it.
        const bool result = QWidget::event(event);
        updateVisibility();
        return result;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

void SettingsWindow::updateVisibility()
{
    // A window covered by others still counts as visible: X11 under a
    // compositor does not report full occlusion. One on another workspace
    // is unmapped, and hidden.
    QWindow *handle = windowHandle();
    const bool visible = isVisible() && !isMinimized()
                         && (!handle
                             || (handle->visibility() != QWindow::Hidden
                                 && handle->visibility() != QWindow::Minimized));
    if (m_view)
        m_view->setWindowVisible(visible);
}

void SettingsWindow::closeEvent(QCloseEvent *event)
{
    m_context.defaults->setData(FrameKey, saveGeometry());
    dropContent();
    event->accept();
}
