/*
 * Builds a settings page from a command section, an agents section, a WatchSettings widget and a
 * Downloads section. Clicks in the first two reach changeHooks(), installCommand() or
 * removeCommand(), which keep their outcome in a member and then call refresh(). That looks up the
 * command's links at once and has the agents' files read on the work pool, and show() redraws both
 * sections from the members alone. The Downloads section goes its own way and follows its stored
 * setting through Defaults::changed.
 */
#include "UI/Settings/IntegrationsPage.h"

#include "Core/PlatformTexts.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Core/WorkPool.h"
#include "Sources/DownloadsSource.h"
#include "UI/Settings/FormSection.h"
#include "UI/Settings/SettingsContext.h"
#include "UI/Settings/WatchSettings.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString s_downloadsAllowed = SettingKey::downloadsAllowed;

// A string_view need not end in a null character, so the size is passed along with the pointer.
QString fromStd(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

using HookStates = QHash<Agent, AgentHooks::State>;

// Runs on the work pool, so it takes its input as arguments and touches no member or widget. Every
// agent in AllAgents gets an entry: a file that can't be read becomes Unreadable with the error as
// its message, and doesn't stop the others from being read.
HookStates readHookStates(const QString &tool, const QString &home)
{
    HookStates states;
    for (Agent agent : AllAgents) {
        const Result<AgentHooks::Bytes> data = AgentHooks::read(AgentHooks::url(agent, home));
        states.insert(agent,
                      data ? AgentHooks::state(*data, AgentHooks::command(tool, agent), agent)
                           : AgentHooks::State{AgentHooks::StateKind::Unreadable, data.error()});
    }
    return states;
}

} // namespace

// The switch has no default branch, so a compiler can warn when an agent is added without a
// message. The empty string at the end is reached only by a value outside the cases.
QString IntegrationsPage::addedMessage(Agent agent)
{
    switch (agent) {
    case Agent::Claude:
        return QStringLiteral("Added. Running Claude Code sessions usually pick them up; if one "
                              "doesn't, restart it.");
    case Agent::Codex:
        return QStringLiteral("Added. Codex runs a new hook only once you trust it: type /hooks "
                              "in Codex and trust Velmarch's.");
    case Agent::Gemini:
        return QStringLiteral("Added. Gemini CLI sessions started from now on use them.");
    case Agent::Cursor:
        return QStringLiteral("Added. Cursor picks them up by itself.");
    case Agent::Antigravity:
        return QStringLiteral("Added. Antigravity conversations started from now on use them.");
    }
    return {};
}

// The order of calls is the order of the sections on the page. refresh() comes last because it
// ends in show(), which uses the labels, buttons and rows the section methods create.
IntegrationsPage::IntegrationsPage(SettingsContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    addCommandSection();
    addAgentsSection();
    layout->addWidget(new WatchSettings(*m_context.defaults, this));
    addDownloadsSection();
    refresh();
}

// Folders set in the context replace the standard ones entirely; the two lists are never merged.
// Install, remove and refresh all ask here, so they work on the same places.
QStringList IntegrationsPage::folders() const
{
    return m_context.linkFolders.isEmpty() ? CommandInstall::folders(m_context.home)
                                           : m_context.linkFolders;
}

// An agent without an entry counts as Absent, which is also the answer before the first read has
// finished. Callers that must tell the two apart check m_reading as well, as show() does.
AgentHooks::State IntegrationsPage::hookState(Agent agent) const
{
    return m_hookStates.value(agent, AgentHooks::State{AgentHooks::StateKind::Absent, {}});
}

void IntegrationsPage::addCommandSection()
{
    auto *section = new FormSection(tr("The velmarch command"), this);
    m_commandSection = section;
    layout()->addWidget(section);
    // The texts stay empty here and the install button gets no caption: show() fills them in.
    m_status = FormSection::plainLabel(QString(), nullptr);
    section->addLabelled(tr("Status"), m_status);

    auto *buttons = new QWidget;
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    m_remove = new QPushButton(tr("Remove"), buttons);
    m_install = new QPushButton(buttons);
    row->addWidget(m_remove);
    row->addWidget(m_install);
    section->addRow(buttons);
    connect(m_remove, &QPushButton::clicked, this, &IntegrationsPage::removeCommand);
    connect(m_install, &QPushButton::clicked, this, &IntegrationsPage::installCommand);

    m_resultMessage = section->addNote(QString());
    m_resultRow = new QWidget;
    auto *commandRow = new QHBoxLayout(m_resultRow);
    commandRow->setContentsMargins(0, 0, 0, 0);
    m_resultCommand = FormSection::plainLabel(QString(), m_resultRow);
    m_resultCommand->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::Monospace);
    m_resultCommand->setFont(mono);
    commandRow->addWidget(m_resultCommand, 1);
    auto *copy = new QPushButton(tr("Copy"), m_resultRow);
    commandRow->addWidget(copy);
    // Looks at the result when clicked, not when connected, so it copies the command of the latest
    // install or removal.
    connect(copy, &QPushButton::clicked, this, [this] {
        if (m_commandResult && m_commandResult->command)
            QGuiApplication::clipboard()->setText(*m_commandResult->command);
    });
    section->addRow(m_resultRow);
    section->setFootnote(tr("Show any job on the Away face: velmarch run -- make, or velmarch "
                            "status \"Deploying\". See velmarch --help."));
}

void IntegrationsPage::addAgentsSection()
{
    auto *section = new FormSection(tr("Coding agents"), this);
    m_agentsSection = section;
    layout()->addWidget(section);
    for (Agent agent : AllAgents) {
        Row row;
        row.button = new QPushButton;
        // The row's state label is found by its position among the line's labels, so a change to
        // how addLabelled() builds a line has to be matched here.
        QWidget *line = section->addLabelled(fromStd(productName(agent)),
                                             row.button,
                                             QStringLiteral(" "));
        // The second label line is the state line.
        const QList<QLabel *> labels = line->findChildren<QLabel *>();
        row.state = labels.size() > 1 ? labels.at(1) : nullptr;
        row.message = section->addNote(QString());
        // The direction is decided at the click from the state last read: Installed means take
        // out, while Absent and Outdated both mean add. That is how one button serves as Add,
        // Update and Remove.
        connect(row.button, &QPushButton::clicked, this, [this, agent] {
            const AgentHooks::State state = hookState(agent);
            changeHooks(agent, state.kind != AgentHooks::StateKind::Installed);
        });
        m_rows.insert(agent, row);
    }
    section->setFootnote(
        tr("Shows each session on the Away face: working, done, and when the agent asks for your "
           "OK (Claude Code, Codex, Gemini CLI). Velmarch adds its own entries to the agent's "
           "settings file and takes out only those; it keeps a copy of the file from before its "
           "first change next to it."));
}

void IntegrationsPage::addDownloadsSection()
{
    auto *section = new FormSection(tr("Downloads"), this);
    layout()->addWidget(section);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    m_downloads = new QPushButton(content);
    m_allowed = FormSection::plainLabel(tr("Allowed"), content);
    row->addWidget(m_downloads);
    row->addWidget(m_allowed);
    section->addLabelled(tr("Access"), content);
    m_downloadsSection = section;
    // Nothing is redrawn here. The button and footnote change once the stored setting does,
    // through the connection below.
    connect(m_downloads, &QPushButton::clicked, this, [this] {
        DownloadsSource::requestAccess(*m_context.defaults, downloadsFolder());
    });
    connect(m_context.defaults, &Defaults::changed, this, [this](const QString &key) {
        if (key == s_downloadsAllowed)
            showDownloads();
    });
    showDownloads();
}

// The stored setting has three states, and comparing the optional with a bool keeps them apart.
// With nothing stored, allowed != true and allowed != false both hold: the button shows with
// "Allow Access…" and the ordinary footnote. A stored false gives "Check Again", and a stored true
// hides the button and shows the "Allowed" label.
void IntegrationsPage::showDownloads()
{
    const std::optional<bool> allowed = m_context.defaults->storedBool(s_downloadsAllowed);
    m_downloads->setVisible(allowed != true);
    m_downloads->setText(allowed == false ? tr("Check Again") : tr("Allow Access…"));
    m_allowed->setVisible(allowed == true);
    const QString folder = downloadsFolder();
    // Only a stored false needs explaining, and the folder's existence decides between a refusal
    // and a missing folder.
    if (allowed != false)
        m_downloadsSection->setFootnote(PlatformTexts::downloadsFootnote);
    else if (QDir(folder).exists())
        m_downloadsSection->setFootnote(PlatformTexts::downloadsRefused);
    else
        m_downloadsSection->setFootnote(PlatformTexts::downloadsMissing.arg(folder));
}

QLabel *IntegrationsPage::downloadsFootnote() const
{
    return m_downloadsSection->footnote();
}

QString IntegrationsPage::downloadsFolder() const
{
    return m_context.downloadsFolder.isEmpty() ? DownloadsSource::folder()
                                               : m_context.downloadsFolder;
}

// Without a tool path nothing is looked up and show() merely disables both sections. Otherwise
// show() runs twice: at once with the new link state and the agent states from the previous read,
// then again when the files have been read.
void IntegrationsPage::refresh()
{
    const QString tool = m_context.toolPath;
    if (!tool.isEmpty()) {
        m_installedAt = CommandInstall::installedPath(tool, folders());
        // Kept apart from m_installedAt, which depends on the tool's path: Remove is enabled as
        // soon as any of the folders holds a link that isOurs() accepts.
        m_anyLink = false;
        for (const QString &folder : folders()) {
            if (CommandInstall::isOurs(folder + QStringLiteral("/velmarch"))) {
                m_anyLink = true;
                break;
            }
        }
        // The files may be large, or slow to read; the page keeps answering meanwhile.
        m_reading = true;
        // Numbers each read so that a slow one can't overwrite a newer one. If refresh() runs
        // twice, reads 1 and 2 are under way; the result of read 1 is dropped because m_lastRead
        // is 2, and m_reading stays set until read 2 arrives.
        const int read = ++m_lastRead;
        WorkPool::run(
            this,
            [tool, home = m_context.home] { return readHookStates(tool, home); },
            [this, read](const HookStates &states) {
                if (read != m_lastRead)
                    return;
                // Has to be cleared before show(), which keeps every agent button disabled while
                // it is set. The signal comes last, so its receivers find the new states and the
                // redrawn rows.
                m_reading = false;
                m_hookStates = states;
                show();
                emit agentFilesRead();
            });
    }
    show();
}

// Adds or takes out one agent's hooks and leaves a message for its row. An error shows its own
// text, a true result shows the added or removed message, and a false result clears the message.
void IntegrationsPage::changeHooks(Agent agent, bool adding)
{
    const QString tool = m_context.toolPath;
    if (tool.isEmpty())
        return;
    const QString command = AgentHooks::command(tool, agent);
    // An empty optional is what tells editing() to take the entries out; a handler tells it to put
    // them in.
    const std::optional<QJsonObject> installing = adding ? std::optional(
                                                      AgentHooks::handler(command, agent))
                                                         : std::nullopt;
    const Result<bool> result = AgentHooks::apply(
        [agent, installing](const AgentHooks::Bytes &data) {
            return AgentHooks::editing(data, agent, installing);
        },
        AgentHooks::url(agent, m_context.home));
    if (!result)
        m_hookMessage = std::pair(agent, result.error());
    else if (result.value())
        m_hookMessage = std::pair(agent, adding ? addedMessage(agent) : tr("Removed."));
    else
        m_hookMessage.reset();
    // Reads again after a failure too, so the row shows what the file holds and not what the click
    // was meant to do.
    refresh();
}

void IntegrationsPage::installCommand()
{
    if (m_context.toolPath.isEmpty())
        return;
    // The outcome stays on the page through later refreshes, until the next install or removal
    // replaces it.
    m_commandResult = CommandInstall::install(m_context.toolPath, folders());
    refresh();
}

void IntegrationsPage::removeCommand()
{
    m_commandResult = CommandInstall::uninstall(folders());
    refresh();
}

// Hides QWidget::show() inside this class: it redraws the page from the members and doesn't make
// the widget visible. It reads no files, so it can be called at any time once the sections exist.
void IntegrationsPage::show()
{
    const bool haveTool = !m_context.toolPath.isEmpty();
    // A disabled section keeps its children disabled, whatever the setEnabled() calls on single
    // buttons below ask for.
    m_commandSection->setEnabled(haveTool);
    m_agentsSection->setEnabled(haveTool);

    m_status->setText(m_installedAt ? tr("Installed at ") + FormSection::unbroken(*m_installedAt)
                                    : tr("Not installed"));
    m_remove->setEnabled(m_anyLink);
    m_install->setText(m_installedAt ? tr("Reinstall") : tr("Install Command"));
    FormSection::rowOf(m_resultMessage)->setVisible(m_commandResult.has_value());
    m_resultMessage->setText(m_commandResult ? m_commandResult->message : QString());
    // An outcome may come with a message and no command, so the command row has its own condition.
    const bool hasCommand = m_commandResult && m_commandResult->command;
    m_resultRow->setVisible(hasCommand);
    m_resultCommand->setText(hasCommand ? *m_commandResult->command : QString());

    using Kind = AgentHooks::StateKind;
    for (Agent agent : AllAgents) {
        const Row row = m_rows.value(agent);
        // Applies only until the first read is done. Later refreshes leave m_hookStates filled, so
        // the rows keep their last text and just lose their clicks for a while.
        if (m_reading && !m_hookStates.contains(agent)) {
            // Not read yet: no guess, and nothing to click.
            row.state->setText(QString());
            row.button->setText(tr("Add"));
            row.button->setEnabled(false);
            row.button->setAccessibleName(row.button->text() + u' ' + fromStd(productName(agent)));
            row.button->setAccessibleDescription(QString());
            FormSection::rowOf(row.message)->setVisible(false);
            continue;
        }
        const AgentHooks::State state = hookState(agent);
        switch (state.kind) {
        case Kind::Installed:
            row.state->setText(tr("Added"));
            row.button->setText(tr("Remove"));
            break;
        case Kind::Absent:
            row.state->setText(tr("Not added"));
            row.button->setText(tr("Add"));
            break;
        case Kind::Outdated:
            row.state->setText(tr("From an older copy of Velmarch"));
            row.button->setText(tr("Update"));
            break;
        case Kind::Unreadable:
            // Only the installer's own sentences: never a parser's text, which may quote the file.
            row.state->setText(state.message);
            row.button->setText(tr("Add"));
            break;
        }
        // While the files are read again the state shown may be stale: no click acts on it.
        row.button->setEnabled(!m_reading && state.kind != Kind::Unreadable);
        // Three rows hold a button each: a reader hears whose, and the row's state.
        row.button->setAccessibleName(row.button->text() + u' ' + fromStd(productName(agent)));
        row.button->setAccessibleDescription(row.state->text());
        // There is one message for the whole page, so a change to one agent takes the message away
        // from the row that had it before.
        const bool mine = m_hookMessage && m_hookMessage->first == agent;
        row.message->setText(mine ? m_hookMessage->second : QString());
        FormSection::rowOf(row.message)->setVisible(mine);
    }
}
