#pragma once

#include "Core/Agents/AgentHooks.h"
#include "Core/Agents/CommandInstall.h"

#include <QHash>
#include <QWidget>

#include <optional>

class FormSection;
class QLabel;
class QPushButton;
struct SettingsContext;

// Where jobs come from: the command-line tool on the search path, the coding
// agents' hooks, the watched sources and the Downloads folder.
class IntegrationsPage final : public QWidget
{
    Q_OBJECT

public:
    IntegrationsPage(SettingsContext &context, QWidget *parent = nullptr);

    // The message under an agent's row after a successful Add or Update.
    static QString addedMessage(Agent agent);

    // Re-reads the links, and every agent file on the work pool: the rows change once read.
    void refresh();
    bool isReadingAgentFiles() const { return m_reading; }
    void changeHooks(Agent agent, bool adding);
    void installCommand();
    void removeCommand();

    const std::optional<QString> &installedAt() const { return m_installedAt; }
    AgentHooks::State hookState(Agent agent) const;
    QLabel *stateLine(Agent agent) const { return m_rows.value(agent).state; }
    QPushButton *hookButton(Agent agent) const { return m_rows.value(agent).button; }
    QLabel *hookMessage(Agent agent) const { return m_rows.value(agent).message; }
    QLabel *commandStatus() const { return m_status; }
    QLabel *commandMessage() const { return m_resultMessage; }
    QLabel *commandLine() const { return m_resultCommand; }
    QPushButton *removeButton() const { return m_remove; }
    QPushButton *installButton() const { return m_install; }
    QPushButton *downloadsButton() const { return m_downloads; }
    QLabel *downloadsState() const { return m_allowed; }
    QLabel *downloadsFootnote() const;

signals:
    void agentFilesRead();

private:
    struct Row
    {
        QLabel *state = nullptr;
        QPushButton *button = nullptr;
        QLabel *message = nullptr;
    };

    void addCommandSection();
    void addAgentsSection();
    void addDownloadsSection();
    void show();
    void showDownloads();
    QString downloadsFolder() const;
    QStringList folders() const;

    SettingsContext &m_context;
    std::optional<QString> m_installedAt;
    bool m_anyLink = false;
    std::optional<CommandInstall::Outcome> m_commandResult;
    QHash<Agent, AgentHooks::State> m_hookStates;
    bool m_reading = false;
    int m_lastRead = 0; // only the last read started is shown
    std::optional<std::pair<Agent, QString>> m_hookMessage;

    QWidget *m_commandSection = nullptr;
    QWidget *m_agentsSection = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_remove = nullptr;
    QPushButton *m_install = nullptr;
    QLabel *m_resultMessage = nullptr;
    QWidget *m_resultRow = nullptr;
    QLabel *m_resultCommand = nullptr;
    QHash<Agent, Row> m_rows;
    QPushButton *m_downloads = nullptr;
    QLabel *m_allowed = nullptr;
    FormSection *m_downloadsSection = nullptr;
};
