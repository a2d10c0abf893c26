#pragma once

#include <QWidget>

class BrandSwitch;
class HotKeyRecorder;
class QLabel;
class QPushButton;
class UpdateManager;
struct SettingsContext;

// How the application runs: launch at login, the global shortcut, locking,
// updates and the about section.
class GeneralPage final : public QWidget
{
    Q_OBJECT

public:
    GeneralPage(SettingsContext &context, UpdateManager &updates, QWidget *parent = nullptr);

    BrandSwitch *launchAtLogin() const { return m_login; }
    QLabel *loginProblem() const { return m_problem; }
    HotKeyRecorder *recorder() const { return m_recorder; }
    BrandSwitch *automaticUpdates() const { return m_automatic; }
    QPushButton *checkForUpdates() const { return m_check; }

    // The support links of the about section, in order.
    struct Link
    {
        const char *text;
        const char *url;
    };
    static const QList<Link> &links();
    static constexpr char credit[]
        = "Velmarch is made by one person, who also answers every support mail.";

private:
    void addUpdates(UpdateManager &updates);
    void addAbout(SettingsContext &context);

    BrandSwitch *m_login = nullptr;
    QLabel *m_problem = nullptr;
    HotKeyRecorder *m_recorder = nullptr;
    BrandSwitch *m_automatic = nullptr;
    QPushButton *m_check = nullptr;
};
