/*
 * Turns the user's process list into jobs for long-running commands. read() indexes the processes
 * by pid and by group, keeps the group leaders that candidates() lets through, then makes a second
 * pass over known tools running without a terminal. title() decides what each command is called,
 * or that it is no job, by stepping over wrappers and interpreters; docker and brew go on to
 * toolTitle(), which drops global options and asks eligible() about the verb. System queries
 * during a read go through Lookups, and the ProcessTable overload swaps two of them for the
 * table's own.
 */
#include "Sources/TerminalSource.h"

#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Shared/CommandWords.h"
#include "Shared/ProcessHost.h"
#include "Sources/ProcFiles.h"
#include "Sources/ProcReader.h"
#include "Sources/ProcessTable.h"

#include <QHash>
#include <QMap>

namespace TerminalSource {

using namespace Qt::StringLiterals;

// One member with such a name rules out its whole process group in candidates(). In "git log |
// less" git leads the group, but less is waiting for the user, so nothing is reported.
static const QStringList s_waitsForUser = {"less"_L1,
                                           "more"_L1,
                                           "most"_L1,
                                           "vi"_L1,
                                           "vim"_L1,
                                           "nvim"_L1,
                                           "nano"_L1,
                                           "emacs"_L1,
                                           "micro"_L1,
                                           "hx"_L1,
                                           "kak"_L1,
                                           "fzf"_L1};
// Compared with the lowercased program name once wrappers and interpreters are gone. It builds on
// s_waitsForUser, which must stay defined above it because statics in one source file are
// initialized in order.
static const QStringList s_neverJobs
    = s_waitsForUser
      + QStringList{"man"_L1,          "bat"_L1,       "ssh"_L1,     "mosh"_L1,    "telnet"_L1,
                    "sftp"_L1,         "ftp"_L1,       "tmux"_L1,    "screen"_L1,  "zellij"_L1,
                    "top"_L1,          "htop"_L1,      "btop"_L1,    "watch"_L1,   "tail"_L1,
                    "login"_L1,        "su"_L1,        "tig"_L1,     "lazygit"_L1, "k9s"_L1,
                    "irb"_L1,          "ipython"_L1,   "ghci"_L1,    "sqlite3"_L1, "psql"_L1,
                    "mysql"_L1,        "redis-cli"_L1, "mongosh"_L1, "lldb"_L1,    "gdb"_L1,
                    "claude"_L1,       "codex"_L1,     "gemini"_L1,  "aider"_L1,   "opencode"_L1,
                    "cursor-agent"_L1, "goose"_L1,     "velmarch"_L1};
// Refused only when no arguments follow: "deno" alone opens a prompt, while "deno run x" is a
// command that can be a job.
static const QStringList s_bareREPLs = {"swift"_L1, "deno"_L1, "bun"_L1, "julia"_L1};
// Names the second pass of read() looks at without a terminal. The shells and ruby are here
// because brew runs as a script under them; title() still drops those that don't turn out to be a
// tool.
static const QStringList s_backgroundNames
    = {"docker"_L1, "docker-compose"_L1, "brew"_L1, "bash"_L1, "sh"_L1, "ruby"_L1};
static const QStringList s_tools = {"docker"_L1, "docker-compose"_L1, "brew"_L1};
// Words that are followed by a verb of their own. toolTitle() joins them to the name, so "docker
// image build" is judged as "docker image" with the verb "build".
static const QStringList s_dockerGroups = {"compose"_L1,
                                           "buildx"_L1,
                                           "image"_L1,
                                           "container"_L1,
                                           "system"_L1};
// Options that use up the next word. A missing entry would make afterOptions() stop at that
// option, and the option itself would then be taken for the verb.
static const QStringList s_dockerValues = {"-c"_L1,
                                           "--context"_L1,
                                           "-H"_L1,
                                           "--host"_L1,
                                           "-l"_L1,
                                           "--log-level"_L1,
                                           "--config"_L1,
                                           "--tlscacert"_L1,
                                           "--tlscert"_L1,
                                           "--tlskey"_L1};
static const QStringList s_dockerSwitches = {"-D"_L1, "--debug"_L1, "--tls"_L1, "--tlsverify"_L1};
// Here "-f" names a file and takes a value. For the logs verb it means follow, so eligible() takes
// it out of the list again.
static const QStringList s_composeValues = s_dockerValues
                                           + QStringList{"-f"_L1,
                                                         "--file"_L1,
                                                         "-p"_L1,
                                                         "--project-name"_L1,
                                                         "--project-directory"_L1,
                                                         "--workdir"_L1,
                                                         "--profile"_L1,
                                                         "--env-file"_L1,
                                                         "--ansi"_L1,
                                                         "--progress"_L1,
                                                         "--parallel"_L1,
                                                         "--insecure-registry"_L1};
static const QStringList s_composeSwitches = s_dockerSwitches
                                             + QStringList{"--compatibility"_L1,
                                                           "--dry-run"_L1,
                                                           "--all-resources"_L1,
                                                           "--no-ansi"_L1,
                                                           "--verbose"_L1};
// Compared in lower case. parseOptions() records a switch given without a value as "true", so it
// passes this test as well.
static const QStringList s_truthy = {"1"_L1, "t"_L1, "true"_L1};

// What counts as a job without a terminal, keyed by the name toolTitle() builds; a name that isn't
// listed has no background jobs. The empty verb under "brew bundle" matches the command with no
// further words.
static const QMap<QString, QStringList> s_backgroundVerbs = {
    {"brew"_L1, {"install"_L1, "upgrade"_L1, "reinstall"_L1, "update"_L1}},
    {"brew bundle"_L1, {QString(), "install"_L1}},
    {"docker"_L1, {"build"_L1, "pull"_L1, "push"_L1}},
    {"docker compose"_L1, {"build"_L1, "pull"_L1, "push"_L1}},
    {"docker buildx"_L1, {"build"_L1}},
    {"docker image"_L1, {"build"_L1, "pull"_L1, "push"_L1}},
};

// Drops trailing slashes one at a time, so "/usr/bin/" gives "bin". The root is returned as it is,
// because the section after its slash would be empty.
static QString lastPathComponent(const QString &path)
{
    if (path.size() > 1 && path.endsWith(u'/'))
        return lastPathComponent(path.chopped(1));
    if (path == "/"_L1)
        return path;
    return path.section(u'/', -1);
}

// Reduces the first word of a command to a comparable name. Leading dashes go because a login
// shell is started as "-bash"; "/usr/bin/Ruby" becomes "ruby".
static QString command(const QString &word)
{
    QString name = lastPathComponent(word);
    qsizetype dashes = 0;
    while (dashes < name.size() && name[dashes] == u'-')
        ++dashes;
    return name.mid(dashes).toLower();
}

// Searches from the end, so the last mention of any of the names decides: "--follow
// --follow=false" is off. Passing the short and long spelling together lets either one override
// the other.
bool Options::enabled(const QStringList &names) const
{
    for (auto pair = pairs.crbegin(); pair != pairs.crend(); ++pair) {
        if (names.contains(pair->first))
            return s_truthy.contains(pair->second.toLower());
    }
    return false;
}

// The last mention decides here too. An empty value counts as none, which covers "--until=" and an
// option that needs a value but ends the line.
bool Options::hasValue(const QString &name) const
{
    for (auto pair = pairs.crbegin(); pair != pairs.crend(); ++pair) {
        if (pair->first == name)
            return !pair->second.isEmpty();
    }
    return false;
}

// Splits words into option pairs and the rest. With interspersed false it stops at the first plain
// word, which begins the rest: the way to find a verb after global options. With interspersed
// true, plain words are skipped so that options behind them are found too, and the rest stays
// empty unless "--" or an unknown option ends the parse.
Options parseOptions(const QStringList &words,
                     bool interspersed,
                     const std::function<OptionKind(const QString &)> &kind)
{
    Options options;
    qsizetype i = 0;
    while (i < words.size()) {
        const QString &word = words[i];
        // The "--" itself is left out of the rest.
        if (word == "--"_L1) {
            options.rest = words.mid(i + 1);
            return options;
        }
        // A lone "-" usually stands for standard input, so it is treated as a plain word and not
        // as an option.
        if (!word.startsWith(u'-') || word == "-"_L1) {
            if (!interspersed) {
                options.rest = words.mid(i);
                return options;
            }
            ++i;
            continue;
        }
        QString body = word.mid(1);
        bool consumedNext = false;
        bool first = true;
        // One pass for each option in the word, since short switches can be bundled. With the
        // docker lists, "-Dldebug" first records "-D" as "true", then goes on with "ldebug" and
        // records "-l" with the value "debug".
        while (true) {
            QString name;
            QString remainder;
            // The body still holds the second dash, so "--file=x" gives the name "--file" and the
            // remainder "=x". Keeping the equals sign tells the checks below that a value was
            // written out.
            if (first && word.startsWith("--"_L1)) {
                const qsizetype equals = body.indexOf(u'=');
                name = u'-' + (equals < 0 ? body : body.left(equals));
                remainder = equals < 0 ? QString() : body.mid(equals);
            } else {
                name = u'-' + body.left(1);
                remainder = body.mid(1);
            }
            first = false;
            const OptionKind answer = kind(name);
            // The rest starts at the whole word, including for a bundle whose earlier letters were
            // known and have already been recorded.
            if (answer == OptionKind::Unknown) {
                options.rest = words.mid(i);
                return options;
            }
            if (!remainder.isEmpty()) {
                if (remainder.startsWith(u'=')) {
                    options.pairs.append({name, remainder.mid(1)});
                    break;
                }
                if (answer == OptionKind::TakesValue) {
                    options.pairs.append({name, remainder});
                    break;
                }
                options.pairs.append({name, "true"_L1});
                body = remainder;
                continue;
            }
            // The next word is the value even when it starts with a dash. If there is none, the
            // value is empty and the step of two below simply ends the loop.
            if (answer == OptionKind::TakesValue) {
                consumedNext = true;
                options.pairs.append({name, i + 1 < words.size() ? words[i + 1] : QString()});
            } else {
                options.pairs.append({name, "true"_L1});
            }
            break;
        }
        i += consumedNext ? 2 : 1;
    }
    return options;
}

// Treats options outside the list as switches, so a parse with it never stops at an unknown one.
// The list is captured by copy, which keeps the returned function independent of the caller's
// list.
static std::function<OptionKind(const QString &)> valuesElseSwitches(const QStringList &values)
{
    return [values](const QString &name) {
        return values.contains(name) ? OptionKind::TakesValue : OptionKind::Switch;
    };
}

// Finds where global options end and the verb begins. An option in neither list stops the parse
// and becomes the first word of the rest, because whether it takes a value can't be told.
Options afterOptions(const QStringList &args, const QStringList &values, const QStringList &switches)
{
    return parseOptions(args, false, [&](const QString &name) {
        if (values.contains(name))
            return OptionKind::TakesValue;
        return switches.contains(name) ? OptionKind::Switch : OptionKind::Unknown;
    });
}

// Builds a title of at most three words, the head included: "git" with "push origin main" gives
// "git push origin". It stops at the first option, path, dotted word or assignment instead of
// skipping it, so that the x of "-t x" is not shown as if it were a subcommand.
QString displayTitle(const QStringList &head, const QStringList &args)
{
    QStringList words = head;
    const qsizetype room = 3 - head.size();
    for (const QString &word : args) {
        if (words.size() - head.size() >= room || word.startsWith(u'-') || word.startsWith(u'.')
            || word.contains(u'/') || word.contains(u'='))
            break;
        words.append(word);
    }
    return words.join(u' ');
}

// Decides whether a tool's command is work that comes to an end. In the background only the listed
// verbs pass. In the foreground the verb passes unless it is one of the docker commands below that
// would run until stopped or hand the work to the daemon.
bool eligible(const QString &name, const QStringList &rest, bool background)
{
    // value() gives an empty string when there is no verb, so an empty rest needs no check of its
    // own.
    const QString verb = rest.value(0);
    const QStringList args = rest.mid(1);
    if (background) {
        const auto verbs = s_backgroundVerbs.constFind(name);
        return verbs != s_backgroundVerbs.cend() && verbs->contains(verb);
    }

    const bool compose = name == "docker compose"_L1;
    const QStringList values = compose ? s_composeValues : s_dockerValues;
    const auto parse = [&](const QStringList &takesValue) {
        return parseOptions(args, true, valuesElseSwitches(takesValue));
    };
    const bool dockerOrContainer = name == "docker"_L1 || name == "docker container"_L1 || compose;

    // stats refreshes until it is interrupted unless "--no-stream" asks for one sample.
    if (dockerOrContainer && verb == "stats"_L1)
        return parse(values + QStringList{"--format"_L1}).enabled({"--no-stream"_L1});
    if (dockerOrContainer && verb == "logs"_L1) {
        QStringList takesValue = values;
        // Without this, "docker compose logs -f web" would read "web" as the value of "-f", and
        // the follow switch would be lost.
        takesValue.removeAll("-f"_L1);
        takesValue += {"--since"_L1, "--until"_L1, "-n"_L1, "--tail"_L1, "--index"_L1};
        const Options options = parse(takesValue);
        // Logs that are not followed print and end. Followed ones count only with an "--until" to
        // bound them.
        return !options.enabled({"-f"_L1, "--follow"_L1}) || options.hasValue("--until"_L1);
    }
    // events keeps listening until interrupted, so only an "--until" makes it finite.
    if ((name == "docker"_L1 || name == "docker system"_L1 || compose) && verb == "events"_L1) {
        return parse(
                   values
                   + QStringList{"--since"_L1, "--until"_L1, "-f"_L1, "--filter"_L1, "--format"_L1})
            .hasValue("--until"_L1);
    }
    if (compose && verb == "up"_L1) {
        const Options options = parse(s_composeValues
                                      + QStringList{"--exit-code-from"_L1,
                                                    "--attach"_L1,
                                                    "--no-attach"_L1,
                                                    "--pull"_L1,
                                                    "--scale"_L1,
                                                    "-t"_L1,
                                                    "--timeout"_L1,
                                                    "--wait-timeout"_L1});
        // Checked before the options that tie the command to its containers, so these win when
        // both are given. Detached or waiting commands leave the containers running behind them,
        // and watching goes on until the user stops it.
        if (options.enabled({"-d"_L1, "--detach"_L1}) || options.enabled({"-w"_L1, "--watch"_L1})
            || options.enabled({"--wait"_L1}))
            return false;
        // With these the command ends when a container does. A plain "up" stays attached, so past
        // this point only "--no-start", which creates containers without running them, still
        // counts.
        if (options.hasValue("--exit-code-from"_L1)
            || options.enabled({"--abort-on-container-exit"_L1})
            || options.enabled({"--abort-on-container-failure"_L1}))
            return true;
        return options.enabled({"--no-start"_L1});
    }
    if (dockerOrContainer && verb == "attach"_L1)
        return false;
    if (compose && verb == "watch"_L1)
        return false;
    return true;
}

// Works out the full tool name in two steps, since options may stand before and after a group. For
// "docker --context prod image build ." the first step drops "--context prod" and moves "image" to
// the name; the second leaves "build ." as verb and argument, and the title becomes "docker image
// build".
std::optional<QString> toolTitle(const QString &tool, const QStringList &args, bool background)
{
    QStringList words = {tool};
    QStringList rest;
    if (tool == "docker"_L1) {
        rest = afterOptions(args, s_dockerValues, s_dockerSwitches).rest;
        if (!rest.isEmpty() && s_dockerGroups.contains(rest.first()))
            words.append(rest.takeFirst());
    } else if (tool == "brew"_L1) {
        rest = args;
        if (!rest.isEmpty() && rest.first() == "-v"_L1)
            rest.removeFirst();
        if (!rest.isEmpty() && rest.first() == "bundle"_L1)
            words.append(rest.takeFirst());
    } else {
        rest = args;
    }

    // The standalone command follows the rules of "docker compose", but words keeps the spelling
    // the user typed, so the title reads "docker-compose build".
    const QString name = tool == "docker-compose"_L1 ? u"docker compose"_s : words.join(u' ');
    if (name == "docker compose"_L1) {
        // A second parse with the wider lists, because options such as "--profile" are valid only
        // after "compose".
        rest = afterOptions(rest, s_composeValues, s_composeSwitches).rest;
    } else if (name == "docker buildx"_L1) {
        rest = afterOptions(rest, s_dockerValues + QStringList{"--builder"_L1}, s_dockerSwitches)
                   .rest;
    } else if (name == "docker container"_L1 || name == "docker image"_L1
               || name == "docker system"_L1) {
        rest = afterOptions(rest, s_dockerValues, s_dockerSwitches).rest;
    } else if (name == "brew bundle"_L1) {
        // Options other than "--file" are passed over as switches here, so an unfamiliar one does
        // not hide the verb behind it.
        rest = parseOptions(rest, false, valuesElseSwitches({"--file"_L1})).rest;
    }

    if (!eligible(name, rest, background))
        return std::nullopt;
    return displayTitle(words, rest);
}

// Gives the command's title, or nothing when it is no job. The order matters: wrappers come off
// first, then an interpreter is replaced by the script or code it runs, and only then is the name
// checked against the lists.
std::optional<QString> title(const QStringList &argv, bool background)
{
    // Step over wrappers and their options.
    qsizetype at = 0;
    // Loops because wrappers can be stacked. An option that takes a value moves two words on,
    // which can pass the end of the list; the check after the loop catches that as well as a
    // wrapper with no command.
    while (at < argv.size()) {
        const std::string wrapper = command(argv[at]).toStdString();
        if (!CommandWords::isWrapper(wrapper))
            break;
        ++at;
        while (at < argv.size() && argv[at].startsWith(u'-'))
            at += CommandWords::takesValue(wrapper, argv[at].toStdString()) ? 2 : 1;
    }
    if (at >= argv.size())
        return std::nullopt;

    QString first = command(argv[at]);
    std::optional<QString> tool;
    if (s_tools.contains(first))
        tool = first;
    QStringList rest = argv.mid(at + 1);

    // An interpreter says little about the work, so the name moves on to what it runs: "bash -x
    // deploy.sh prod" skips "-x" and ends up as "deploy.sh prod".
    if (CommandWords::isInterpreter(first.toStdString())) {
        const bool shell = first == "bash"_L1 || first == "sh"_L1;
        bool found = false;
        for (qsizetype i = 0; i < rest.size(); ++i) {
            const QString &word = rest[i];
            if (!word.startsWith(u'-')) {
                // brew is itself a script, so its process shows up as ruby or a shell. Recognizing
                // the script by its path sends it to toolTitle() like a directly named tool, with
                // the words after the script as its arguments.
                const bool brewScript = (first == "ruby"_L1
                                         && word.endsWith("/Library/Homebrew/brew.rb"_L1))
                                        || (shell
                                            && (lastPathComponent(word) == "brew"_L1
                                                || word.endsWith("/Library/Homebrew/brew.sh"_L1)));
                if (brewScript) {
                    tool = u"brew"_s;
                    first = *tool;
                } else {
                    first = lastPathComponent(word);
                }
                rest = rest.mid(i + 1);
                found = true;
                break;
            }
            // Shells accept bundled letters, so "-lc" introduces code just as "-c" does. Long
            // options are left out because a name like "--rcfile" also contains a c.
            const bool code = word == "-m"_L1 || word == "-c"_L1 || word == "-e"_L1
                              || (shell && !word.startsWith("--"_L1) && word.contains(u'c'));
            if (code) {
                if (i + 1 >= rest.size())
                    return std::nullopt;
                // The word after the flag becomes the name as a whole: "sh -c 'make all'" is
                // titled "make all".
                first = lastPathComponent(rest[i + 1]);
                rest = rest.mid(i + 2);
                found = true;
                break;
            }
        }
        // A bare shell or interpreter is never a job.
        if (!found)
            return std::nullopt;
    }

    // Comes after the unwrapping, so an editor or remote session started through a wrapper is
    // refused too.
    if (s_neverJobs.contains(first.toLower()))
        return std::nullopt;
    if (s_bareREPLs.contains(first) && rest.isEmpty())
        return std::nullopt;
    if (tool)
        return toolTitle(*tool, rest, background);
    // Without a terminal only the known tools count; other scripts under a shell or ruby end here.
    if (background)
        return std::nullopt;
    return displayTitle({first}, rest);
}

// Adds the name by which read() finds its runners to the background names. Without those
// processes, the commands below them could not be recognized as already reported.
bool watchedName(const QString &name)
{
    return s_backgroundNames.contains(name) || name == "velmarch"_L1;
}

// The start time is part of the id because the system reuses pids: a later process with the same
// pid gets another id once its start second differs.
QString id(const Proc &process)
{
    return u"pid:%1:%2"_s.arg(process.pid).arg(process.started.toSecsSinceEpoch());
}

QStringList endedCommands(const QStringList &ids,
                          const std::function<std::optional<ProcFiles::Stat>(std::int32_t pid)> &stat)
{
    QStringList ended;
    for (const QString &id : ids) {
        const QStringList parts = id.split(u':');
        // Ids made by id() also have three parts, so the prefix is what tells the two kinds apart.
        if (parts.size() != 3 || parts[0] != u"cmd")
            continue;
        bool pidOk = false;
        bool ticksOk = false;
        const int pid = parts[1].toInt(&pidOk);
        const qulonglong ticks = parts[2].toULongLong(&ticksOk);
        // A malformed id is passed over and not reported as ended, since nothing can be said about
        // its process.
        if (!pidOk || !ticksOk || pid < 1)
            continue;
        const std::optional<ProcFiles::Stat> found = stat(pid);
        // Differing start ticks mean the pid now belongs to another process, so the command asked
        // about is gone.
        if (!found || found->startTicks != ticks || found->isExited())
            ended.append(id);
    }
    return ended;
}

// `now` in milliseconds since the epoch: a local QDateTime would look up
// the time zone for every process.
static bool oldEnough(const Proc &process, qint64 now, double thresholdSeconds)
{
    // A process exactly at the threshold counts. A start time ahead of now gives a negative age,
    // which stays below any positive threshold.
    return double(now - process.started.toMSecsSinceEpoch()) / 1000.0 >= thresholdSeconds;
}

// Picks one process per command line: the running group leader on a terminal that is old enough.
// The waiting groups are collected in a pass of their own, because a pager may come later in the
// list than the leader it rules out.
QList<Proc> candidates(const QList<Proc> &procs, const QDateTime &now, double thresholdSeconds)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    QSet<std::int32_t> waiting;
    for (const Proc &process : procs) {
        if (s_waitsForUser.contains(process.name.toLower()))
            waiting.insert(process.pgid);
    }
    QList<Proc> result;
    for (const Proc &process : procs) {
        // The leader's pid equals its group id, which is why waiting, filled with group ids, can
        // be asked for the pid.
        if (process.pid == process.pgid && process.hasTTY && !process.stopped && !process.exited
            && oldEnough(process, nowMs, thresholdSeconds) && !waiting.contains(process.pid))
            result.append(process);
    }
    return result;
}

namespace {

// Holds pointers into the list given to read(), so it must not outlive that list, and the list
// must not change while it is in use.
struct Table
{
    QHash<std::int32_t, const Proc *> byPid;
    QHash<std::int32_t, QList<const Proc *>> groups;
};

} // namespace

// Builds the job shown for a process. The detail is just the last part of the working folder, and
// a job without a known folder or host is still returned.
static Job job(const Proc &process, const QString &title, const Table &table, const Lookups &lookups)
{
    Job job;
    job.id = id(process);
    job.title = title;
    if (const std::optional<QString> folder = lookups.workingFolder(process.pid))
        job.detail = lastPathComponent(*folder);
    job.started = process.started;

    // The host is the terminal emulator: the nearest ancestor without a terminal.
    constexpr int MaxSteps = 32;
    std::optional<QString> app;
    std::int32_t pid = process.ppid;
    QSet<std::int32_t> visited;
    // Ends before pid 1, at a pid already seen, or after 32 steps. The bounds are needed because
    // the processes are looked up at different moments, so the parent links need not form a proper
    // chain.
    for (int step = 0; step < MaxSteps && pid >= 2 && !visited.contains(pid); ++step) {
        visited.insert(pid);
        std::optional<Proc> ancestor;
        // The table is asked first to spare a lookup. An ancestor may belong to another user and
        // be missing from the table, which is when the system is asked.
        if (const Proc *known = table.byPid.value(pid))
            ancestor = *known;
        else
            ancestor = lookups.process(pid);
        if (!ancestor)
            break;
        if (!ancestor->hasTTY) {
            // Can come back empty; the walk still ends here, and the job then has no host.
            app = lookups.executable(pid);
            break;
        }
        pid = ancestor->ppid;
    }

    if (app) {
        JobHost host{*app, std::nullopt, std::nullopt};
        if (process.hasTTY) {
            // The name and inode are set together or not at all, so a host never carries a
            // terminal name without its inode.
            if (const std::optional<QString> name = ProcFiles::ttyName(process.tty)) {
                if (const std::optional<std::uint64_t> inode = lookups.ttyInode(*name)) {
                    host.tty = *name;
                    host.ttyInode = *inode;
                }
            }
        }
        job.host = host;
    }
    return job;
}

// Foreground commands are added first, then background tools. The second pass takes only processes
// without a terminal and the first only those with one, so none is reported twice.
Reading read(const QList<Proc> &procs,
             const QDateTime &now,
             double thresholdSeconds,
             const Lookups &lookups)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    Table table;
    for (const Proc &process : procs) {
        // On a duplicate pid the first entry wins.
        if (!table.byPid.contains(process.pid))
            table.byPid.insert(process.pid, &process);
        table.groups[process.pgid].append(&process);
    }

    // Commands under "velmarch run" are reported by the tool itself.
    QSet<std::int32_t> runners;
    for (const Proc &process : procs) {
        if (process.name != "velmarch"_L1)
            continue;
        const std::optional<QStringList> words = lookups.arguments(process.pid);
        if (words && words->size() >= 2 && words->at(1) == "run"_L1)
            runners.insert(process.pid);
    }
    // Follows the parents of a process up to a runner. It gives up at pid 1, at a repeated pid or
    // at a parent that can't be found, and skips the walk when there are no runners.
    const auto wrapped = [&](const Proc &process) {
        if (runners.isEmpty())
            return false;
        QSet<std::int32_t> visited;
        std::int32_t a = process.ppid;
        while (a > 1 && !visited.contains(a)) {
            if (runners.contains(a))
                return true;
            visited.insert(a);
            if (const Proc *known = table.byPid.value(a)) {
                a = known->ppid;
            } else if (const std::optional<Proc> outside = lookups.process(a)) {
                a = outside->ppid;
            } else {
                return false;
            }
        }
        return false;
    };

    Reading reading;
    for (const Proc &process : candidates(procs, now, thresholdSeconds)) {
        // When the arguments can't be read, the kernel's short name stands in as a one-word
        // command.
        const QStringList words = lookups.arguments(process.pid).value_or(QStringList{process.name});
        const std::optional<QString> name = title(words, false);
        if (!name || wrapped(process))
            continue;
        const QList<const Proc *> group = table.groups.value(process.pgid);
        // A listening port anywhere in the group marks a server, which has no end to wait for. The
        // whole group is asked because the port may belong to a child of the leader, and only
        // after the title and wrapper checks have passed.
        const bool listens = std::any_of(group.cbegin(), group.cend(), [&](const Proc *member) {
            return lookups.listening(member->pid);
        });
        if (!listens)
            reading.jobs.append(job(process, *name, table, lookups));
    }

    for (const Proc &process : procs) {
        if (process.hasTTY || process.stopped || process.exited
            || !s_backgroundNames.contains(process.name)
            || !oldEnough(process, nowMs, thresholdSeconds))
            continue;
        // There is no fallback to the kernel name here: "bash" or "docker" alone doesn't tell
        // which verb is running.
        const std::optional<QStringList> words = lookups.arguments(process.pid);
        if (!words)
            continue;
        const std::optional<QString> name = title(*words, true);
        if (!name || wrapped(process))
            continue;
        reading.jobs.append(job(process, *name, table, lookups));
    }

    // A zombie keeps its entry until its parent collects it, but its
    // command has finished.
    for (const Proc &process : procs) {
        if (!process.exited)
            reading.alive.insert(id(process));
    }
    return reading;
}

Lookups Lookups::system()
{
    // The order must follow the fields of Lookups, since they are filled by position.
    return {&ProcReader::argv,
            &ProcReader::isListening,
            &ProcReader::process,
            &ProcReader::workingFolder,
            &ProcReader::executable,
            [](const QString &name) { return ProcessHost::ttyInode(name.toStdString()); }};
}

QList<Proc> list(const QString &root, std::uint32_t uid)
{
    return ProcReader::list(root, uid);
}

std::optional<QStringList> argv(std::int32_t pid)
{
    return ProcReader::argv(pid);
}

bool isListening(std::int32_t pid)
{
    return ProcReader::isListening(pid);
}

// The list is read from the table before the lookups are used. Both lambdas hold the table by
// reference, which works because the lookups don't outlive this call.
Reading read(ProcessTable &table, const QDateTime &now, double thresholdSeconds)
{
    const QList<Proc> procs = table.read();
    // Arguments and ports come from the table, which reads each once.
    Lookups lookups = Lookups::system();
    lookups.arguments = [&table](std::int32_t pid) { return table.arguments(pid); };
    lookups.listening = [&table](std::int32_t pid) { return table.isListening(pid); };
    return read(procs, now, thresholdSeconds, lookups);
}

double threshold(const Defaults &defaults)
{
    const double seconds = defaults.doubleValue(SettingKey::terminalThreshold);
    // Zero and negative values fall back to the default, as would a value that is not a number.
    return seconds > 0 ? seconds : DefaultThresholdSeconds;
}

} // namespace TerminalSource
