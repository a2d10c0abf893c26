/*
 * Parses JSON with comments into a tree whose nodes remember their token ranges, then turns an
 * edit into small replacements in the original text. parse tokenizes the source and runs Parser
 * over the tokens, filling m_source, m_tokens and m_root, which later calls only read. applying
 * lets collect walk the edit and the tree together to gather splices, all expressed in positions
 * of the unchanged source, and performs them at the end. Whatever no splice covers, such as
 * comments and spacing, stays as it was.
 */
#include "Core/Agents/JSONCDocument.h"

#include "Core/Agents/JSONEdit.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

static bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

static bool isPunctuation(QChar c)
{
    return c == u'{' || c == u'}' || c == u'[' || c == u']' || c == u':' || c == u',';
}

static bool endsBareWord(QChar c)
{
    return isBlank(c) || isPunctuation(c) || c == u'/' || c == u'"';
}

static bool isLineEnd(QChar c)
{
    // Used for layout decisions only; the tokenizer ends a line comment at a line feed alone.
    return c == u'\n' || c == u'\r' || c == QChar(0x85) || c == QChar(0x2028) || c == QChar(0x2029);
}

// The same tokens as the alternation: string | line comment | block comment | blanks |
// punctuation | bare word | any one character; comments and blanks are dropped.
std::vector<JSONCDocument::Token> JSONCDocument::tokenize(const QString &text)
{
    std::vector<Token> tokens;
    const qsizetype n = text.size();
    tokens.reserve(size_t(n / 4 + 16));
    const QChar *s = text.constData();
    qsizetype i = 0;
    const auto add = [&](qsizetype from, qsizetype to) {
        tokens.push_back({QStringView(text).sliced(from, to - from), from, to - from});
    };
    while (i < n) {
        const QChar c = s[i];
        if (c == u'"') {
            qsizetype j = i + 1;
            qsizetype end = -1;
            while (j < n) {
                // Skipping the character after a backslash keeps an escaped quote from closing the
                // string.
                if (s[j] == u'\\') {
                    if (j + 1 >= n)
                        break;
                    j += 2;
                } else if (s[j] == u'"') {
                    end = j + 1;
                    break;
                } else {
                    ++j;
                }
            }
            // An unclosed string yields the quote alone as a token, which fragment refuses, so
            // parsing fails.
            add(i, end < 0 ? i + 1 : end);
            i = end < 0 ? i + 1 : end;
        } else if (c == u'/') {
            if (i + 1 < n && s[i + 1] == u'/') {
                qsizetype j = i + 2;
                while (j < n && s[j] != u'\n')
                    ++j;
                i = j;
            } else if (i + 1 < n && s[i + 1] == u'*') {
                const qsizetype close = text.indexOf(QLatin1String("*/"), i + 2);
                // Without a closing mark the slash becomes a token of its own, which no grammar
                // rule accepts.
                if (close < 0) {
                    add(i, i + 1);
                    ++i;
                } else {
                    i = close + 2;
                }
            } else {
                add(i, i + 1);
                ++i;
            }
        } else if (isBlank(c)) {
            while (i < n && isBlank(s[i]))
                ++i;
        } else if (isPunctuation(c)) {
            add(i, i + 1);
            ++i;
        } else {
            qsizetype j = i + 1;
            while (j < n && !endsBareWord(s[j]))
                ++j;
            add(i, j);
            i = j;
        }
    }
    return tokens;
}

// One JSON fragment through the platform reader, which only takes whole documents.
static std::optional<QJsonValue> fragment(QStringView token)
{
    if (token == u"true")
        return QJsonValue(true);
    if (token == u"false")
        return QJsonValue(false);
    if (token == u"null")
        return QJsonValue(QJsonValue::Null);
    const QChar first = token.isEmpty() ? QChar() : token.front();
    if (first != u'"' && first != u'-' && !first.isDigit())
        return std::nullopt;
    if (first.unicode() > 0x7f)
        return std::nullopt; // isDigit also takes other scripts' digits

    // Plain strings and small integers are most of a file; they skip the reader.
    if (first == u'"' && token.size() >= 2 && token.back() == u'"') {
        const QStringView inner = token.sliced(1, token.size() - 2);
        // Strings with a backslash or a control character are left to the reader.
        if (std::none_of(inner.begin(), inner.end(), [](QChar c) {
                return c == u'\\' || c == u'"' || c.unicode() < 0x20;
            }))
            return QJsonValue(inner.toString());
    }
    const QStringView digits = first == u'-' ? token.sliced(1) : token;
    // Fifteen digits fit a 64-bit integer and are exact as a double too. Numbers with a leading
    // zero, such as 007, go to the reader, which rejects them.
    if (!digits.isEmpty() && digits.size() <= 15 && (digits.size() == 1 || digits[0] != u'0')
        && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QJsonValue(token.toLongLong());

    // Brackets make the token a whole document, and the single element is taken out again below.
    const QByteArray wrapped = '[' + token.toUtf8() + ']';
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()
        || document.array().size() != 1)
        return std::nullopt;
    return document.array().at(0);
}

namespace {

// Recursive descent over the token list, with m_position as the one cursor shared by all levels. A
// false result leaves the cursor and the node half done, so the caller must drop both.
class Parser
{
public:
    Parser(const std::vector<JSONCDocument::Token> &tokens, bool trailingCommas)
        : m_tokens(tokens)
        , m_trailingCommas(trailingCommas)
    {}

    bool value(int depth, JSONCDocument::Node &node);
    bool atEnd() const { return m_position == qsizetype(m_tokens.size()); }

private:
    bool container(int depth, bool isObject, JSONCDocument::Node &node);
    const QStringView *peek() const
    {
        return atEnd() ? nullptr : &m_tokens[size_t(m_position)].text;
    }

    const std::vector<JSONCDocument::Token> &m_tokens;
    bool m_trailingCommas = false;
    qsizetype m_position = 0;
};

bool Parser::value(int depth, JSONCDocument::Node &node)
{
    // The root has depth 0, so a value at depth 512 still passes and one at 513 fails. The limit
    // bounds the recursion here and in collect.
    if (depth > JSONCDocument::MaximumDepth || atEnd())
        return false;
    node.firstToken = m_position;
    const QStringView text = *peek();
    if (text == u"{" || text == u"[")
        return container(depth, text == u"{", node);
    const std::optional<QJsonValue> scalar = fragment(text);
    if (!scalar)
        return false;
    node.value = *scalar;
    node.endToken = ++m_position;
    return true;
}

bool Parser::container(int depth, bool isObject, JSONCDocument::Node &node)
{
    const QString closer = isObject ? QStringLiteral("}") : QStringLiteral("]");
    ++m_position;
    QJsonObject object;
    QJsonArray array;
    QSet<QString> keys;
    bool trailingComma = false;
    while (true) {
        const QStringView *next = peek();
        if (!next)
            return false;
        // Checked before a member is read, which covers both an empty container and a closer after
        // a trailing comma.
        if (*next == closer)
            break;
        // Only the last member may lack a comma, so [1 2] fails here. collect relies on this rule.
        if (!node.members.empty() && !node.members.back().comma)
            return false;
        JSONCDocument::Member member;
        member.first = m_position;
        if (isObject) {
            const std::optional<QJsonValue> key = next->startsWith(u'"') ? fragment(*next)
                                                                         : std::nullopt;
            if (!key || !key->isString())
                return false;
            member.key = key->toString();
            ++m_position;
            const QStringView *colon = peek();
            if (!colon || *colon != u":")
                return false;
            ++m_position;
        }
        if (!value(depth + 1, member.value))
            return false;
        // The flag climbs from any depth to every enclosing node.
        node.containsDuplicate = node.containsDuplicate || member.value.containsDuplicate;
        if (isObject) {
            if (keys.contains(*member.key))
                node.containsDuplicate = true;
            keys.insert(*member.key);
            // A repeated key overwrites the earlier value here, while members keeps both
            // occurrences.
            object.insert(*member.key, member.value.value);
        } else {
            array.append(member.value.value);
        }
        const QStringView *comma = peek();
        trailingComma = comma && *comma == u",";
        // Stores the comma's token index, then steps past it.
        if (trailingComma)
            member.comma = m_position++;
        node.members.push_back(std::move(member));
    }
    // Still true only if the closer came straight after a comma, as in [1,].
    if (trailingComma && !m_trailingCommas)
        return false;
    node.endToken = ++m_position;
    node.value = isObject ? QJsonValue(object) : QJsonValue(array);
    return true;
}

} // namespace

JSONCOutcome<JSONCDocument> JSONCDocument::parse(const QByteArray &bytes, TrailingCommas commas)
{
    const auto invalid = [] { return JSONCOutcome<JSONCDocument>(JSONCError::Invalid); };
    JSONCDocument document;
    document.m_source = QString::fromUtf8(bytes);
    // A byte-order mark or a broken sequence does not survive the round trip.
    if (document.m_source.toUtf8() != bytes)
        return invalid();
    // The tokens point into m_source's buffer. Copying or moving a QString shares or hands over
    // that buffer, so the views stay valid with the document as long as m_source is not modified.
    document.m_tokens = tokenize(document.m_source);
    Parser parser(document.m_tokens, commas == TrailingCommas::Accepted);
    // atEnd refuses anything but comments and blanks after the top object.
    if (!parser.value(0, document.m_root) || !parser.atEnd() || !document.m_root.value.isObject())
        return invalid();
    return document;
}

QString JSONCDocument::encoded(const QJsonValue &value)
{
    // The array wrapper allows a bare scalar to be written: 5 becomes [5], and cutting one
    // character off each end leaves 5.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

JSONCOutcome<QByteArray> JSONCDocument::applying(const JSONEdit &edit) const
{
    std::vector<Splice> splices;
    if (!collect(edit, m_root, splices))
        return JSONCError::RepeatedKey;
    // Working from the back keeps the positions of the splices still to come valid.
    std::stable_sort(splices.begin(), splices.end(), [](const Splice &a, const Splice &b) {
        return a.location > b.location;
    });
    QString text = m_source;
    for (const Splice &splice : splices)
        text.replace(splice.location, splice.length, splice.text);
    return text.toUtf8();
}

bool JSONCDocument::collect(const JSONEdit &edit,
                            const Node &node,
                            std::vector<Splice> &splices) const
{
    using Kind = JSONEdit::Kind;
    switch (edit.kind) {
    // Containers handle removal of their members below, so this is reached only when the whole
    // edit is a removal, and the text stays as it is.
    case Kind::Remove:
        return true;
    case Kind::Set:
        // node.value holds only the last of the repeated members, so a replacement would discard
        // text that the value does not show.
        if (node.containsDuplicate)
            return false;
        replaceTokens(node.firstToken, node.endToken, encoded(edit.value), splices);
        return true;
    case Kind::Fields:
    case Kind::Elements:
        break;
    }

    const bool isFields = edit.kind == Kind::Fields;
    // The opening token tells whether the node has the shape the edit expects.
    if (m_tokens[size_t(node.firstToken)].text != (isFields ? u"{" : u"["))
        return false;

    // Counts each key's occurrences. Entries drop to zero in the loop but are never erased, so
    // they also show later which keys the object already has.
    QHash<QString, int> remaining;
    if (isFields) {
        for (const Member &member : node.members)
            ++remaining[*member.key];
    }
    // The last member that survives the edit; the commas at the end depend on it.
    const Member *lastKept = nullptr;
    for (qsizetype i = 0; i < qsizetype(node.members.size()); ++i) {
        const Member &member = node.members[size_t(i)];
        const JSONEdit *memberEdit = nullptr;
        if (isFields) {
            const auto found = edit.fields.find(*member.key);
            if (found != edit.fields.end())
                memberEdit = &found->second;
            // Another occurrence follows, so the edit's target is ambiguous. With a, b, a and an
            // edit for a, the count falls from 2 to 1 and the edit is refused; repeated keys
            // without an edit do no harm.
            if (--remaining[*member.key] > 0 && memberEdit)
                return false;
        } else {
            const auto found = edit.elements.find(i);
            if (found != edit.elements.end())
                memberEdit = &found->second;
        }
        if (!memberEdit) {
            lastKept = &member;
        } else if (memberEdit->kind == Kind::Remove) {
            if (member.value.containsDuplicate)
                return false;
            // Comments inside the member can split its deletion into several splices. The first
            // may grow backwards over the line break, the last forwards over blanks.
            const size_t firstSplice = splices.size();
            replaceTokens(member.first,
                          member.comma ? *member.comma + 1 : member.value.endToken,
                          QString(),
                          splices);
            Splice &last = splices.back();
            if (!takeLineWith(splices[firstSplice], last.location + last.length) && member.comma)
                takeBlanksAfter(last);
        } else {
            if (!collect(*memberEdit, member.value, splices))
                return false;
            lastKept = &member;
        }
    }

    QStringList items;
    if (isFields) {
        for (const auto &[key, fieldEdit] : edit.fields) {
            // Members already in the text were dealt with in the loop; only new keys are left.
            if (remaining.contains(key))
                continue;
            // An edit that yields no value for an absent key adds nothing.
            if (const std::optional<QJsonValue> value = fieldEdit.applying(std::nullopt))
                items << encoded(key) + QStringLiteral(": ") + encoded(*value);
        }
    } else if (edit.appending) {
        items << encoded(*edit.appending);
    }

    const Token &closer = m_tokens[size_t(node.endToken - 1)];
    const bool trailingComma = !node.members.empty() && node.members.back().comma;
    if (!items.isEmpty()) {
        QString text = formatted(items, closer.location, trailingComma);
        // Without a comma, this was the last member in the source and now needs one before the new
        // items. It goes right after the value, because a line comment in between would swallow
        // it.
        if (lastKept && !lastKept->comma) {
            const qsizetype valueEnd = m_tokens[size_t(lastKept->value.endToken - 1)].end();
            // Two insertions at one position would come out reversed, as the later one lands in
            // front, so the comma joins the text instead.
            if (valueEnd == closer.location)
                text.prepend(u',');
            else
                splices.push_back({valueEnd, 0, QStringLiteral(",")});
        }
        splices.push_back({closer.location, 0, text});
    } else if ((node.members.empty() || !node.members.back().comma) && lastKept && lastKept->comma) {
        // The members after lastKept are gone and the source had no trailing comma, so its
        // separator goes too: removing 2 from [1, 2] leaves [1 ].
        replaceTokens(*lastKept->comma, *lastKept->comma + 1, QString(), splices);
    }
    return true;
}

// A member that stands on lines of its own goes together with the line break before it,
// so removing what an insertion put on new lines gives back the text as it was.
bool JSONCDocument::takeLineWith(Splice &deletion, qsizetype end) const
{
    qsizetype lineStart = deletion.location;
    while (lineStart > 0
           && (m_source.at(lineStart - 1) == u' ' || m_source.at(lineStart - 1) == u'\t'))
        --lineStart;
    // On the first line there is no preceding break to take.
    if (lineStart == 0 || !isLineEnd(m_source.at(lineStart - 1)))
        return false;
    qsizetype after = end;
    while (after < m_source.size() && (m_source.at(after) == u' ' || m_source.at(after) == u'\t'))
        ++after;
    // A comment or another member on the same line keeps that line in place.
    if (after < m_source.size() && !isLineEnd(m_source.at(after)))
        return false;
    qsizetype lineBreak = lineStart - 1;
    // Takes both characters of a CRLF pair, so no lone carriage return is left behind.
    if (lineBreak > 0 && m_source.at(lineBreak) == u'\n' && m_source.at(lineBreak - 1) == u'\r')
        --lineBreak;
    // The length must grow before the location moves. In a text that starts with a brace, a line
    // feed and two blanks, a member at 4 moves to 1 and gains 3.
    deletion.length += deletion.location - lineBreak;
    deletion.location = lineBreak;
    return true;
}

// Inside a line, a member goes with the blanks after its comma, which separated it from
// the next one.
void JSONCDocument::takeBlanksAfter(Splice &deletion) const
{
    qsizetype after = deletion.location + deletion.length;
    while (after < m_source.size() && (m_source.at(after) == u' ' || m_source.at(after) == u'\t'))
        ++after;
    // Removing 1 from [1, 2] takes "1, " and leaves [2]. Before a line end or a comment the blanks
    // stay.
    if (after < m_source.size() && !isLineEnd(m_source.at(after)) && m_source.at(after) != u'/')
        deletion.length = after - deletion.location;
}

// Comments between the tokens stay where they are; only the tokens around them go.
void JSONCDocument::replaceTokens(qsizetype first,
                                  qsizetype end,
                                  QString text,
                                  std::vector<Splice> &splices) const
{
    qsizetype start = m_tokens[size_t(first)].location;
    for (qsizetype i = first; i + 1 < end; ++i) {
        const qsizetype gapStart = m_tokens[size_t(i)].end();
        const qsizetype gapEnd = m_tokens[size_t(i + 1)].location;
        // Gaps between tokens hold only blanks and comments, so a slash there means a comment.
        if (QStringView(m_source).sliced(gapStart, gapEnd - gapStart).contains(u'/')) {
            // The new text goes in with the first piece; the exchange empties it, so the later
            // pieces only delete.
            splices.push_back({start, gapStart - start, std::exchange(text, QString())});
            start = gapEnd;
        }
    }
    splices.push_back({start, m_tokens[size_t(end - 1)].end() - start, text});
}

QString JSONCDocument::formatted(const QStringList &items,
                                 qsizetype location,
                                 bool trailingComma) const
{
    qsizetype lineStart = location;
    while (lineStart > 0 && !isLineEnd(m_source.at(lineStart - 1)))
        --lineStart;
    // location is that of the closing bracket, so this is what stands before the bracket on its
    // line.
    const QStringView indentation = QStringView(m_source).sliced(lineStart, location - lineStart);
    const bool onlyBlanks = std::all_of(indentation.begin(), indentation.end(), [](QChar c) {
        return c == u' ' || c == u'\t';
    });
    const QString comma = trailingComma ? QStringLiteral(",") : QString();
    // A closer on the first line or behind other text gets the items inline, so {} becomes {"a":
    // 1}.
    if (lineStart == 0 || !onlyBlanks)
        return items.join(QStringLiteral(", ")) + comma;

    // Repeats the line break found before the closer, so the file's style is kept.
    const bool crlf = lineStart >= 2 && m_source.at(lineStart - 2) == u'\r'
                      && m_source.at(lineStart - 1) == u'\n';
    const QString lineBreak = crlf ? QStringLiteral("\r\n") : m_source.mid(lineStart - 1, 1);
    const QString unit = indentation.contains(u'\t') ? QStringLiteral("\t") : QStringLiteral("  ");
    // The closer's own indentation already stands before the insertion point, so the first item
    // adds just one unit. The final break and indentation put the closer back on its own line.
    return unit + items.join(u',' + lineBreak + indentation + unit) + comma + lineBreak
           + indentation;
}
