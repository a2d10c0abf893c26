/*
 * Checks how hook entries that call Velmarch are put into, recognised in and taken out of the
 * settings files of several agents. The helpers build an agent's command, wrap it in an entry and
 * hand that to AgentHooks::editing, which turns old file bytes into new ones; an absent entry asks
 * for removal. Tests of editing work on bytes in memory, while tests of AgentHooks::apply run the
 * same edits against files in a temporary home and look at modes, links, backups and leftovers.
 * AgentHooks::state is then asked whether the result counts as installed, absent or unreadable.
 * One test changes a signal handler and a resource limit of the whole process, and has to put both
 * back before it checks anything.
 */
#include "Core/Agents/AgentHooks.h"

#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The path only ends up as text inside commands. No test creates a file there or needs one.
static const QString s_tool = QStringLiteral("/opt/velmarch/libexec/velmarch/velmarch");

// Entries and state checks both take their command from here, so the command searched for is the
// one that was installed.
static QString commandFor(Agent agent)
{
    return AgentHooks::command(s_tool, agent);
}

static QJsonObject entryFor(Agent agent)
{
    return AgentHooks::handler(commandFor(agent), agent);
}

// QJsonObject keeps its keys sorted, so two objects with equal content give equal bytes here
// whatever order or spacing their files had. Comparing these bytes also makes a failed check print
// readable JSON.
static QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Gives an empty object for text that is not strict JSON or whose top level is not an object. Text
// with comments therefore cannot be checked through it, and an expected empty object needs a
// second check to tell it from a parse failure.
static QJsonObject parsed(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// A missing file and an empty one both give empty bytes, so tests that care whether a file is
// there ask QFile::exists.
static QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folders first and replaces old content. A failed ASSERT leaves only this
// helper, not the test that called it, so the test goes on and fails at a later check. The bytes
// reach the disk when the QFile closes itself at the end.
static void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Follows links, so a linked path gives the mode of its target. The result is 0 when stat fails,
// and the mask drops the set-id and sticky bits, which the test of special bits has to read for
// itself.
static mode_t modeOf(const QString &path)
{
    struct stat status;
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Makes the callback that AgentHooks::apply runs on the bytes it has read. The agent is captured
// by value because the callback outlives this call.
static AgentHooks::Edit installing(Agent agent)
{
    return [agent](const AgentHooks::Bytes &data) {
        return AgentHooks::editing(data, agent, entryFor(agent));
    };
}

// The counterpart of installing(): passing no entry tells AgentHooks::editing to take the agent's
// own entries out.
static AgentHooks::Edit removing(Agent agent)
{
    return [agent](const AgentHooks::Bytes &data) {
        return AgentHooks::editing(data, agent, std::nullopt);
    };
}

// The names start with a dot, so QDir::Hidden is needed to list them. A backup such as
// settings.json.velmarch-backup has no leading dot and does not match, which lets tests expect an
// empty list while a backup exists.
static QStringList temporaries(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".*.velmarch-*")}, QDir::Files | QDir::Hidden);
}

TEST(AgentHooks, editorProblemsBecomeSentencesForTheAgentsFile)
{
    struct Case
    {
        const char *name;
        JSONCError error;
        Agent agent;
        QString sentence;
    };
    const Case cases[] = {
        {"invalid Gemini CLI file",
         JSONCError::Invalid,
         Agent::Gemini,
         "~/.gemini/settings.json isn't valid Gemini CLI hook JSON, so Velmarch left it alone."},
        {"invalid Cursor file",
         JSONCError::Invalid,
         Agent::Cursor,
         "~/.cursor/hooks.json isn't valid Cursor hook JSON, so Velmarch left it alone."},
        {"repeated key",
         JSONCError::RepeatedKey,
         Agent::Gemini,
         "A hook setting Velmarch would edit contains a repeated key. Give it a single value, "
         "then try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same Invalid error names a different file and agent per case, while the sentence for
        // a repeated key names no file at all.
        EXPECT_EQ(AgentHooks::problem(c.error, c.agent).errorDescription, c.sentence);
    }
}

// A single quote cannot be escaped inside single quotes in a shell, so the quoting closes, adds an
// escaped quote and opens again: o'neil becomes 'o'\''neil'. Claude has a verb of its own,
// claude-hook, while Codex shares agent-hook and passes its name as an argument.
TEST(AgentHooks, commandQuotesTheToolPath)
{
    EXPECT_EQ(AgentHooks::command(s_tool, Agent::Claude),
              "'/opt/velmarch/libexec/velmarch/velmarch' claude-hook");
    EXPECT_EQ(AgentHooks::command("/home/o'neil/velmarch", Agent::Codex),
              "'/home/o'\\''neil/velmarch' agent-hook codex");
    EXPECT_EQ(AgentHooks::url(Agent::Antigravity, "/home/me"), "/home/me/.gemini/config/hooks.json");
}

// Ownership is judged by the form of the command, not by comparing it with this copy's path: a
// quoted absolute path whose last part is exactly velmarch, followed by the verb of the agent
// asked about. That way an entry from a copy installed elsewhere is still found, while velmarchx
// or a command for another agent is left to its owner.
TEST(AgentHooks, ownEntriesAreQuotedAbsolutePathsToVelmarch)
{
    struct Case
    {
        const char *name;
        // A QJsonValue rather than an object, so that a bare string can be tried as an entry too.
        QJsonValue entry;
        Agent agent;
        bool ours;
    };
    // Sets nothing but the command, so the cases show that an entry is recognised without a type
    // or timeout.
    const auto entry = [](const QString &command) { return QJsonObject{{"command", command}}; };
    const Case cases[] = {
        {"this copy", entry(commandFor(Agent::Gemini)), Agent::Gemini, true},
        {"another copy", entry("'/usr/bin/velmarch' agent-hook gemini"), Agent::Gemini, true},
        {"an escaped quote in the path",
         entry("'/home/o'\\''neil/velmarch' agent-hook gemini"),
         Agent::Gemini,
         true},
        {"the root folder itself", entry("'/velmarch' claude-hook"), Agent::Claude, true},
        {"an unescaped quote in the path",
         entry("'/home/o'neil/velmarch' agent-hook gemini"),
         Agent::Gemini,
         false},
        {"another agent's verb", entry(commandFor(Agent::Gemini)), Agent::Cursor, false},
        {"a relative path", entry("'velmarch' claude-hook"), Agent::Claude, false},
        {"another tool", entry("'/usr/bin/velmarchx' claude-hook"), Agent::Claude, false},
        {"unquoted", entry("/usr/bin/velmarch claude-hook"), Agent::Claude, false},
        {"command not text", QJsonObject{{"command", 1}}, Agent::Claude, false},
        {"not an object", QJsonValue(commandFor(Agent::Claude)), Agent::Claude, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(AgentHooks::isOurs(c.entry, c.agent), c.ours);
    }
}

TEST(AgentHooks, installingIntoATemporaryHomeWritesExactlyTheEntries)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // The agents share one home, so this also relies on each of them having its own settings file.
    for (Agent agent : AllAgents) {
        SCOPED_TRACE(rawValue(agent).data());
        const QString path = AgentHooks::url(agent, home.path());
        const Result<bool> written = AgentHooks::apply(installing(agent), path);
        ASSERT_TRUE(written.ok()) << written.error().toStdString();
        EXPECT_TRUE(*written);

        // Cursor and Antigravity list the entries directly under an event. The other agents wrap
        // them in a group, an object whose "hooks" member holds the list.
        const bool groups = agent != Agent::Cursor && agent != Agent::Antigravity;
        QJsonObject container;
        for (const QString &event : AgentHooks::events(agent)) {
            const QJsonObject entry = entryFor(agent);
            container.insert(event,
                             QJsonArray{groups
                                            ? QJsonValue(QJsonObject{{"hooks", QJsonArray{entry}}})
                                            : QJsonValue(entry)});
        }
        QJsonObject expected{{AgentHooks::containerKey(agent), container}};
        // A new Cursor file also gets a version number, which stays behind when the hooks are
        // removed again.
        if (agent == Agent::Cursor)
            expected.insert("version", 1);
        // Kept until after the removal, when the backup has to hold exactly these bytes.
        const QByteArray bytes = readAll(path);
        EXPECT_EQ(json(parsed(bytes)), json(expected));
        EXPECT_TRUE(bytes.endsWith("}\n") && !bytes.endsWith("\n\n"));
        EXPECT_FALSE(bytes.contains("\\/")) << "slashes are written as they are";
        // There was no earlier file to take a mode from, so the new one is readable and writable
        // by its owner alone.
        EXPECT_EQ(modeOf(path), mode_t(0600));
        EXPECT_FALSE(QFile::exists(path + ".velmarch-backup")) << "nothing to back up";

        // The value tells whether the file was changed. A second install finds its entries in
        // place and returns false instead of writing the same content again.
        EXPECT_FALSE(*AgentHooks::apply(installing(agent), path));
        EXPECT_EQ(AgentHooks::state(bytes, commandFor(agent), agent).kind,
                  AgentHooks::StateKind::Installed);

        EXPECT_TRUE(*AgentHooks::apply(removing(agent), path));
        // Removal drops the emptied container for the other agents, but a Cursor file keeps an
        // empty "hooks" object beside its version.
        const QJsonObject left = agent == Agent::Cursor
                                     ? QJsonObject{{"hooks", QJsonObject()}, {"version", 1}}
                                     : QJsonObject();
        EXPECT_EQ(json(parsed(readAll(path))), json(left));
        // The first apply found no file to copy, so the backup dates from the removal and holds
        // the installed content.
        EXPECT_EQ(readAll(path + ".velmarch-backup"), bytes);
        EXPECT_EQ(AgentHooks::state(readAll(path), commandFor(agent), agent).kind,
                  AgentHooks::StateKind::Absent);
        EXPECT_TRUE(temporaries(QFileInfo(path).absolutePath()).isEmpty());
    }
}

TEST(AgentHooks, commentFilesKeepTheirCommentsAndOtherHooks)
{
    const QString tool = commandFor(Agent::Cursor);
    const QByteArray before = "// mine\n"
                              "{\n"
                              "  \"version\": 1,\n"
                              "  \"hooks\": {\n"
                              "    \"stop\": [ { \"command\": \"say done\" } ] // keep\n"
                              "  }\n"
                              "}\n";
    const QByteArray entry = json(entryFor(Agent::Cursor));
    // The new entry joins the existing "stop" list, and the missing events follow as new members.
    // The comma that separates them goes straight after the closing bracket, before "// keep";
    // placed at the end of that line it would be part of the comment.
    const QByteArray after = "// mine\n"
                             "{\n"
                             "  \"version\": 1,\n"
                             "  \"hooks\": {\n"
                             "    \"stop\": [ { \"command\": \"say done\" }, "
                             + entry + "], // keep\n    \"beforeSubmitPrompt\": [" + entry
                             + "],\n    \"sessionEnd\": [" + entry
                             + "]\n"
                               "  }\n"
                               "}\n";
    const Result<AgentHooks::Bytes> installed = AgentHooks::editing(before,
                                                                    Agent::Cursor,
                                                                    entryFor(Agent::Cursor));
    ASSERT_TRUE(installed.ok()) << installed.error().toStdString();
    EXPECT_EQ(*installed.value(), after);

    // Removing again takes out exactly what was added.
    const Result<AgentHooks::Bytes> removed = AgentHooks::editing(after,
                                                                  Agent::Cursor,
                                                                  std::nullopt);
    ASSERT_TRUE(removed.ok());
    EXPECT_EQ(*removed.value(), before);

    // Only the differing timeout changes, in place.
    const QByteArray older = "{\"version\": 1, \"hooks\": {\"stop\": [{\"command\": "
                             "\"'/old/velmarch' agent-hook cursor\", \"timeout\": 9 /* mine */, "
                             "\"x\": 1}]}}";
    // The handler is built with the old path, so the command already matches and the timeout is
    // the one member that differs.
    const Result<AgentHooks::Bytes> updated
        = AgentHooks::editing(older,
                              Agent::Cursor,
                              AgentHooks::handler("'/old/velmarch' agent-hook "
                                                  "cursor",
                                                  Agent::Cursor));
    ASSERT_TRUE(updated.ok());
    // Only the start is compared, because the events missing from the file are added behind this
    // list. The timeout goes from 9 to 5, while the comment next to it and the member "x" keep
    // their places.
    EXPECT_TRUE(updated.value()->startsWith(
        "{\"version\": 1, \"hooks\": {\"stop\": [{\"command\": \"'/old/velmarch' agent-hook "
        "cursor\", \"timeout\": 5 /* mine */, \"x\": 1}],"));

    const QByteArray gemini = "{\n  // my theme\n  \"theme\": \"dark\", /* not hooks */\n"
                              "  \"hooks\": {\n    \"AfterTool\": [\n      {\"hooks\": [{\"type\": "
                              "\"command\", \"command\": \"echo hi\"}]}\n    ]\n  }\n}\n";
    const Result<AgentHooks::Bytes> geminiInstalled = AgentHooks::editing(gemini,
                                                                          Agent::Gemini,
                                                                          entryFor(Agent::Gemini));
    ASSERT_TRUE(geminiInstalled.ok());
    const QByteArray text = *geminiInstalled.value();
    EXPECT_TRUE(text.startsWith("{\n  // my theme\n  \"theme\": \"dark\", /* not hooks */\n"));
    // The comma at the end shows that the new group was added behind the user's own, whose text is
    // otherwise unchanged.
    EXPECT_TRUE(text.contains("{\"hooks\": [{\"type\": \"command\", \"command\": \"echo hi\"}]},"));
    EXPECT_EQ(AgentHooks::state(text, commandFor(Agent::Gemini), Agent::Gemini).kind,
              AgentHooks::StateKind::Installed);
}

namespace {

// One edit of a whole settings file: the content before, whether to install or remove, and the
// content and state expected afterwards. Cases that remove set install to false and expect the
// state Absent.
struct EditCase
{
    const char *name;
    Agent agent;
    QJsonObject before;
    bool install = true;
    QJsonObject after; // empty: compare nothing
    AgentHooks::StateKind stateAfter = AgentHooks::StateKind::Installed;
};

// Wraps one entry the way agents with groups store it.
QJsonObject group(const QJsonValue &entry)
{
    return {{"hooks", QJsonArray{entry}}};
}

// Takes the object by value, so the caller's own copy stays as it was. A key that is already there
// gets the new value, which is how the cases below turn a current entry into an outdated one.
QJsonObject with(QJsonObject object, const QString &key, const QJsonValue &value)
{
    object.insert(key, value);
    return object;
}

// Every event of the agent gets the plain fresh entry except the ones given.
QJsonObject fresh(Agent agent, const QJsonObject &overrides = {})
{
    // Has to follow the same split between grouped and direct entries as the test that installs
    // into a temporary home.
    const bool groups = agent != Agent::Cursor && agent != Agent::Antigravity;
    QJsonObject container;
    for (const QString &event : AgentHooks::events(agent)) {
        const QJsonValue entry = entryFor(agent);
        container.insert(event, groups ? QJsonArray{group(entry)} : QJsonArray{entry});
    }
    // An override replaces the list of an event the agent uses, or adds one it does not use, such
    // as "Old" or "Mine".
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        container.insert(it.key(), it.value());
    // The container is the only member, without the version number a Cursor file carries, so the
    // result fits the other agents.
    return {{AgentHooks::containerKey(agent), container}};
}

} // namespace

TEST(AgentHooks, editingUpdatesOwnEntriesAndLeavesOthersAlone)
{
    const QJsonObject gemini = entryFor(Agent::Gemini);
    const QJsonObject codex = entryFor(Agent::Codex);
    const QJsonObject claude = entryFor(Agent::Claude);
    const QJsonObject antigravity = entryFor(Agent::Antigravity);
    const QJsonObject stranger{{"type", "command"}, {"command", "echo hi"}};
    // An outdated entry with a member the user added. Updating has to replace the timeout and keep
    // the note, as keptGroup expects.
    const QJsonObject oldGemini = with(with(gemini, "timeout", 10), "note", "mine");
    const QJsonObject quoteInPath{{"command", "'/a'b/velmarch' agent-hook gemini"}};
    const auto hooks = [](const QJsonObject &events) { return QJsonObject{{"hooks", events}}; };
    const auto list = [](std::initializer_list<QJsonValue> items) { return QJsonArray(items); };
    const QJsonObject mixedGroup{{"hooks", list({stranger, oldGemini})}};
    const QJsonObject keptGroup{{"hooks", list({stranger, with(gemini, "note", "mine")})}};
    const QJsonObject oddGroup{{"hooks", 1}};
    // The agents differ in what happens to their own entries. For Gemini the first one in a list
    // is updated in place and a second one goes, Claude's old group is removed and a new one
    // appended last, and Codex updates both of its entries. Under events no longer in use,
    // Gemini's entries go during an install, Codex's stay until a removal, and Antigravity's stay
    // even then.
    const EditCase cases[] = {
        {"an own Gemini entry gets the new timeout and keeps the user's member in place",
         Agent::Gemini,
         hooks({{"AfterTool", list({group(stranger), mixedGroup})}}),
         true,
         fresh(Agent::Gemini, {{"AfterTool", list({group(stranger), keptGroup})}})},
        {"Claude's old group goes and a new one is appended last",
         Agent::Claude,
         hooks({{"Stop", list({group(with(claude, "timeout", 1)), group(stranger)})}}),
         true,
         fresh(Agent::Claude, {{"Stop", list({group(stranger), group(claude)})}})},
        {"a second own Gemini entry in one list goes",
         Agent::Gemini,
         hooks({{"AfterTool", list({group(gemini), group(oldGemini)})}}),
         true,
         fresh(Agent::Gemini)},
        {"every own Codex entry is updated",
         Agent::Codex,
         hooks({{"Stop",
                 list({group(with(codex, "timeout", 9)), group(with(codex, "timeout", 8))})}}),
         true,
         fresh(Agent::Codex, {{"Stop", list({group(codex), group(codex)})}})},
        {"an own entry under an event no longer used goes while installing",
         Agent::Gemini,
         hooks({{"Old", list({group(gemini)})}, {"Mine", list({group(stranger)})}}),
         true,
         fresh(Agent::Gemini, {{"Mine", list({group(stranger)})}})},
        {"an install that clears the only old event still adds the new ones",
         Agent::Gemini,
         hooks({{"Old", list({group(gemini)})}}),
         true,
         fresh(Agent::Gemini)},
        {"Codex keeps entries under other events while installing",
         Agent::Codex,
         hooks({{"Old", list({group(codex)})}}),
         true,
         fresh(Agent::Codex, {{"Old", list({group(codex)})}})},
        {"Codex removes them when removing",
         Agent::Codex,
         hooks({{"Old", list({group(codex)})}}),
         false,
         {},
         AgentHooks::StateKind::Absent},
        {"Antigravity leaves other events alone",
         Agent::Antigravity,
         {{"velmarch", QJsonObject{{"Old", list({antigravity})}, {"Stop", list({antigravity})}}},
          {"theme", 1}},
         false,
         {{"velmarch", QJsonObject{{"Old", list({antigravity})}}}, {"theme", 1}},
         AgentHooks::StateKind::Absent},
        {"removing the only hooks drops the container and keeps the rest",
         Agent::Claude,
         with(fresh(Agent::Claude), "model", "x"),
         false,
         {{"model", "x"}},
         AgentHooks::StateKind::Absent},
        {"an unescaped quote in the path is someone else's entry",
         Agent::Gemini,
         hooks({{"AfterTool", list({group(quoteInPath)})}, {"Stop", list({group(gemini)})}}),
         false,
         hooks({{"AfterTool", list({group(quoteInPath)})}}),
         AgentHooks::StateKind::Absent},
        {"groups that are not objects or hold no list are left alone",
         Agent::Claude,
         hooks({{"Stop", list({"text", oddGroup})}}),
         true,
         fresh(Agent::Claude, {{"Stop", list({"text", oddGroup, group(claude)})}})},
        {"a value that is not a list under an event not installed into is skipped",
         Agent::Gemini,
         hooks({{"Other", 7}}),
         true,
         fresh(Agent::Gemini, {{"Other", 7}})},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = QJsonDocument(c.before).toJson();
        // An absent entry is what makes the same call a removal.
        const std::optional<QJsonObject> entry = c.install ? std::optional(entryFor(c.agent))
                                                           : std::nullopt;
        const Result<AgentHooks::Bytes> result = AgentHooks::editing(before, c.agent, entry);
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        // A successful result can still hold no bytes, so both levels are checked before the value
        // is used.
        ASSERT_TRUE(result.value().has_value());
        // A case whose after is {} expects an empty object, as when Codex loses its only
        // container. The state check below tells that apart from unreadable output, which parsed()
        // would also turn into an empty object.
        EXPECT_EQ(json(parsed(*result.value())), json(c.after));
        EXPECT_EQ(AgentHooks::state(*result.value(), commandFor(c.agent), c.agent).kind,
                  c.stateAfter);
    }
}

// A member the user added does not make an entry outdated: the state compares what Velmarch sets,
// not the whole object.
TEST(AgentHooks, gemineEntryWithAnExtraMemberCountsAsInstalled)
{
    const QJsonObject entry = with(entryFor(Agent::Gemini), "description", "mine");
    QJsonObject file = fresh(Agent::Gemini);
    // toObject() gives a copy, so the changed container has to be inserted into the file again
    // below.
    QJsonObject hooks = file.value("hooks").toObject();
    hooks.insert("AfterTool", QJsonArray{group(entry)});
    file.insert("hooks", hooks);
    EXPECT_EQ(AgentHooks::state(QJsonDocument(file).toJson(),
                                commandFor(Agent::Gemini),
                                Agent::Gemini)
                  .kind,
              AgentHooks::StateKind::Installed);
}

// Editing and state have to refuse the same text with the same sentence, so that what is shown as
// the state matches what an attempted install reports.
TEST(AgentHooks, unreadableFilesSayWhy)
{
    struct Case
    {
        const char *name;
        Agent agent;
        QByteArray text;
        QString sentence;
        bool install = true;
    };
    const QString claudeInvalid = QStringLiteral(
        "~/.claude/settings.json isn't valid JSON, so Velmarch left it alone. Fix it, then try "
        "again.");
    // Claude and Codex files must be strict JSON with numbers that survive being parsed and
    // written again. 12345678901234567890 is above the largest signed 64-bit integer,
    // 9223372036854775807, and would lose digits as a double; 1e400 is beyond the range of a
    // double. A null container counts as a wrong type, not as a missing one. An event's value has
    // to be a list only where an entry would go, so the number under "Other" in the earlier
    // editing cases did no harm.
    const Case cases[] = {
        {"a Claude file that is a list", Agent::Claude, "[]", claudeInvalid},
        {"a Claude file with a comment", Agent::Claude, "{} // x", claudeInvalid},
        {"a Claude file with a byte-order mark", Agent::Claude, "\xef\xbb\xbf{}", claudeInvalid},
        {"a Claude number that would not survive the rewrite",
         Agent::Claude,
         R"({"id": 12345678901234567890})",
         claudeInvalid},
        {"a huge exponent",
         Agent::Codex,
         R"({"x": 1e400})",
         "~/.codex/hooks.json isn't valid JSON, so Velmarch left it alone. Fix it, then try "
         "again."},
        {"a Gemini file with a trailing comma",
         Agent::Gemini,
         R"({"a": 1,})",
         "~/.gemini/settings.json isn't valid Gemini CLI hook JSON, so Velmarch left it alone."},
        {"a Cursor file with a byte-order mark",
         Agent::Cursor,
         "\xef\xbb\xbf{}",
         "~/.cursor/hooks.json isn't valid Cursor hook JSON, so Velmarch left it alone."},
        {"a container that is not an object",
         Agent::Antigravity,
         R"({"velmarch": []})",
         "\"velmarch\" in ~/.gemini/config/hooks.json isn't an object, so Velmarch left the file "
         "alone."},
        {"a null container",
         Agent::Codex,
         R"({"hooks": null})",
         "\"hooks\" in ~/.codex/hooks.json isn't an object, so Velmarch left the file alone."},
        {"an event to install into that is not a list",
         Agent::Cursor,
         R"({"hooks": {"stop": {}}})",
         "\"hooks.stop\" in ~/.cursor/hooks.json isn't a list, so Velmarch left the file alone."},
        {"repeated keys where the edit goes",
         Agent::Gemini,
         R"({"hooks": {"AfterTool": [], "AfterTool": []}})",
         "A hook setting Velmarch would edit contains a repeated key. Give it a single value, "
         "then try again."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<AgentHooks::Bytes> result = AgentHooks::editing(c.text,
                                                                     c.agent,
                                                                     entryFor(c.agent));
        EXPECT_EQ(result.error(), c.sentence);
        // The state carries the sentence as well as the kind, so both are compared.
        EXPECT_EQ(AgentHooks::state(c.text, commandFor(c.agent), c.agent),
                  (AgentHooks::State{AgentHooks::StateKind::Unreadable, c.sentence}));
    }
}

TEST(AgentHooks, numbersAndTextOutsideTheEntriesSurvive)
{
    struct Case
    {
        const char *name;
        Agent agent;
        QByteArray text;
        QByteArray kept;
    };
    // The big integer refused in a Claude file is accepted for Gemini, because that file is edited
    // as text and the digits are not converted.
    const Case cases[] = {
        {"numbers that fit a double",
         Agent::Claude,
         R"({"a": 1.5, "b": -20, "c": 1e3, "d": 0.1})",
         ""},
        {"big integers stay as written in comment files",
         Agent::Gemini,
         R"({"id": 12345678901234567890})",
         "12345678901234567890"},
        {"a whitespace-only file counts as empty", Agent::Claude, " \n\t", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Result<AgentHooks::Bytes> result = AgentHooks::editing(c.text,
                                                                     c.agent,
                                                                     entryFor(c.agent));
        ASSERT_TRUE(result.ok()) << result.error().toStdString();
        EXPECT_TRUE(result.value()->contains(c.kept));
    }
    // The first case is edited again and compared by value, since a rewritten file may spell a
    // number differently: 1e3 may come back as 1000. This relies on the numbers staying first in
    // the table.
    const Result<AgentHooks::Bytes> numbers = AgentHooks::editing(cases[0].text,
                                                                  Agent::Claude,
                                                                  entryFor(Agent::Claude));
    const QJsonObject object = parsed(*numbers.value());
    EXPECT_EQ(object.value("a").toDouble(), 1.5);
    EXPECT_EQ(object.value("c").toDouble(), 1000);
    EXPECT_EQ(object.value("d").toDouble(), 0.1);
}

TEST(AgentHooks, linkedFileIsReplacedBehindItsLinkWithItsMode)
{
    QTemporaryDir home;
    const QString real = home.filePath("dotfiles/claude.json");
    writeFile(real, R"({"model": "x"})");
    // Differs from the 0600 that a new file gets, so a mode that was not carried over would show.
    ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
    const QString link = AgentHooks::url(Agent::Claude, home.path());
    QDir().mkpath(QFileInfo(link).absolutePath());
    ASSERT_TRUE(QFile::link(real, link));

    ASSERT_TRUE(*AgentHooks::apply(installing(Agent::Claude), link));
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave the real one outdated.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), real);
    EXPECT_EQ(parsed(readAll(real)).value("model").toString(), "x");
    EXPECT_EQ(modeOf(real), mode_t(0640));
    EXPECT_EQ(readAll(real + ".velmarch-backup"), R"({"model": "x"})");
    // Masks out the bits the original had and expects nothing to remain. A backup with 0600
    // passes, while 0644 would leave 0004 and fail.
    EXPECT_EQ(modeOf(real + ".velmarch-backup") & ~mode_t(0640), mode_t(0)) << "never wider";
    // The backup belongs beside the real file, not beside the link.
    EXPECT_FALSE(QFile::exists(link + ".velmarch-backup"));
}

TEST(AgentHooks, theFirstBackupIsKeptForGood)
{
    QTemporaryDir home;
    const QString path = AgentHooks::url(Agent::Codex, home.path());
    writeFile(path, R"({"first": true})");
    ASSERT_TRUE(*AgentHooks::apply(installing(Agent::Codex), path));
    // The second change is what puts the backup at risk: made anew here, it would hold the
    // installed hooks instead of the user's first content.
    ASSERT_TRUE(*AgentHooks::apply(removing(Agent::Codex), path));
    EXPECT_EQ(readAll(path + ".velmarch-backup"), R"({"first": true})");
}

TEST(AgentHooks, aFileChangedMeanwhileIsNotOverwritten)
{
    QTemporaryDir home;
    const QString path = AgentHooks::url(Agent::Gemini, home.path());
    writeFile(path, "{}");
    // The callback runs after apply has read the file and before it replaces it, so writing from
    // inside it acts as another program changing the file at the worst moment. The edit still
    // works on the old bytes, and saving its result would lose "theirs".
    const AgentHooks::Edit racing = [&](const AgentHooks::Bytes &data) {
        writeFile(path, R"({"theirs": 1})");
        return AgentHooks::editing(data, Agent::Gemini, entryFor(Agent::Gemini));
    };
    const Result<bool> result = AgentHooks::apply(racing, path);
    EXPECT_EQ(result.error(), "settings.json changed while Velmarch was updating it. Try again.");
    EXPECT_EQ(readAll(path), R"({"theirs": 1})");
    EXPECT_TRUE(temporaries(QFileInfo(path).absolutePath()).isEmpty());

    // A file that appears meanwhile counts as a change too.
    const QString missing = AgentHooks::url(Agent::Cursor, home.path());
    // Here apply found no file at first, so it has to notice that one exists now rather than
    // compare contents.
    const AgentHooks::Edit appearing = [&](const AgentHooks::Bytes &data) {
        writeFile(missing, "{}");
        return AgentHooks::editing(data, Agent::Cursor, entryFor(Agent::Cursor));
    };
    EXPECT_EQ(AgentHooks::apply(appearing, missing).error(),
              "hooks.json changed while Velmarch was updating it. Try again.");
    EXPECT_EQ(readAll(missing), "{}");
}

TEST(AgentHooks, aWriteThatFailsMidwayLeavesTheFileAsItWas)
{
    QTemporaryDir home;
    const QString path = AgentHooks::url(Agent::Claude, home.path());
    const QByteArray original = R"({"model": "x"})";
    writeFile(path, original);

    // A file-size limit stops the write part of the way through, even for root.
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. While it is ignored, the write beyond the limit fails
    // with an error that apply can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The original is 14 bytes, so its backup fits under 100, while the file with the hooks does
    // not. Lowering only the soft limit lets the test raise it again without special rights.
    small.rlim_cur = 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The limit holds for each file the process writes, possibly including the test log, so the
    // limit and the signal handler are put back before a check can print or leave the test.
    const Result<bool> result = AgentHooks::apply(installing(Agent::Claude), path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_FALSE(result.ok());
    // The system's text for EFBIG, which shows that the limit stopped the write and not some other
    // problem.
    EXPECT_TRUE(result.error().contains("File too large")) << result.error().toStdString();
    EXPECT_EQ(readAll(path), original);
    EXPECT_EQ(readAll(path + ".velmarch-backup"), original) << "a backup made earlier stays";
    EXPECT_TRUE(temporaries(QFileInfo(path).absolutePath()).isEmpty());
}

TEST(AgentHooks, aFolderThatCannotBeMadeChangesNothing)
{
    QTemporaryDir home;
    // A regular file takes the name of the folder that settings.json needs, so creating that
    // folder has to fail.
    writeFile(home.filePath(".gemini"), "a file where the folder should be");
    const Result<bool> result = AgentHooks::apply(installing(Agent::Gemini),
                                                  AgentHooks::url(Agent::Gemini, home.path()));
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(readAll(home.filePath(".gemini")), "a file where the folder should be");
}

TEST(AgentHooks, aReadOnlyFolderChangesNothing)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    QTemporaryDir home;
    const QString path = AgentHooks::url(Agent::Codex, home.path());
    writeFile(path, "{}");
    const QString folder = QFileInfo(path).absolutePath();
    // With 0500 the folder can be read and entered, but nothing can be created or renamed in it.
    // The file itself stays writable, so writing it in place would succeed and be caught below.
    // The mode goes back to 0700 right after the call, since QTemporaryDir could not delete the
    // file otherwise.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0500), 0);
    const Result<bool> result = AgentHooks::apply(installing(Agent::Codex), path);
    ::chmod(QFile::encodeName(folder).constData(), 0700);
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(readAll(path), "{}");
    EXPECT_FALSE(QFile::exists(path + ".velmarch-backup"));
}

TEST(AgentHooks, installThenRemoveGivesTheOriginalBytesBack)
{
    struct Case
    {
        const char *name;
        Agent agent;
        QByteArray original;
    };
    // The layouts vary in what an edit has to add or imitate: a missing container, tabs with CR
    // LF, a single line, trailing commas, and a comment after the last list. The cases use Gemini
    // and Cursor, whose files may hold comments and are edited as text.
    const Case cases[] = {
        {"gemini with comments and other hooks",
         Agent::Gemini,
         "{\n  // my theme\n  \"theme\": \"dark\", /* not hooks */\n  \"hooks\": {\n"
         "    \"AfterTool\": [\n      {\"hooks\": [{\"type\": \"command\", \"command\": "
         "\"echo hi\"}]}\n    ]\n  }\n}\n"},
        {"gemini with no hooks yet", Agent::Gemini, "{\n  // mine\n  \"theme\": \"dark\"\n}\n"},
        {"gemini indented with tabs, CR LF",
         Agent::Gemini,
         "{\r\n\t\"hooks\": {\r\n\t\t\"AfterTool\": [\r\n\t\t\t{\"hooks\": []}\r\n\t\t]\r\n"
         "\t}\r\n}\r\n"},
        {"gemini on one line",
         Agent::Gemini,
         "{\"hooks\": {\"AfterTool\": [{\"hooks\": [{\"command\": \"echo\"}]}]}, \"a\": 1}"},
        {"cursor with a trailing comma and a comment",
         Agent::Cursor,
         "// mine\n{\n  \"version\": 1,\n  \"hooks\": {\n    \"stop\": [\n"
         "      { \"command\": \"say done\" }, // keep\n    ],\n  },\n}\n"},
        {"cursor with the comment after the last list",
         Agent::Cursor,
         "{\n  \"version\": 1,\n  \"hooks\": {\n    \"stop\": [ { \"command\": \"say\" } ] // "
         "keep\n"
         "  }\n}\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray text = c.original;
        // Each cycle starts from the text the last one left, so a stray comma or blank line that
        // builds up would show in a later round.
        for (int cycle = 0; cycle < 3; ++cycle) {
            const Result<AgentHooks::Bytes> installed = AgentHooks::editing(text,
                                                                            c.agent,
                                                                            entryFor(c.agent));
            ASSERT_TRUE(installed.ok()) << installed.error().toStdString();
            ASSERT_TRUE(installed.value());
            const Result<AgentHooks::Bytes> removed = AgentHooks::editing(*installed.value(),
                                                                          c.agent,
                                                                          std::nullopt);
            ASSERT_TRUE(removed.ok()) << removed.error().toStdString();
            ASSERT_TRUE(removed.value());
            text = *removed.value();
            EXPECT_EQ(text, c.original) << "cycle " << cycle;
        }
    }
}

TEST(AgentHooks, onlyRegularFilesAreEdited)
{
    QTemporaryDir home;
    const QString fifo = home.filePath("fifo");
    // Opening a FIFO for reading waits until a writer appears. Without a check of the file type
    // first, this test would hang rather than fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    struct Case
    {
        const char *name;
        QString target; // what the settings file links to
        mode_t type;
    };
    const Case cases[] = {
        {"a FIFO, which would block the open", fifo, S_IFIFO},
        {"a device that reads forever", "/dev/zero", S_IFCHR},
        {"a device root could replace", "/dev/null", S_IFCHR},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = AgentHooks::url(Agent::Claude, home.path());
        QDir().mkpath(QFileInfo(link).absolutePath());
        // The cases share one link path and QFile::link does not overwrite, so the link of the
        // previous case has to go first. This removes the link itself, not its target; in the
        // first round there is nothing to remove.
        QFile::remove(link);
        ASSERT_TRUE(QFile::link(c.target, link));

        const Result<bool> result = AgentHooks::apply(installing(Agent::Claude), link);
        ASSERT_FALSE(result.ok());
        EXPECT_TRUE(result.error().endsWith("isn't a regular file, so Velmarch left it alone."))
            << result.error().toStdString();
        struct stat status;
        ASSERT_EQ(::stat(QFile::encodeName(c.target).constData(), &status), 0);
        // A replacement by rename would leave a regular file under the target's name, which the
        // type bits reveal.
        EXPECT_EQ(status.st_mode & S_IFMT, c.type) << "the target is untouched";
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFile::exists(c.target + ".velmarch-backup"));
        // Looks in the folder that holds the FIFO, where a temporary file beside that target would
        // be. The listing does not go into subfolders.
        EXPECT_TRUE(temporaries(home.path()).isEmpty());
    }
}

TEST(AgentHooks, theReplacedFileKeepsOwnerGroupAndSpecialBits)
{
    QTemporaryDir home;
    const QString path = AgentHooks::url(Agent::Codex, home.path());
    writeFile(path, R"({"model": "x"})");
    const QByteArray name = QFile::encodeName(path);
    const bool root = ::geteuid() == 0;
    // Only root can give a file to another user. As root, a replacement that did not carry the
    // owner over would belong to root and fail below; otherwise the owner is the user running the
    // test.
    if (root) {
        ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    }
    // Set after chown, because a change of owner can clear the set-id bits. 02640 is the
    // set-group-id bit on top of 0640.
    ASSERT_EQ(::chmod(name.constData(), 02640), 0);
    struct stat before;
    ASSERT_EQ(::stat(name.constData(), &before), 0);

    ASSERT_TRUE(*AgentHooks::apply(installing(Agent::Codex), path));
    struct stat after;
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    // A new inode number shows that another file took over the name. Owner, group and mode then
    // had to be copied to it, as they do not come along by themselves.
    EXPECT_NE(after.st_ino, before.st_ino) << "replaced, not rewritten";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_gid, before.st_gid);
    // The wider mask keeps the special bits that modeOf() would drop.
    EXPECT_EQ(after.st_mode & 07777, mode_t(02640));
}

TEST(AgentHooks, aKilledWritesLeftoversAreRemovedByTheNextEdit)
{
    QTemporaryDir home;
    const QString path = AgentHooks::url(Agent::Gemini, home.path());
    writeFile(path, "{}");
    const QString folder = QFileInfo(path).absolutePath();
    // Leftovers are recognised by a leading dot, the settings file's name, ".velmarch-" and an
    // ending in the form of a UUID. The second name has the same start but a plain word at the
    // end, so it has to be left alone.
    const QString stale = folder + "/.settings.json.velmarch-0F8E2A4C-1B3D-4E5F-8A9B-0C1D2E3F4A5B";
    const QString notOurs = folder + "/.settings.json.velmarch-notes";
    writeFile(stale, "{\"half\":");
    writeFile(notOurs, "mine");

    ASSERT_TRUE(*AgentHooks::apply(installing(Agent::Gemini), path));
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_EQ(readAll(notOurs), "mine");
    // Besides the stale file, this also rules out a leftover from the edit that has just run.
    EXPECT_EQ(temporaries(folder), QStringList{".settings.json.velmarch-notes"});
}
