#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>

class BrandSwitch;
class FormSection;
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
    // What leaves this computer, said in the about section.
    QWidget *privacyRow() const { return m_privacy; }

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
    void addLinks(FormSection &section, const QList<Link> &shown);

    BrandSwitch *m_login = nullptr;
    QLabel *m_problem = nullptr;
    HotKeyRecorder *m_recorder = nullptr;
    QWidget *m_privacy = nullptr;
};
