// libFuzzer target: the comment-keeping parser and editor must never crash, and every edit
// they accept must give a file that parses back to the intended values.
#include "Core/Agents/AgentHooks.h"
#include "Core/Agents/JSONCDocument.h"
#include "Core/Agents/JSONEdit.h"

#include <QJsonArray>
#include <QJsonObject>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>

// LibFuzzer records an input as failing when the process dies, so a broken rule has to abort
// rather than return.
static void require(bool condition, const char *what)
{
    if (condition)
        return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// Walks down the tree as the input says and changes one container there.
static JSONEdit editFrom(FuzzedDataProvider &input, const JSONCDocument::Node &node)
{
    const bool isObject = node.value.isObject();
    const auto count = qsizetype(node.members.size());
    // An empty container skips this block, which also keeps count - 1 from going below zero:
    // FuzzedDataProvider aborts on a range whose minimum exceeds its maximum.
    if (count > 0 && input.ConsumeBool()) {
        const auto i = input.ConsumeIntegralInRange<qsizetype>(0, count - 1);
        const JSONCDocument::Member &member = node.members[size_t(i)];
        if (member.value.value.isObject() || member.value.value.isArray()) {
            // Each level wraps the edit from the level below. For {"a":[1,{"b":2}]}, picking "a"
            // and then index 1 gives withFields on "a" holding withElements on 1, holding the edit
            // of the inner object. A scalar pick falls through and changes this container instead.
            JSONEdit inner = editFrom(input, member.value);
            return isObject ? JSONEdit::withFields({{*member.key, inner}})
                            : JSONEdit::withElements({{i, inner}});
        }
    }
    const QJsonValue fresh = input.ConsumeBool()
                                 ? QJsonValue(
                                     QString::fromStdString(input.ConsumeRandomLengthString(8)))
                                 : QJsonValue(QJsonObject{{"n", input.ConsumeIntegral<int>()}});
    // 0 sets an existing entry, 1 removes one and 2 adds one.
    const int action = input.ConsumeIntegralInRange<int>(0, 2);
    const auto at = count == 0 ? 0 : input.ConsumeIntegralInRange<qsizetype>(0, count - 1);
    // Action 2 also lands on remove() here, but both branches below use fresh for it and leave
    // change alone.
    const JSONEdit change = action == 0 ? JSONEdit::set(fresh) : JSONEdit::remove();
    if (isObject) {
        // An empty object has no key to pick, so a random one is used even for a removal, which
        // then names a key that is not there. A random key may also match an existing one.
        const QString key = action == 2 || count == 0
                                ? QString::fromStdString(input.ConsumeRandomLengthString(4))
                                : *node.members[size_t(at)].key;
        return JSONEdit::withFields({{key, action == 2 ? JSONEdit::set(fresh) : change}});
    }
    // With no elements there is no index to change, so every action becomes an append.
    if (action == 2 || count == 0)
        return JSONEdit::withElements({}, fresh);
    return JSONEdit::withElements({{at, change}});
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const Agent agent = input.ConsumeBool() ? Agent::Cursor : Agent::Gemini;
    // The string ends at a backslash followed by another character, or when the data runs out.
    // What remains steers editFrom; once nothing remains, draws return the low end of their range.
    const std::string text = input.ConsumeRandomLengthString(size);
    const QByteArray bytes(text.data(), qsizetype(text.size()));

    const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(bytes,
                                                                    AgentHooks::trailingCommas(
                                                                        agent));
    if (parsed) {
        for (const JSONCDocument::Token &token : parsed->tokens())
            require(token.length > 0 && token.end() <= parsed->source().size(), "token range");
        const JSONEdit edit = editFrom(input, parsed->root());
        // A refused edit is not a failure; the checks below apply to accepted ones.
        const JSONCOutcome<QByteArray> edited = parsed->applying(edit);
        if (edited) {
            const JSONCOutcome<JSONCDocument> again
                = JSONCDocument::parse(*edited, AgentHooks::trailingCommas(agent));
            require(again.ok(), "edited file parses");
            // Repeated keys make the parsed map differ from the text; skip those.
            if (!parsed->root().containsDuplicate)
                require(QJsonValue(again->object())
                            == edit.applying(QJsonValue(parsed->object())).value_or(QJsonValue()),
                        "edited file holds the intended values");
        }
    }

    const QString command = QStringLiteral("'/usr/libexec/velmarch/velmarch' ")
                            + QString::fromStdString(verb(agent));
    // Works on the raw bytes, so input that the parser above refused is tried here too.
    const Result<AgentHooks::Bytes> installed = AgentHooks::editing(bytes,
                                                                    agent,
                                                                    AgentHooks::handler(command,
                                                                                        agent));
    // Success can still come without bytes, so both layers are tested before the dereference.
    if (installed && installed.value()) {
        require(JSONCDocument::parse(*installed.value(), AgentHooks::trailingCommas(agent)).ok(),
                "installed file parses");
        require(AgentHooks::state(installed.value(), command, agent).kind
                    == AgentHooks::StateKind::Installed,
                "installing twice changes nothing");
    }
    // No handler means removal. It starts from the original input, not from the installed result.
    const Result<AgentHooks::Bytes> removed = AgentHooks::editing(bytes, agent, std::nullopt);
    if (removed && removed.value())
        require(JSONCDocument::parse(*removed.value(), AgentHooks::trailingCommas(agent)).ok(),
                "file after removal parses");
    return 0;
}
