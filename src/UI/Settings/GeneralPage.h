#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class BrandSwitch;
class HotKeyRecorder;
class QLabel;
struct SettingsContext;

// How the application runs: launch at login, the global shortcut, locking and
// the about section.
class GeneralPage final : public QWidget
{
    Q_OBJECT

public:
    explicit GeneralPage(SettingsContext &context, QWidget *parent = nullptr);

    BrandSwitch *launchAtLogin() const { return m_login; }
    QLabel *loginProblem() const { return m_problem; }
    HotKeyRecorder *recorder() const { return m_recorder; }

    // The links of the about section: only targets that exist on this
    // computer, so none when the README is not installed.
    struct Link
    {
        QString text;
        QUrl url;
    };
    static QList<Link> links(const QString &readme);
    // The README installed beside the application, as the install lays it out.
    static QString installedReadme(const QString &applicationDir);

private:
    void addAbout(SettingsContext &context);

    BrandSwitch *m_login = nullptr;
    QLabel *m_problem = nullptr;
    HotKeyRecorder *m_recorder = nullptr;
};
