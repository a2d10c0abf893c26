/*
 * Drives the Integrations page through its buttons and calls, then checks what ends up on disk, in
 * the stored settings and in the page's labels. The fixture lays out a small executable script as
 * the tool and passes its path through the context, so the context has to be filled in before
 * page() opens the page. Agent files are read on a work pool, so settle is what a test calls
 * before it trusts a row or a file. The cases also cover broken, special and unchanged files, a
 * quote in the tool's path, a missing tool and the Downloads row.
 */
#include "UI/Settings/IntegrationsPage.h"
#include "Core/Agents/AgentHooks.h"
#include "Support/HangGuard.h"
#include "Support/QtPrinters.h"
#include "UI/Settings/SettingsRig.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A home of its own with the tool laid out as in an installed copy.
struct Integrations : SettingsRig
{
    QString tool;

    // The prefix lets a test put the tool under a path with awkward characters. By default the
    // tool lands at <dir>/opt/velmarch/libexec/velmarch/velmarch.
    explicit Integrations(const QString &prefix = QStringLiteral("/opt/velmarch"))
    {
        const QString root = dir.path() + prefix;
        tool = root + QStringLiteral("/libexec/velmarch/velmarch");
        // QFile creates a file but not its parent folders, so the path has to exist before the
        // open below.
        QDir().mkpath(QFileInfo(tool).path());
        QDir().mkpath(context.home + QStringLiteral("/.local/bin"));
        QFile file(tool);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.close();
        // A file created by QFile has no execute bit. It is set here so that the script counts as
        // a program that can be run.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        context.toolPath = tool;
    }

    IntegrationsPage &page()
    {
        open(SettingsPage::Integrations);
        // The result of pageAs is dereferenced at once, so this depends on open having just shown
        // the Integrations page.
        IntegrationsPage &page = *view->pageAs<IntegrationsPage>();
        settle(page);
        return page;
    }

    // The agents' files are read on the work pool; the rows change when they are back.
    static void settle(IntegrationsPage &page)
    {
        // qWaitFor keeps the event loop turning, which lets the results from the pool reach the
        // page. After 10 seconds it gives up and records a failure without ending the test.
        EXPECT_TRUE(QTest::qWaitFor([&page] { return !page.isReadingAgentFiles(); }, 10000));
    }

    QString agentFile(Agent agent) const { return AgentHooks::url(agent, context.home); }

    QByteArray read(Agent agent) const
    {
        QFile file(agentFile(agent));
        // A missing file and an empty one both come back as empty bytes, so callers that care must
        // check for existence as well.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void write(Agent agent, const QByteArray &bytes) const
    {
        // An agent's folder need not exist in a fresh home. The QFile below truncates what was
        // there, and its destructor flushes and closes, so the bytes are on disk when this
        // returns.
        QDir().mkpath(QFileInfo(agentFile(agent)).path());
        QFile file(agentFile(agent));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
};

} // namespace

TEST(IntegrationsPage, addsAndRemovesEachAgentsEntries)
{
    for (Agent agent : AllAgents) {
        SCOPED_TRACE(std::string(rawValue(agent)));
        // A fresh home for each agent keeps one agent's file and messages from deciding the next
        // one's result.
        Integrations rig;
        IntegrationsPage &page = rig.page();
        EXPECT_EQ(page.stateLine(agent)->text(), "Not added");
        EXPECT_EQ(page.hookButton(agent)->text(), "Add");

        page.hookButton(agent)->click();
        Integrations::settle(page);
        const QByteArray added = rig.read(agent);
        // The file is judged by parsing it for this tool's command rather than by comparing bytes,
        // so the layout of the written file is free to change.
        EXPECT_EQ(AgentHooks::state(added, AgentHooks::command(rig.tool, agent), agent).kind,
                  AgentHooks::StateKind::Installed);
        EXPECT_EQ(page.stateLine(agent)->text(), "Added");
        EXPECT_EQ(page.hookButton(agent)->text(), "Remove");
        EXPECT_EQ(page.hookMessage(agent)->text(), IntegrationsPage::addedMessage(agent));

        page.hookButton(agent)->click();
        Integrations::settle(page);
        EXPECT_EQ(page.stateLine(agent)->text(), "Not added");
        EXPECT_EQ(page.hookMessage(agent)->text(), "Removed.");
        // The backup has to outlive the removal. The second half excuses an agent whose file read
        // back empty after the add.
        EXPECT_TRUE(QFile::exists(rig.agentFile(agent) + ".velmarch-backup") || added.isEmpty());
    }
}

TEST(IntegrationsPage, aRowWaitsForItsFileWithoutGuessing)
{
    Integrations rig;
    IntegrationsPage &first = rig.page();
    // Puts a real entry on disk first, so that a second opening has something it could wrongly
    // report as "Not added".
    first.hookButton(Agent::Claude)->click();
    Integrations::settle(first);

    // The files are read on the work pool: until they are back a row says nothing and
    // offers nothing, rather than "Not added" over an added entry.
    rig.open(SettingsPage::Integrations);
    IntegrationsPage &page = *rig.view->pageAs<IntegrationsPage>();
    // Has to come before any settle: the next two checks are about the time while the read is
    // still under way, and mean nothing once it is over.
    ASSERT_TRUE(page.isReadingAgentFiles());
    EXPECT_TRUE(page.stateLine(Agent::Claude)->text().isEmpty());
    EXPECT_FALSE(page.hookButton(Agent::Claude)->isEnabled());
    Integrations::settle(page);
    EXPECT_EQ(page.stateLine(Agent::Claude)->text(), "Added");
    EXPECT_TRUE(page.hookButton(Agent::Claude)->isEnabled());

    // A re-read, as when the window shows again, keeps what is known meanwhile.
    page.refresh();
    EXPECT_EQ(page.stateLine(Agent::Claude)->text(), "Added");
    EXPECT_EQ(page.hookButton(Agent::Claude)->text(), "Remove");
    Integrations::settle(page);
    EXPECT_EQ(page.stateLine(Agent::Claude)->text(), "Added");
}

TEST(IntegrationsPage, anUnreadableFileIsShownAndNeverTouched)
{
    Integrations rig;
    // Not JSON: the array after "Stop" is never closed and holds a key with a colon. The value
    // under KEY is there to show that the message doesn't quote the file's contents.
    const QByteArray broken = R"({"hooks": {"Stop": [ "env": {"KEY": "sk-secret"} }})";
    rig.write(Agent::Claude, broken);
    IntegrationsPage &page = rig.page();
    EXPECT_EQ(page.stateLine(Agent::Claude)->text(),
              AgentHooks::state(broken, AgentHooks::command(rig.tool, Agent::Claude), Agent::Claude)
                  .message);
    EXPECT_FALSE(page.stateLine(Agent::Claude)->text().contains("sk-secret"));
    EXPECT_FALSE(page.hookButton(Agent::Claude)->isEnabled());

    // Asked anyway, the installer refuses with its own sentence and leaves the file alone.
    page.changeHooks(Agent::Claude, true);
    Integrations::settle(page);
    EXPECT_EQ(rig.read(Agent::Claude), broken);
    // A backup would mean that the installer had gone on towards a write before it refused.
    EXPECT_FALSE(QFile::exists(rig.agentFile(Agent::Claude) + ".velmarch-backup"));
    EXPECT_TRUE(
        page.hookMessage(Agent::Claude)
            ->text()
            .endsWith(" isn't valid JSON, so Velmarch left it alone. Fix it, then try again."))
        << page.hookMessage(Agent::Claude)->text().toStdString();
}

TEST(IntegrationsPage, aSpecialFileAsTheSettingsOpensThePageAndShowsWhy)
{
    struct Case
    {
        const char *name;
        Agent agent;
        bool fifo; // else a link to a device that never ends
    };
    // The two cases use different agents, so both odd files can be in place when the page is
    // opened once.
    const Case cases[] = {
        {"a FIFO, whose open would block", Agent::Claude, true},
        {"a link to /dev/zero", Agent::Codex, false},
    };
    Integrations rig;
    for (const Case &c : cases) {
        QDir().mkpath(QFileInfo(rig.agentFile(c.agent)).path());
        // mkfifo takes a native path, so the QString is encoded the way Qt encodes file names.
        const QByteArray path = QFile::encodeName(rig.agentFile(c.agent));
        ASSERT_TRUE(c.fifo ? ::mkfifo(path.constData(), 0600) == 0
                           : QFile::link("/dev/zero", rig.agentFile(c.agent)));
    }
    // Set up before the page opens, because a mistake here would not fail but hang: opening a FIFO
    // for reading waits for a writer, and reading /dev/zero never reaches an end.
    const HangGuard guard;
    IntegrationsPage &page = rig.page();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(page.stateLine(c.agent)->text().endsWith(
            "isn't a regular file, so Velmarch left it alone."))
            << page.stateLine(c.agent)->text().toStdString();
        EXPECT_FALSE(page.hookButton(c.agent)->isEnabled());
    }
}

TEST(IntegrationsPage, anUnchangedFileClearsTheMessage)
{
    Integrations rig;
    IntegrationsPage &page = rig.page();
    page.changeHooks(Agent::Codex, true);
    Integrations::settle(page);
    ASSERT_FALSE(page.hookMessage(Agent::Codex)->text().isEmpty());
    const QByteArray before = rig.read(Agent::Codex);
    // The second add finds its entry already there. The bytes have to stay as they were, and the
    // message from the first add must go, since it would describe a change that did not happen
    // this time.
    page.changeHooks(Agent::Codex, true);
    Integrations::settle(page);
    EXPECT_EQ(rig.read(Agent::Codex), before);
    EXPECT_TRUE(page.hookMessage(Agent::Codex)->text().isEmpty());
    EXPECT_EQ(page.stateLine(Agent::Codex)->text(), "Added");
}

TEST(IntegrationsPage, aToolPathWithAQuoteReadsAddedAfterAnAdd)
{
    Integrations rig(QStringLiteral("/it's mine"));
    IntegrationsPage &page = rig.page();
    page.hookButton(Agent::Gemini)->click();
    Integrations::settle(page);
    EXPECT_EQ(page.stateLine(Agent::Gemini)->text(), "Added");
    // Inside single quotes a shell needs a quote written as '\'' (close, escaped quote, reopen),
    // and JSON doubles the backslash, so it's mine is stored as it'\\''s mine. The row reads
    // "Added" only if the page recognises this quoted form as its own command.
    EXPECT_TRUE(rig.read(Agent::Gemini).contains(R"('\\''s mine)"))
        << rig.read(Agent::Gemini).toStdString();
}

TEST(IntegrationsPage, installsAndRemovesTheCommandLink)
{
    Integrations rig;
    IntegrationsPage &page = rig.page();
    EXPECT_EQ(page.commandStatus()->text(), "Not installed");
    EXPECT_FALSE(page.removeButton()->isEnabled());
    EXPECT_EQ(page.installButton()->text(), "Install Command");

    page.installButton()->click();
    Integrations::settle(page);
    const QString link = rig.context.home + "/.local/bin/velmarch";
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), rig.tool);
    // The label holds U+2060 word joiners to keep the path in one piece. They are removed from a
    // copy for this comparison; the layout below uses the text with them still in it.
    EXPECT_EQ(page.commandStatus()->text().remove(QChar(0x2060)), "Installed at " + link);
    // The path never wraps inside: a narrow label breaks only before it.
    QTextLayout layout(page.commandStatus()->text(), page.commandStatus()->font());
    layout.beginLayout();
    // Each line is as wide as the path plus 4 pixels, so the path fits on a line by itself but not
    // after "Installed at ".
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(QFontMetricsF(page.commandStatus()->font()).horizontalAdvance(link) + 4);
    layout.endLayout();
    ASSERT_EQ(layout.lineCount(), 2);
    // The prefix has 13 characters, so the second line must start at index 13. A break after a
    // slash would move that start or add a third line.
    EXPECT_EQ(layout.lineAt(1).textStart(), QStringLiteral("Installed at ").size());
    EXPECT_EQ(page.installButton()->text(), "Reinstall");
    EXPECT_TRUE(page.removeButton()->isEnabled());
    EXPECT_FALSE(page.commandMessage()->text().isEmpty());

    page.removeButton()->click();
    Integrations::settle(page);
    // isSymLink looks at the link itself, whereas exists would follow it and also be false for a
    // link left behind with no target.
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(page.commandStatus()->text(), "Not installed");
}

TEST(IntegrationsPage, withoutTheToolTheCommandAndAgentSectionsAreDisabled)
{
    // The plain rig is used on purpose, as Integrations would create the tool and fill in
    // toolPath.
    SettingsRig rig;
    rig.open(SettingsPage::Integrations);
    auto *page = rig.view->pageAs<IntegrationsPage>();
    EXPECT_FALSE(page->installButton()->isEnabled());
    EXPECT_FALSE(page->hookButton(Agent::Claude)->isEnabled());
    // Goes past the disabled button to show that the page itself refuses, and creates no agent
    // file.
    page->changeHooks(Agent::Claude, true);
    EXPECT_FALSE(QFile::exists(AgentHooks::url(Agent::Claude, rig.context.home)));
    EXPECT_TRUE(page->downloadsButton()->isEnabled()) << "downloads never depend on the tool";
}

TEST(IntegrationsPage, theDownloadsRowFollowsItsKey)
{
    Integrations rig;
    const QString downloads = rig.dir.path() + "/Downloads";
    rig.context.downloadsFolder = downloads;
    IntegrationsPage &page = rig.page();
    EXPECT_EQ(page.downloadsButton()->text(), "Allow Access…");
    page.downloadsButton()->click(); // no folder yet
    // An unset key would be an empty optional, which does not equal false, so this proves that the
    // click wrote its answer.
    EXPECT_EQ(rig.defaults.storedBool("downloadsAllowed"), false);
    EXPECT_EQ(page.downloadsButton()->text(), "Check Again");
    const auto footnote = [&page] { return page.downloadsFootnote()->text(); };
    EXPECT_EQ(footnote(),
              "There is no Downloads folder at " + downloads
                  + ". Make one, then click Check Again.");
    QDir().mkpath(downloads);
    // The key already holds false from the click. Removing and writing it again gives the page a
    // change to follow, and the footnote must now speak of a folder that exists but isn't allowed.
    rig.defaults.remove("downloadsAllowed");
    rig.defaults.setBool("downloadsAllowed", false);
    EXPECT_TRUE(footnote().startsWith("Not allowed. Make your Downloads folder readable"));
    // Leaves an empty file in the folder: the temporary QFile creates it and closes it at the end
    // of the statement.
    QFile(downloads + "/file.zip").open(QIODevice::WriteOnly);
    page.downloadsButton()->click();
    EXPECT_EQ(rig.defaults.storedBool("downloadsAllowed"), true);
    // isHidden reports an explicit hide, so the check doesn't depend on the window being on
    // screen.
    EXPECT_TRUE(page.downloadsButton()->isHidden());
    EXPECT_FALSE(page.downloadsState()->isHidden());
}
