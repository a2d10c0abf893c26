#pragma once

#include "Core/Settings/SettingKey.h"
#include "UI/Settings/SettingsContext.h"
#include "UI/Settings/SettingsPage.h"

#include <QPointer>
#include <QWidget>

#include "UI/Settings/SettingsView.h"

// The settings window: kept for the life of the application, its content
// dropped when it closes so that the next opening starts afresh.
class SettingsWindow final : public QWidget
{
    Q_OBJECT

public:
    static inline const QString FrameKey = SettingKey::settingsWindowFrame;

    explicit SettingsWindow(SettingsContext context, QWidget *parent = nullptr);
    ~SettingsWindow() override;

    // Builds the content on the page when there is none; keeps the page
    // showing otherwise. Then brings the window forward.
    void showPage(SettingsPage page);
    // Opens the Appearance page and imports the theme pack there.
    void importPack(const QString &path);
    SettingsView *view() const { return m_view; }
    SettingsContext &context() { return m_context; }

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void dropContent();
    void updateVisibility();

    SettingsContext m_context;
    QPointer<SettingsView> m_view;
    bool m_restored = false;
};
