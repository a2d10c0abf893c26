#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>

class BrandSwitch;
class CapsuleButton;
class Clock;
class Defaults;
class HotKey;
class JobStore;
class LoginItem;
class QAbstractButton;
class QComboBox;
class QLabel;
class QTimer;

// The everyday controls in the tray's panel: status, idle start, Show Now
// with the shortcut, pause, an eye break, launch at login, and the way to
// settings, the welcome and quitting. Built anew at every opening.
class MenuPanel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 300;
    // Wider only as far as Show Now needs for its shortcut; past this the
    // shortcut is elided.
    static constexpr int MaxWidth = 420;
    static constexpr double PauseSeconds = 3600;

    struct Actions
    {
        std::function<void()> showNow;
        std::function<void()> showSettings;
        std::function<void()> showWelcome;
        std::function<void()> quit;
        // Absent while there is no break scheduler.
        std::function<void()> restNow;
        std::function<QString()> breakStatus;
        std::function<bool()> isResting;
    };

    struct Services
    {
        Defaults &defaults;
        JobStore &jobs;
        LoginItem *loginItem = nullptr;
        HotKey *hotKey = nullptr;
        std::function<bool()> onCharger;
        const Clock &clock;
    };

    MenuPanel(Services services, Actions actions, QWidget *parent = nullptr);

    QLabel *status() const { return m_status; }
    BrandSwitch *autoStart() const { return m_autoStart; }
    QAbstractButton *showNowButton() const;
    CapsuleButton *showNow() const { return m_showNow; }
    QComboBox *startAfter() const { return m_startAfter; }
    QAbstractButton *pauseRow() const { return m_pause; }
    QAbstractButton *eyeBreakRow() const { return m_eyeBreak; }
    QAbstractButton *loginRow() const { return m_loginRow; }
    QLabel *loginProblem() const { return m_problem; }
    QAbstractButton *settingsRow() const { return m_settings; }
    QAbstractButton *welcomeRow() const { return m_welcome; }
    QAbstractButton *quitRow() const { return m_quit; }

private:
    QAbstractButton *addRow(const QString &symbol,
                            const QString &title,
                            const QString &hint,
                            std::function<void()> action);
    // Closes the panel first, then runs the action.
    std::function<void()> choosing(std::function<void()> action);
    void refresh();
    void fitShowNow();

    Services m_services;
    Actions m_actions;
    bool m_onCharger = true;
    QLabel *m_status = nullptr;
    BrandSwitch *m_autoStart = nullptr;
    CapsuleButton *m_showNow = nullptr;
    QComboBox *m_startAfter = nullptr;
    QLabel *m_startAfterLabel = nullptr;
    QAbstractButton *m_pause = nullptr;
    QAbstractButton *m_eyeBreak = nullptr;
    QLabel *m_breakStatus = nullptr;
    QAbstractButton *m_loginRow = nullptr;
    BrandSwitch *m_loginSwitch = nullptr;
    QLabel *m_problem = nullptr;
    QAbstractButton *m_settings = nullptr;
    QAbstractButton *m_welcome = nullptr;
    QAbstractButton *m_quit = nullptr;
    QTimer *m_pauseEnds = nullptr;
};
