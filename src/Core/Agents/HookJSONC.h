#pragma once

#include "Core/Result.h"
#include "Shared/Agent.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <vector>

struct HookJSONEdit;

// A hand-edited JSON file (comments allowed) that can be changed without disturbing anything
// outside the values it changes. Locations and lengths count UTF-16 code units.
class HookJSONC final
{
public:
    static constexpr int MaximumDepth = 512;

    // The text is a view into the parsed source, which outlives it.
    struct Token
    {
        QStringView text;
        qsizetype location = 0;
        qsizetype length = 0;

        qsizetype end() const { return location + length; }
    };

    struct Member;

    struct Node
    {
        qsizetype firstToken = 0;
        qsizetype endToken = 0; // one past the last token
        QJsonValue value;
        std::vector<Member> members;
        bool containsDuplicate = false;
    };

    struct Member
    {
        std::optional<QString> key; // none for a list element
        qsizetype first = 0;
        Node value;
        std::optional<qsizetype> comma;
    };

    struct Splice
    {
        qsizetype location = 0;
        qsizetype length = 0;
        QString text;
    };

    // The error is the sentence for the agent's file; the agent also decides whether a
    // trailing comma is accepted.
    static Result<HookJSONC> parse(const QByteArray &bytes, Agent agent);

    // Significant tokens only: comments and whitespace are dropped. The tokens view text.
    static std::vector<Token> tokenize(const QString &text);

    // The new file contents with the edit spliced in.
    Result<QByteArray> applying(const HookJSONEdit &edit) const;

    // Compact, keys sorted, "/" left alone.
    static QString encoded(const QJsonValue &value);

    const QString &source() const { return m_source; }
    const std::vector<Token> &tokens() const { return m_tokens; }
    const Node &root() const { return m_root; }
    QJsonObject object() const { return m_root.value.toObject(); }

private:
    bool collect(const HookJSONEdit &edit, const Node &node, std::vector<Splice> &splices) const;
    void replaceTokens(qsizetype first,
                       qsizetype end,
                       QString text,
                       std::vector<Splice> &splices) const;
    bool takeLineWith(Splice &deletion, qsizetype end) const;
    void takeBlanksAfter(Splice &deletion) const;
    QString formatted(const QStringList &items, qsizetype location, bool trailingComma) const;

    QString m_source;
    std::vector<Token> m_tokens;
    Node m_root;
};
