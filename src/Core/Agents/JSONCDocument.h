#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct JSONEdit;

// What kept a document from being read or edited.
enum class JSONCError {
    Invalid,     // not JSON with comments, or not an object at the top
    RepeatedKey, // an edit meets a key that appears more than once
};

// A value, or the kind of problem that prevented it.
template<typename T>
class JSONCOutcome final
{
public:
    JSONCOutcome(T value)
        : m_value(std::move(value))
    {}
    JSONCOutcome(JSONCError error)
        : m_error(error)
    {}

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return *m_value; }
    T &value() { return *m_value; }
    const T &operator*() const { return *m_value; }
    const T *operator->() const { return &*m_value; }
    JSONCError error() const { return m_error; }

private:
    std::optional<T> m_value;
    JSONCError m_error = JSONCError::Invalid;
};

enum class TrailingCommas { Refused, Accepted };

// A hand-edited JSON document (comments allowed) that can be changed without disturbing
// anything outside the values it changes. Locations and lengths count UTF-16 code units.
class JSONCDocument final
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

    static JSONCOutcome<JSONCDocument> parse(const QByteArray &bytes, TrailingCommas commas);

    // Significant tokens only: comments and whitespace are dropped. The tokens view text.
    static std::vector<Token> tokenize(const QString &text);

    // The new file contents with the edit spliced in.
    JSONCOutcome<QByteArray> applying(const JSONEdit &edit) const;

    // Compact, keys sorted, "/" left alone.
    static QString encoded(const QJsonValue &value);

    const QString &source() const { return m_source; }
    const std::vector<Token> &tokens() const { return m_tokens; }
    const Node &root() const { return m_root; }
    QJsonObject object() const { return m_root.value.toObject(); }

private:
    bool collect(const JSONEdit &edit, const Node &node, std::vector<Splice> &splices) const;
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
