/*
 * Puts the application's hook handler into a coding agent's JSON configuration, or takes it out,
 * and judges from the same logic whether the agent is set up. The editing half works on bytes
 * alone: it parses them, walks the lists of each event, gathers the differences as a tree of
 * JSONEdit values, and returns new bytes or none when nothing would change. state() is two dry
 * runs of that half, and writes nothing. apply() is the file half, and its order matters: follow
 * links, read, compute, back up, read again, then replace the file by a rename.
 */
#include "Core/Agents/AgentHooks.h"

#include "Core/Agents/JSONCDocument.h"
#include "Core/Agents/JSONEdit.h"
#include "Core/Files/BoundedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

static QString displayed(Agent agent)
{
    return QString::fromUtf8(configFile(agent));
}

AgentHooks::Problem AgentHooks::Problem::invalidHookJSON(Agent agent)
{
    return {displayed(agent) + QStringLiteral(" isn't valid ")
            + QString::fromUtf8(productName(agent))
            + QStringLiteral(" hook JSON, so Velmarch left it alone.")};
}

AgentHooks::Problem AgentHooks::Problem::repeatedKey()
{
    return {QStringLiteral("A hook setting Velmarch would edit contains a repeated key. Give it a "
                           "single value, then try again.")};
}

AgentHooks::Problem AgentHooks::Problem::invalidJSON(Agent agent)
{
    return {
        displayed(agent)
        + QStringLiteral(" isn't valid JSON, so Velmarch left it alone. Fix it, then try again.")};
}

AgentHooks::Problem AgentHooks::Problem::notAnObject(const QString &key, Agent agent)
{
    return {u'"' + key + QStringLiteral("\" in ") + displayed(agent)
            + QStringLiteral(" isn't an object, so Velmarch left the file alone.")};
}

AgentHooks::Problem AgentHooks::Problem::notAList(const QString &key,
                                                  const QString &event,
                                                  Agent agent)
{
    return {u'"' + key + u'.' + event + QStringLiteral("\" in ") + displayed(agent)
            + QStringLiteral(" isn't a list, so Velmarch left the file alone.")};
}

AgentHooks::Problem AgentHooks::Problem::notARegularFile(const QString &path)
{
    return {path + QStringLiteral(" isn't a regular file, so Velmarch left it alone.")};
}

AgentHooks::Problem AgentHooks::Problem::tooLarge(const QString &path)
{
    return {path + QStringLiteral(" is too large for a settings file, so Velmarch left it alone.")};
}

AgentHooks::Problem AgentHooks::Problem::ownerNotKept(const QString &path)
{
    return {path
            + QStringLiteral(" belongs to someone Velmarch can't give the new file to, so "
                             "Velmarch left it alone.")};
}

AgentHooks::Problem AgentHooks::Problem::changedWhileUpdating(const QString &fileName)
{
    return {fileName + QStringLiteral(" changed while Velmarch was updating it. Try again.")};
}

AgentHooks::Problem AgentHooks::problem(JSONCError error, Agent agent)
{
    switch (error) {
    case JSONCError::Invalid:
        return Problem::invalidHookJSON(agent);
    case JSONCError::RepeatedKey:
        return Problem::repeatedKey();
    }
    // A value without a case above is reported as invalid hook JSON too, so the caller gets a
    // sentence whatever comes in.
    return Problem::invalidHookJSON(agent);
}

TrailingCommas AgentHooks::trailingCommas(Agent agent)
{
    return agent == Agent::Cursor ? TrailingCommas::Accepted : TrailingCommas::Refused;
}

// mid(2) cuts the first two characters of the displayed path and joins the rest to home, so what
// configFile() returns has to begin with a two-character prefix such as "~/".
QString AgentHooks::url(Agent agent, const QString &home)
{
    return home + u'/' + displayed(agent).mid(2);
}

QString AgentHooks::url(Agent agent)
{
    return url(agent, QDir::homePath());
}

// The path goes into single quotes for the shell, and a quote inside it becomes '\'' (close,
// escaped quote, reopen): /home/o'neil/velmarch turns into '/home/o'\''neil/velmarch', followed by
// the verb. isOurs() recognises entries by exactly this form, so the two have to change together.
QString AgentHooks::command(const QString &toolPath, Agent agent)
{
    QString path = toolPath;
    path.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + path + QStringLiteral("' ") + QString::fromStdString(verb(agent));
}

// Builds the entry as each agent expects it. The timeout is in whole seconds except for Gemini,
// which gets the bare count in the unit hookLimit() uses, so a change of that unit would reach
// Gemini's file. Each member counts when an existing entry is compared, so changing one here turns
// installed entries into outdated ones.
QJsonObject AgentHooks::handler(const QString &command, Agent agent)
{
    const QString type = QStringLiteral("type");
    const QString commandKey = QStringLiteral("command");
    const QString timeout = QStringLiteral("timeout");
    const QString commandType = QStringLiteral("command");
    // The tool keeps its waits well inside these.
    const auto limit = hookLimit(agent);
    const auto seconds = qint64(std::chrono::duration_cast<std::chrono::seconds>(limit).count());
    switch (agent) {
    case Agent::Claude:
    case Agent::Antigravity:
    case Agent::Codex:
        return {{type, commandType}, {commandKey, command}, {timeout, seconds}};
    case Agent::Gemini:
        return {{type, commandType},
                {commandKey, command},
                {timeout, qint64(limit.count())},
                {QStringLiteral("name"), QStringLiteral("velmarch")}};
    case Agent::Cursor:
        return {{commandKey, command}, {timeout, seconds}};
    }
    return {};
}

// These are the events an install adds the handler to. When a name is dropped from a list, the
// next install clears our entries from that event, except for Codex and Antigravity, whose
// installs visit just the names given here.
QStringList AgentHooks::events(Agent agent)
{
    switch (agent) {
    case Agent::Claude:
        return {"UserPromptSubmit",
                "PostToolUse",
                "Notification",
                "Stop",
                "StopFailure",
                "SessionEnd"};
    case Agent::Codex:
        return {"UserPromptSubmit",
                "PostToolUse",
                "PermissionRequest",
                "SubagentStart",
                "SubagentStop",
                "Stop",
                "Interrupt",
                "SessionEnd"};
    case Agent::Gemini:
        return {"BeforeAgent", "AfterTool", "Notification", "AfterAgent", "SessionEnd"};
    case Agent::Cursor:
        return {"beforeSubmitPrompt", "stop", "sessionEnd"};
    case Agent::Antigravity:
        return {"PreInvocation", "Stop"};
    }
    return {};
}

// Antigravity's events sit under a key named after the application; the other agents share one
// "hooks" object with the user's own entries, which is why edits there have to be so narrow.
QString AgentHooks::containerKey(Agent agent)
{
    return agent == Agent::Antigravity ? QStringLiteral("velmarch") : QStringLiteral("hooks");
}

// Any quoted absolute path to a file named velmarch counts, so entries of another copy of
// the application or of the tool's link are ours too.
bool AgentHooks::isOurs(const QJsonValue &entry, Agent agent)
{
    const QJsonValue command = entry.toObject().value(QStringLiteral("command"));
    if (!entry.isObject() || !command.isString())
        return false;
    const QString text = command.toString();
    const QString ending = QStringLiteral("/velmarch' ") + QString::fromStdString(verb(agent));
    // The opening quote is not part of the ending, so the shortest match is one character longer
    // than it: '/velmarch' and the verb, where the one slash satisfies both tests.
    if (!text.startsWith(QStringLiteral("'/")) || !text.endsWith(ending)
        || text.size() < 1 + ending.size())
        return false;
    // Tail is the closing quote, the space and the verb. With a six-letter verb the ending has 17
    // characters and tail is 17 - 9 = 8; for '/opt/velmarch' the text has 22, and mid(1, 13)
    // leaves /opt/velmarch.
    const qsizetype tail = ending.size() - QStringLiteral("/velmarch").size();
    QString path = text.mid(1, text.size() - 1 - tail);
    // Once the escaped quotes are gone, a quote that remains means the quoted word ended earlier.
    // A longer command such as '/bin/x' '/a/velmarch' with the verb is therefore not taken for
    // ours.
    return !path.remove(QStringLiteral("'\\''")).contains(u'\'');
}

namespace {

// Works out the edit for one event's list. It holds a reference to the wanted handler, which must
// outlive it, and it carries state from entry to entry, so one editor serves a single list.
struct ListEditor
{
    Agent agent;
    const std::optional<QJsonObject> &installing;
    // True while the handler still needs a place. The first entry of ours that is updated clears
    // it; if it is still true after the walk, editList() appends a new entry.
    bool reuse = installing.has_value();

    // No value means the entry stays as it is, either because it belongs to someone else or
    // because it already matches.
    std::optional<JSONEdit> editHandler(const QJsonValue &entry)
    {
        if (!AgentHooks::isOurs(entry, agent))
            return std::nullopt;
        // For Claude an install also removes each entry of ours and leaves reuse set, so a fresh
        // one is appended at the end. Where that gives the same JSON as before, the comparison in
        // editing() reports no change.
        if (!installing || agent == Agent::Claude)
            return JSONEdit::remove();
        // One entry per list is enough for the agents that get here other than Codex: with two of
        // ours in a Cursor list, the first is updated and the second removed. Codex has each of
        // them updated in place.
        if (agent != Agent::Codex && !reuse)
            return JSONEdit::remove();
        reuse = false;
        // Set only what differs, so members the user added stay.
        const QJsonObject existing = entry.toObject();
        // If just the timeout moved from 5 to 10, the map holds that one field, and the command is
        // not touched.
        std::map<QString, JSONEdit> differing;
        for (auto it = installing->begin(); it != installing->end(); ++it) {
            const auto current = existing.constFind(it.key());
            if (current == existing.constEnd() || QJsonValue(current.value()) != it.value())
                differing.emplace(it.key(), JSONEdit::set(it.value()));
        }
        if (differing.empty())
            return std::nullopt;
        return JSONEdit::withFields(std::move(differing));
    }

    // Lists come in two shapes: Cursor and Antigravity keep handlers directly in the list, while
    // the others keep groups, each with a "hooks" array of handlers. Edits are keyed by the index
    // in the list as read, so removals don't shift the later ones.
    std::optional<JSONEdit> editList(const QJsonArray &list)
    {
        const bool entriesDirectly = agent == Agent::Cursor || agent == Agent::Antigravity;
        std::map<qsizetype, JSONEdit> edits;
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QJsonValue item = list.at(i);
            if (entriesDirectly) {
                if (std::optional<JSONEdit> edit = editHandler(item))
                    edits.emplace(i, std::move(*edit));
                continue;
            }
            const QJsonValue inner = item.toObject().value(QStringLiteral("hooks"));
            // An item of another shape is the user's business: it is skipped and stays in the
            // file.
            if (!item.isObject() || !inner.isArray())
                continue;
            const QJsonArray entries = inner.toArray();
            std::map<qsizetype, JSONEdit> innerEdits;
            for (qsizetype j = 0; j < entries.size(); ++j) {
                if (std::optional<JSONEdit> edit = editHandler(entries.at(j)))
                    innerEdits.emplace(j, std::move(*edit));
            }
            // Nothing is appended inside an existing group, since its other members may narrow
            // when it runs. A new handler gets a group of its own further down.
            std::optional<JSONEdit> group = JSONEdit::list(entries.size(),
                                                           std::move(innerEdits),
                                                           std::nullopt);
            if (!group)
                continue;
            // When the inner list is to be removed, the whole group goes with it, so no group is
            // left behind without handlers.
            if (group->kind == JSONEdit::Kind::Remove)
                edits.emplace(i, JSONEdit::remove());
            else
                edits.emplace(i, JSONEdit::withFields({{QStringLiteral("hooks"), *group}}));
        }
        // An empty list leaves reuse set and gains one entry; a list where an entry was updated
        // gains none.
        std::optional<QJsonValue> append;
        if (installing && reuse) {
            if (entriesDirectly)
                append = *installing;
            else
                append = QJsonObject{{QStringLiteral("hooks"), QJsonArray{*installing}}};
        }
        return JSONEdit::list(list.size(), std::move(edits), std::move(append));
    }
};

// QJsonDocument turns numbers into doubles: a token whose value would change on the way
// back out (12345678901234567890) must not be rewritten.
QString decimal(QStringView token)
{
    // Brings a number to one normal form, digits without outer zeros and a power of ten, so that
    // spellings of the same value compare equal.
    bool negative = token.startsWith(u'-');
    if (negative)
        token = token.sliced(1);
    qsizetype exponentAt = token.indexOf(u'e', 0, Qt::CaseInsensitive);
    long long exponent = exponentAt < 0 ? 0 : token.sliced(exponentAt + 1).toLongLong();
    const QStringView mantissa = exponentAt < 0 ? token : token.first(exponentAt);
    QString digits = mantissa.toString();
    digits.remove(u'.');
    const qsizetype point = mantissa.indexOf(u'.');
    // Each digit after the point lowers the exponent by one. For 1.50 the digits are 150 and the
    // exponent -2; dropping the last zero gives 15e-1, the same as for 1.5 or 15e-1.
    if (point >= 0)
        exponent -= mantissa.size() - point - 1;
    while (digits.startsWith(u'0'))
        digits.remove(0, 1);
    while (digits.endsWith(u'0')) {
        digits.chop(1);
        ++exponent;
    }
    // Zero has no digits left, so its sign and exponent are dropped: 0.00, -0 and 0e5 all count as
    // the same value.
    if (digits.isEmpty())
        return QStringLiteral("0");
    return (negative ? QStringLiteral("-") : QString()) + digits + u'e' + QString::number(exponent);
}

bool numbersRoundTrip(const QString &text)
{
    for (const JSONCDocument::Token &token : JSONCDocument::tokenize(text)) {
        const QChar first = token.text.front();
        if (first != u'-' && !(first >= u'0' && first <= u'9'))
            continue;
        // The token is wrapped in an array because a JSON document has to be an array or object
        // here; the brackets are cut off again before comparing. 1.0 may come back as 1 and still
        // passes, as the value is the same.
        const QJsonDocument read = QJsonDocument::fromJson('[' + token.text.toUtf8() + ']');
        const QByteArray written = read.toJson(QJsonDocument::Compact);
        if (decimal(token.text) != decimal(QString::fromUtf8(written.mid(1, written.size() - 2))))
            return false;
    }
    return true;
}

// Accepts just what QJsonDocument can write back without loss, because the agents that use it have
// their file printed anew.
std::optional<QJsonObject> strictObject(const QByteArray &data)
{
    const QString text = QString::fromUtf8(data);
    // Invalid UTF-8 decodes to replacement characters, so the bytes differ after the way back.
    // Such a file is refused instead of having its text altered.
    if (text.toUtf8() != data)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() || !numbersRoundTrip(text))
        return std::nullopt;
    return document.object();
}

} // namespace

// Installs the given handler, or removes ours when there is none. Failures carry a sentence for
// the user; a success without bytes means there is nothing to write.
Result<AgentHooks::Bytes> AgentHooks::editing(const Bytes &data,
                                              Agent agent,
                                              const std::optional<QJsonObject> &installing)
{
    using Failure = Result<Bytes>;
    QJsonObject root;
    std::optional<JSONCDocument> document;
    // A missing file and a blank one both start from an empty object, so an install creates the
    // content and a removal finds nothing to do.
    if (data && !QString::fromUtf8(*data).trimmed().isEmpty()) {
        if (agent == Agent::Gemini || agent == Agent::Cursor) {
            JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(*data, trailingCommas(agent));
            if (!parsed)
                return Failure::failure(problem(parsed.error(), agent).errorDescription);
            document = std::move(parsed.value());
            root = document->object();
        } else if (std::optional<QJsonObject> strict = strictObject(*data)) {
            root = *strict;
        } else {
            return Failure::failure(Problem::invalidJSON(agent).errorDescription);
        }
    }

    const QString key = containerKey(agent);
    if (root.contains(key) && !root.value(key).isObject())
        return Failure::failure(Problem::notAnObject(key, agent).errorDescription);
    const QJsonObject container = root.value(key).toObject();

    const QStringList own = events(agent);
    QStringList visit = own;
    // Events outside our own list are visited as well, to clear entries of ours that sit there.
    // Antigravity is left out, and so is Codex while installing.
    if (agent != Agent::Antigravity && !(agent == Agent::Codex && installing)) {
        for (auto it = container.begin(); it != container.end(); ++it) {
            if (!visit.contains(it.key()))
                visit << it.key();
        }
    }

    std::map<QString, JSONEdit> eventEdits;
    for (const QString &event : std::as_const(visit)) {
        // Without a handler the editor can just remove, which is what events outside our list
        // need. The value has to be a named local, because ListEditor keeps a reference to it.
        const std::optional<QJsonObject> entry = own.contains(event) ? installing : std::nullopt;
        const QJsonValue value = container.contains(event) ? container.value(event) : QJsonArray();
        if (!value.isArray()) {
            // A value that is not a list stops an install, which would have to add to it. With
            // nothing to add it is left alone.
            if (entry)
                return Failure::failure(Problem::notAList(key, event, agent).errorDescription);
            continue;
        }
        ListEditor editor{agent, entry};
        if (std::optional<JSONEdit> edit = editor.editList(value.toArray()))
            eventEdits.emplace(event, std::move(*edit));
    }

    std::optional<JSONEdit> containerEdit;
    if (!eventEdits.empty()) {
        // Only when nothing is added either: an install that clears an old event still
        // needs the container.
        bool everyKeyRemoved = std::all_of(eventEdits.begin(), eventEdits.end(), [](const auto &e) {
            return e.second.kind == JSONEdit::Kind::Remove;
        });
        // An event without an edit keeps the container. If our Stop entry is removed but the user
        // has a PreToolUse list, Stop has an edit and PreToolUse has none, so just Stop goes.
        for (auto it = container.begin(); it != container.end() && everyKeyRemoved; ++it)
            everyKeyRemoved = eventEdits.count(it.key()) > 0;
        if (everyKeyRemoved && agent != Agent::Cursor)
            containerEdit = JSONEdit::remove();
        else
            containerEdit = JSONEdit::withFields(std::move(eventEdits));
    }

    std::map<QString, JSONEdit> rootEdits;
    if (containerEdit)
        rootEdits.emplace(key, *containerEdit);
    const QString version = QStringLiteral("version");
    // Cursor's version is added when it is missing, but a removal that finds no entry of ours must
    // not add it: that would count as a change and make state() report Outdated instead of Absent.
    if (agent == Agent::Cursor && !root.contains(version) && (installing || containerEdit))
        rootEdits.emplace(version, JSONEdit::set(1));
    if (rootEdits.empty())
        return Bytes();

    const JSONEdit rootEdit = JSONEdit::withFields(std::move(rootEdits));
    const std::optional<QJsonValue> changed = rootEdit.applying(QJsonValue(root));
    // Comparing values catches edits that cancel out, such as Claude's removal followed by the
    // same append. state() relies on this to report Installed.
    if (!changed || *changed == QJsonValue(root))
        return Bytes();
    // For a parsed document the same edit is applied to the document itself, and its bytes are the
    // result; the changed value above served for the comparison.
    if (document) {
        JSONCOutcome<QByteArray> bytes = document->applying(rootEdit);
        if (!bytes)
            return Failure::failure(problem(bytes.error(), agent).errorDescription);
        return Bytes(*bytes);
    }
    // QJsonObject keeps its keys sorted, so a file written this way comes out in Qt's indentation
    // and key order.
    QByteArray bytes = QJsonDocument(changed->toObject()).toJson(QJsonDocument::Indented);
    if (!bytes.endsWith('\n'))
        bytes += '\n';
    return Bytes(bytes);
}

// If installing would change nothing, the hooks are installed. Otherwise a trial removal decides:
// an entry with an old timeout gives it something to remove, hence Outdated, while a missing file
// gives it nothing, hence Absent.
AgentHooks::State AgentHooks::state(const Bytes &data, const QString &command, Agent agent)
{
    const Result<Bytes> installed = editing(data, agent, handler(command, agent));
    if (!installed)
        return {StateKind::Unreadable, installed.error()};
    if (!installed.value())
        return {StateKind::Installed, {}};
    const Result<Bytes> removed = editing(data, agent, std::nullopt);
    if (!removed)
        return {StateKind::Unreadable, removed.error()};
    return {removed.value() ? StateKind::Outdated : StateKind::Absent, {}};
}

namespace {

// The default reads errno at the time of the call, so callers that close or unlink first save it
// and pass it in.
QString systemError(const QString &path, int error = errno)
{
    return path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error));
}

// Links are followed even when the last one points at nothing yet, so the file behind
// the link is the one replaced.
QString resolved(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    // The limit ends the walk when links point at each other in a circle.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        current = info.symLinkTarget();
    }
    const QFileInfo info(current);
    // canonicalPath() is empty while the folder does not exist; the path is then used as it
    // stands, and apply() creates the folder later.
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? current : folder + u'/' + info.fileName();
}

// Links were resolved already: one that appears meanwhile is refused, not followed.
Result<AgentHooks::Bytes> readFile(const QString &path)
{
    using Failure = Result<AgentHooks::Bytes>;
    const BoundedFile::Read read = BoundedFile::read(path,
                                                     AgentHooks::MaxFileSize,
                                                     BoundedFile::Links::Refuse);
    if (const QByteArray *bytes = std::get_if<QByteArray>(&read))
        return AgentHooks::Bytes(*bytes);
    const BoundedFile::Failure failed = std::get<BoundedFile::Failure>(read);
    switch (failed.problem) {
    // Missing is a success without bytes, unlike an empty file, which gives an empty array.
    // apply() depends on the difference: it backs up the second and has nothing to back up for the
    // first.
    case BoundedFile::Problem::Missing:
        return AgentHooks::Bytes();
    case BoundedFile::Problem::NotARegularFile:
        return Failure::failure(AgentHooks::Problem::notARegularFile(path).errorDescription);
    case BoundedFile::Problem::TooLarge:
        return Failure::failure(AgentHooks::Problem::tooLarge(path).errorDescription);
    case BoundedFile::Problem::Unreadable:
        break;
    }
    return Failure::failure(systemError(path, failed.error));
}

// Ours are ".<name>.velmarch-" and an upper-case UUID; any left by a write that was
// killed are removed before the next one.
void removeStaleTemporaries(const QString &path)
{
    const QFileInfo info(path);
    const QString prefix = u'.' + info.fileName() + QStringLiteral(".velmarch-");
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    const QStringList names = QDir(info.absolutePath())
                                  .entryList({prefix + u'*'},
                                             QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        // The wildcard also matches names that merely begin alike, so the rest must be a UUID in
        // the form writeAtomically() produces.
        if (!uuid.match(QStringView(name).sliced(prefix.size())).hasMatch())
            continue;
        const QByteArray file = QFile::encodeName(info.absolutePath() + u'/' + name);
        struct stat status;
        // lstat looks at the name itself, so a link is not followed, and files of other users
        // stay.
        if (::lstat(file.constData(), &status) == 0 && S_ISREG(status.st_mode)
            && status.st_uid == ::geteuid())
            ::unlink(file.constData());
    }
}

// write() may take fewer bytes than asked or be interrupted by a signal, so it is repeated from
// where it stopped. On failure errno is left for the caller.
bool writeAll(int fd, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

// The backup may hold secrets: it is never readable by more people than the file was.
Result<Done> backUp(const QString &backup, const QByteArray &bytes, mode_t mode)
{
    const QByteArray name = QFile::encodeName(backup);
    const int fd = ::open(name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode);
    if (fd < 0) {
        // An existing backup is kept and counts as done, so the file from before the first edit
        // survives later ones.
        if (errno == EEXIST)
            return Done();
        return Result<Done>::failure(systemError(backup));
    }
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        // errno is saved before the cleanup can change it. The partial backup has to go, because
        // the next run would find it and take it for a complete one.
        const int error = errno;
        ::close(fd);
        ::unlink(name.constData());
        return Result<Done>::failure(systemError(backup, error));
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(name.constData());
        return Result<Done>::failure(systemError(backup, error));
    }
    return Done();
}

// The file that replaces the old one keeps its owner, group and mode, special bits too.
struct Ownership
{
    // The mode for a file that did not exist before: readable by its owner alone.
    mode_t mode = 0600;
    std::optional<uid_t> owner; // none: a new file, ours
    std::optional<gid_t> group;
};

Result<Done> writeAtomically(const QByteArray &bytes, const QString &path, const Ownership &kept)
{
    const QFileInfo info(path);
    // The temporary lies in the target's own folder, since rename() can't cross file systems. The
    // UUID is put in upper case because removeStaleTemporaries() accepts no other.
    const QString temporary = info.absolutePath() + QStringLiteral("/.") + info.fileName()
                              + QStringLiteral(".velmarch-")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QByteArray name = QFile::encodeName(temporary);
    // Starts out private whatever the final mode is; the bytes follow once owner and mode are set.
    const int fd = ::open(name.constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return Result<Done>::failure(systemError(temporary));
    // The argument says whether the descriptor is still open, as it must not be closed twice. The
    // message names the target, not the temporary.
    const auto fail = [&](bool open) {
        const int error = errno;
        if (open)
            ::close(fd);
        ::unlink(name.constData());
        return Result<Done>::failure(systemError(path, error));
    };
    struct stat created;
    if (::fstat(fd, &created) != 0)
        return fail(true);
    const uid_t owner = kept.owner.value_or(created.st_uid);
    const gid_t group = kept.group.value_or(created.st_gid);
    // Ownership is changed just where it differs, because an ordinary user can't give files away
    // and needs no such call for their own.
    if ((owner != created.st_uid || group != created.st_gid) && ::fchown(fd, owner, group) != 0) {
        ::close(fd);
        ::unlink(name.constData());
        return Result<Done>::failure(AgentHooks::Problem::ownerNotKept(path).errorDescription);
    }
    // After the change of owner, which clears the set-id bits.
    if (::fchmod(fd, kept.mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0)
        return fail(true);
    if (::close(fd) != 0)
        return fail(false);
    // Whatever took the file's place meanwhile must still be a regular file.
    struct stat target;
    const QByteArray targetName = QFile::encodeName(path);
    if (::lstat(targetName.constData(), &target) == 0 && !S_ISREG(target.st_mode)) {
        ::unlink(name.constData());
        return Result<Done>::failure(AgentHooks::Problem::notARegularFile(path).errorDescription);
    }
    // The rename swaps the complete, synced file in at once, so a reader sees the old content or
    // the new, not a part of either.
    if (::rename(name.constData(), targetName.constData()) != 0)
        return fail(false);
    return Done();
}

} // namespace

Result<AgentHooks::Bytes> AgentHooks::read(const QString &url)
{
    return readFile(resolved(url));
}

Result<bool> AgentHooks::apply(const Edit &edit, const QString &url)
{
    using Failure = Result<bool>;
    const QString path = resolved(url);
    const Result<Bytes> first = readFile(path);
    if (!first)
        return Failure::failure(first.error());
    removeStaleTemporaries(path);

    const Result<Bytes> next = edit(first.value());
    if (!next)
        return Failure::failure(next.error());
    // Leaves before the folder or a backup is made, so an edit without changes creates nothing.
    if (!next.value())
        return false;

    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath()))
        return Failure::failure(systemError(info.absolutePath()));

    Ownership kept;
    struct stat status;
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode)) {
        // The special bits are kept for the new file; the backup below gets the plain permission
        // bits.
        kept.mode = status.st_mode & 07777;
        kept.owner = status.st_uid;
        kept.group = status.st_gid;
    }
    if (first.value()) {
        const Result<Done> backup = backUp(path + QStringLiteral(".velmarch-backup"),
                                           *first.value(),
                                           kept.mode & 0777);
        if (!backup)
            return Failure::failure(backup.error());
    }

    const Result<Bytes> again = readFile(path);
    if (!again)
        return Failure::failure(again.error());
    // The edit was computed from the first read, so writing it over content saved since then would
    // lose that change. A file that appeared or vanished in between counts as changed too.
    if (again.value() != first.value())
        return Failure::failure(Problem::changedWhileUpdating(info.fileName()).errorDescription);

    const Result<Done> written = writeAtomically(*next.value(), path, kept);
    if (!written)
        return Failure::failure(written.error());
    return true;
}
