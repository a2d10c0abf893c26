/*
 * Turns a dictionary of strings into a checked update or removal, or into nothing. jobChange
 * checks the id and the fields that steer the message, settles removals, then builds a whole new
 * Job from the message and the existing one. A bad id, title or state refuses the message, while a
 * bad detail, progress or host only loses that field. Codex jobs get their state through a copy of
 * their CodexSession. Nothing is stored here; the caller applies the result.
 */
#include "Core/Jobs/JobChange.h"

#include "Core/Jobs/JobStore.h"
#include "Shared/ProcessHost.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// Title, detail, id and app limits count user-perceived characters; the Codex limit counts UTF-8
// bytes.
constexpr qsizetype TitleLimit = 80;
constexpr qsizetype DetailLimit = 120;
constexpr qsizetype MaxIDLength = 120;
constexpr qsizetype MaxCodexIDBytes = 100;
constexpr qsizetype MaxAppLength = 400;

const QString s_codexPrefix = QStringLiteral("codex:");

// Lies beyond the last Unicode code point, so no real character can equal it.
constexpr char32_t Invalid = char32_t(-1);

// Walks a text by Unicode scalars; a lone surrogate reads as Invalid.
class Scalars
{
public:
    explicit Scalars(QStringView text)
        : m_text(text)
    {}

    bool hasNext() const { return m_at < m_text.size(); }
    char32_t next()
    {
        const QChar unit = m_text.at(m_at++);
        if (!unit.isSurrogate())
            return unit.unicode();
        if (unit.isHighSurrogate() && m_at < m_text.size() && m_text.at(m_at).isLowSurrogate())
            return QChar::surrogateToUcs4(unit, m_text.at(m_at++));
        // Only the lone unit is consumed, so the unit after it is still read on its own.
        return Invalid;
    }

private:
    QStringView m_text;
    qsizetype m_at = 0;
};

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

std::optional<QString> field(const QMap<QString, QString> &message, const char *name)
{
    // A missing key gives none, but a key with an empty value gives an empty string; callers rely
    // on the difference.
    const auto found = message.constFind(key(name));
    if (found == message.cend())
        return std::nullopt;
    return *found;
}

bool isControl(char32_t scalar)
{
    // Format characters are invisible, such as direction marks, so they are treated like controls.
    const QChar::Category category = QChar::category(scalar);
    return category == QChar::Other_Control || category == QChar::Other_Format;
}

// Space separators and the tab.
bool isWhitespace(char32_t scalar)
{
    return scalar == U'\t' || QChar::category(scalar) == QChar::Separator_Space;
}

bool isWhitespaceOrNewline(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        // Unicode files these line breaks under controls, not separators, so they are tested by
        // number.
        return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85;
    }
}

qsizetype utf8Length(char32_t scalar)
{
    if (scalar < 0x80)
        return 1;
    if (scalar < 0x800)
        return 2;
    if (scalar < 0x10000)
        return 3;
    return 4;
}

// 1 to 100 bytes of UTF-8, no whitespace, newline or control character.
bool isCodexToken(QStringView text)
{
    qsizetype bytes = 0;
    Scalars it(text);
    while (it.hasNext()) {
        const char32_t scalar = it.next();
        if (scalar == Invalid || isControl(scalar) || isWhitespaceOrNewline(scalar))
            return false;
        bytes += utf8Length(scalar);
        // Tested inside the loop so a long text is given up early: 34 three-byte characters make
        // 102 bytes and fail at the last.
        if (bytes > MaxCodexIDBytes)
            return false;
    }
    return bytes > 0;
}

// User-perceived characters, counted no further than limit + 1.
qsizetype graphemeCount(const QString &text, qsizetype limit)
{
    // Every character takes at least one UTF-16 unit.
    if (text.size() <= limit)
        return text.size();
    // The early return above may count too many, as a letter with a combining accent is two units,
    // but never past the limit. The result is therefore only good for comparing with the limit.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1 && count <= limit)
        ++count;
    return count;
}

bool hasControl(const QString &text)
{
    Scalars it(text);
    while (it.hasNext()) {
        const char32_t scalar = it.next();
        if (scalar == Invalid || isControl(scalar))
            return true;
    }
    return false;
}

// A canonical absolute path: it names the executable as the kernel reports
// it for a running process, and nothing else is ever matched against it.
bool isAppPath(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || graphemeCount(path, MaxAppLength) > MaxAppLength)
        return false;
    if (path.contains(QLatin1String("/../")) || path.contains(QLatin1String("//"))
        || path.contains(QLatin1String("/./")))
        return false;
    // The searches above need a slash after the dots, so "/usr/.." is caught only here. The bare
    // root "/" is refused as well.
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1String("/.."))
        || path.endsWith(QLatin1String("/.")))
        return false;
    return !hasControl(path);
}

std::optional<std::uint64_t> decimalUInt64(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // toULongLong would accept a sign or surrounding spaces, so digits are checked first; it then
    // fails only on overflow.
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<double> progressValue(const std::optional<QString> &text)
{
    if (!text || text->isEmpty() || text->front().isSpace() || text->back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return std::clamp(value, 0.0, 1.0);
}

std::optional<JobState> wireState(const QString &word)
{
    if (word == QLatin1String("running"))
        return JobState::Running;
    if (word == QLatin1String("needs-you"))
        return JobState::NeedsYou;
    if (word == QLatin1String("done"))
        return JobState::Done;
    if (word == QLatin1String("failed"))
        return JobState::Failed;
    if (word == QLatin1String("finished"))
        return JobState::Finished;
    return std::nullopt;
}

std::optional<JobHost> hostFrom(const QMap<QString, QString> &message)
{
    const std::optional<QString> app = field(message, "app");
    if (!app || !isAppPath(*app))
        return std::nullopt;
    JobHost host;
    host.app = *app;
    const std::optional<QString> tty = field(message, "tty");
    // The inode is read only beside a valid terminal name; a malformed one is dropped and the
    // terminal kept.
    if (tty && ProcessHost::isTTYName(tty->toStdString())) {
        host.tty = *tty;
        if (const std::optional<QString> inode = field(message, "ttyInode"))
            host.ttyInode = decimalUInt64(*inode);
    }
    return host;
}

} // namespace

// The id travels inside the job here, while a removal carries it in the change itself.
JobChange JobChange::update(Job job)
{
    JobChange change;
    change.kind = Kind::Update;
    change.job = std::move(job);
    return change;
}

JobChange JobChange::remove(QString id)
{
    JobChange change;
    change.kind = Kind::Remove;
    change.id = std::move(id);
    return change;
}

// Returns at most limit user-perceived characters on one line, or none when only whitespace is
// left. The limit must be at least 1.
std::optional<QString> cleanedText(const QString &value, qsizetype limit)
{
    QString text;
    // At most 4 * limit scalars are read, each up to two UTF-16 units, hence 8 * limit: 640 units
    // for a title.
    text.reserve(qMin(value.size(), 8 * limit));
    qsizetype scalars = 0;
    Scalars it(value);
    // Bounds the work on huge input, even when one visible character is a long run of combining
    // marks.
    while (it.hasNext() && scalars < 4 * limit) {
        const char32_t scalar = it.next();
        ++scalars;
        if (scalar == Invalid)
            text.append(QChar(QChar::ReplacementCharacter));
        else if (isControl(scalar))
            text.append(QLatin1Char(' '));
        else
            text.append(QChar::fromUcs4(scalar));
    }

    // Trimming comes after the replacement, so leading and trailing line breaks, now spaces, go
    // too.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isWhitespace(text.at(begin).unicode()))
        ++begin;
    while (end > begin && isWhitespace(text.at(end - 1).unicode()))
        --end;
    if (begin == end)
        return std::nullopt;
    text = text.sliced(begin, end - begin);

    if (graphemeCount(text, limit) <= limit)
        return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype cut = 0;
    // Keeps limit - 1 characters to leave room for the ellipsis: a title of 100 becomes 79 and
    // "…". The text is longer than the limit, so a next boundary is there each time.
    for (qsizetype kept = 0; kept < limit - 1; ++kept)
        cut = finder.toNextBoundary();
    return text.first(cut) + QChar(0x2026);
}

// The existing job is null or the one with the message's id, and is only read.
std::optional<JobChange> jobChange(const QMap<QString, QString> &message,
                                   const Job *existing,
                                   const QDateTime &now)
{
    const std::optional<QString> id = field(message, "id");
    if (!id || !JobStore::isOutsideID(*id))
        return std::nullopt;
    const bool codex = id->startsWith(s_codexPrefix);
    // A bare "codex:" fails here, because a token needs at least one byte.
    if (codex ? !isCodexToken(QStringView(*id).sliced(s_codexPrefix.size()))
              : graphemeCount(*id, MaxIDLength) > MaxIDLength)
        return std::nullopt;

    const std::optional<QString> agentID = field(message, "agent_id");
    const std::optional<QString> state = field(message, "state");
    const std::optional<QString> remove = field(message, "remove");
    if (agentID && (!codex || !isCodexToken(*agentID) || remove))
        return std::nullopt;

    bool turnStart = false;
    if (const std::optional<QString> turn = field(message, "turn_start")) {
        // The state must be spelled out: a missing one is not equal to "running", though it would
        // default to that further down.
        if (!codex || agentID || *turn != QLatin1String("1") || state != QLatin1String("running")
            || remove)
            return std::nullopt;
        turnStart = true;
    }

    // Removals are settled before the title is looked at, so they need none.
    if (remove == QLatin1String("1"))
        return JobChange::remove(*id);
    if (remove == QLatin1String("unfinished")) {
        // A finished job stays; an unknown one still yields a removal.
        if (existing && existing->isFinished())
            return std::nullopt;
        return JobChange::remove(*id);
    }

    const std::optional<QString> title = cleanedText(field(message, "title").value_or(QString()),
                                                     TitleLimit);
    if (!title)
        return std::nullopt;

    // An unknown word is not refused yet, since subagent messages use words of their own; each
    // branch below decides.
    const std::optional<JobState> looked = wireState(state.value_or(QStringLiteral("running")));

    Job job;
    job.id = *id;
    job.title = *title;
    bool restart = false;
    if (codex) {
        CodexSession session;
        if (existing && existing->codexSession) {
            // Changes go to a copy, so a message refused below leaves the stored session as it
            // was.
            session = *existing->codexSession;
        } else {
            // A job without a session starts one from its present state, and a finished job counts
            // as having ended its turn.
            session.parent = existing ? existing->state : JobState::Running;
            session.parentTurnEnded = isFinished(session.parent);
        }
        if (!agentID) {
            if (!looked)
                return std::nullopt;
            restart = session.updateParent(*looked, turnStart);
        } else {
            // A subagent message must name its state; the default of running is for the session
            // itself.
            const std::optional<CodexSession::SubagentEvent> event = state
                                                                         ? subagentEventNamed(*state)
                                                                         : std::nullopt;
            if (!event || !session.receive(*event, *agentID))
                return std::nullopt;
        }
        // The state comes from the session as a whole, so it may differ from the word just
        // received.
        job.state = session.state();
        job.codexSession = session;
    } else {
        if (!looked)
            return std::nullopt;
        job.state = *looked;
    }

    // Progress and detail are not carried over: a message without them clears them.
    job.progress = progressValue(field(message, "progress"));
    const bool startsAgain = !existing || (existing->isFinished() && !job.isFinished());
    // The existing start is read only when there is an existing job. Going from running to
    // needs-you keeps the clock; leaving a finished state, or a restart from updateParent, resets
    // it.
    job.started = restart || startsAgain ? now : existing->started;
    job.detail = cleanedText(field(message, "detail").value_or(QString()), DetailLimit);
    job.quiet = false;
    job.host = hostFrom(message);
    // Unlike the other fields, the host survives a message that brings no valid one.
    if (!job.host && existing)
        job.host = existing->host;
    // Repeating the same finished state keeps the first end time, while a change between finished
    // states stamps a new one. A job first seen finished starts and ends at the same moment, so
    // timeText gives nothing for it.
    if (job.isFinished())
        job.ended = existing && existing->state == job.state ? existing->ended : std::optional(now);
    return JobChange::update(std::move(job));
}
