/*
 * Makes random commented documents, applies one random edit to each and checks what holds whatever
 * the document looks like. The generator writes the text, the parser turns it into a tree, and a
 * random walk down that tree builds an edit together with the container it touches. The edited
 * text is then parsed again and compared with the same edit applied to plain values. One generator
 * drives both document and edit, so a seed from a failure message brings back the pair.
 */
#include "Core/Agents/JSONCDocument.h"
#include "Core/Agents/JSONEdit.h"

#include "Support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <random>

namespace {

// Small random documents with comments, blank lines and mixed layout, from a seed.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {}

    QString document() { return gap() + object(0) + gap(); }
    // Gives 0 to below - 1. The distribution needs a range that is not empty, so below must be at
    // least 1; callers check for empty containers first.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }
    // The strings hold a slash, quotes and a non-ASCII letter, to exercise escaping and the
    // difference between UTF-8 and UTF-16 lengths. None holds a '#', which commentsIn relies on.
    QJsonValue scalar()
    {
        switch (pick(5)) {
        case 0:
            return pick(2) == 0;
        case 1:
            return QJsonValue::Null;
        case 2:
            return pick(2000) - 1000;
        case 3:
            return QStringLiteral("s/%1 \"q\"").arg(pick(100));
        default:
            return QStringLiteral("é%1").arg(pick(10));
        }
    }
    // One letter per index, so the keys of an object differ and no edit is refused for a repeated
    // key.
    QString key(int i) { return QString(QChar(u'a' + i)); }
    int commentCount() const { return m_comments; }

private:
    // Cases 5 to 7 give nothing, so three gaps in eight are empty. The line comment has to end in
    // a newline, or it would swallow the token after it. Numbering the comments lets a lost,
    // doubled or moved one be told from the others.
    QString gap()
    {
        switch (pick(8)) {
        case 0:
            return QStringLiteral(" /*#%1*/ ").arg(m_comments++);
        case 1:
            return QStringLiteral(" //#%1\n  ").arg(m_comments++);
        case 2:
            return QStringLiteral("\n\n    ");
        case 3:
            return QStringLiteral("\r\n\t");
        case 4:
            return QStringLiteral(" ");
        default:
            return QString();
        }
    }
    QString value(int depth)
    {
        // Half of the picks are scalars, and from depth 3 on the rest are too, which ends the
        // recursion: containers lie at most three levels below the top object.
        const int kind = depth >= 3 ? 2 : pick(4);
        if (kind == 0)
            return object(depth + 1);
        if (kind == 1)
            return list(depth + 1);
        return JSONCDocument::encoded(scalar());
    }
    QString object(int depth)
    {
        QString text = QStringLiteral("{") + gap();
        const int count = pick(4);
        for (int i = 0; i < count; ++i) {
            // The comma goes before an entry, not after it, so no trailing comma arises and the
            // text parses with TrailingCommas::Refused.
            if (i > 0)
                text += QStringLiteral(",") + gap();
            text += u'"' + key(i) + u'"' + gap() + u':' + gap() + value(depth) + gap();
        }
        return text + u'}';
    }
    QString list(int depth)
    {
        QString text = QStringLiteral("[") + gap();
        const int count = pick(4);
        for (int i = 0; i < count; ++i) {
            if (i > 0)
                text += QStringLiteral(",") + gap();
            text += value(depth) + gap();
        }
        return text + u']';
    }

    std::mt19937 m_random;
    int m_comments = 0;
};

// An edit that starts at the top of the document, and the container where its change takes place.
struct Target
{
    JSONEdit edit;
    // Points into the parsed tree, so the parsed document must outlive it.
    const JSONCDocument::Node *container = nullptr;
};

// Walks down to a random container and makes one change there: set, remove or add.
Target randomEdit(Generator &random, const JSONCDocument::Node &node, const QJsonValue &value)
{
    std::vector<qsizetype> deeper;
    for (qsizetype i = 0; i < qsizetype(node.members.size()); ++i) {
        const QJsonValue &child = node.members[size_t(i)].value.value;
        if (child.isObject() || child.isArray())
            deeper.push_back(i);
    }
    // value has to be the node's own value: it decides whether members are addressed by key or by
    // position.
    const bool isObject = value.isObject();
    if (!deeper.empty() && random.pick(2) == 0) {
        const qsizetype i = deeper[size_t(random.pick(int(deeper.size())))];
        const JSONCDocument::Member &member = node.members[size_t(i)];
        // The change is made at the bottom and wrapped once per level on the way back. Removing
        // element 1 of the list under "a" becomes withElements({{1, remove}}) and then
        // withFields({{"a", ...}}). The container stays the deepest one.
        Target inner = randomEdit(random, member.value, member.value.value);
        if (isObject)
            inner.edit = JSONEdit::withFields({{*member.key, inner.edit}});
        else
            inner.edit = JSONEdit::withElements({{i, inner.edit}});
        return inner;
    }

    const int count = int(node.members.size());
    // 0 sets, 1 removes, 2 adds. An empty container has nothing to set or remove, so it can only
    // be added to.
    const int action = count == 0 ? 2 : random.pick(3);
    const QJsonValue fresh = random.pick(3) == 0 ? QJsonValue(QJsonObject{{"n/", random.scalar()}})
                                                 : random.scalar();
    JSONEdit change = action == 0 ? JSONEdit::set(fresh) : JSONEdit::remove();
    const int at = count == 0 ? 0 : random.pick(count);
    if (isObject) {
        // Generated keys are single letters, so "new" cannot meet an existing one.
        const QString key = action == 2 ? QStringLiteral("new") : *node.members[size_t(at)].key;
        return {JSONEdit::withFields({{key, action == 2 ? JSONEdit::set(fresh) : change}}), &node};
    }
    if (action == 2)
        return {JSONEdit::withElements({}, fresh), &node};
    return {JSONEdit::withElements({{at, change}}), &node};
}

// Keeps the order and repetitions of the markers, so comparing two lists also shows a moved or
// doubled comment.
QStringList commentsIn(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("#\\d+"));
    QStringList found;
    for (const QRegularExpressionMatch &match : marker.globalMatch(text))
        found << match.captured();
    return found;
}

} // namespace

TEST(JSONCDocumentProperty, editChangesOnlyItsContainerAndKeepsEveryComment)
{
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        SCOPED_TRACE(seed);
        Generator random(seed);
        const QString source = random.document();
        const JSONCOutcome<JSONCDocument> parsed = JSONCDocument::parse(source.toUtf8(),
                                                                        TrailingCommas::Refused);
        ASSERT_TRUE(parsed.ok()) << source.toStdString();
        const Target target = randomEdit(random, parsed->root(), parsed->root().value);

        const JSONCOutcome<QByteArray> edited = parsed->applying(target.edit);
        ASSERT_TRUE(edited.ok()) << source.toStdString();
        const JSONCOutcome<JSONCDocument> reparsed = JSONCDocument::parse(*edited,
                                                                          TrailingCommas::Refused);
        ASSERT_TRUE(reparsed.ok()) << source.toStdString() << "\n=>\n" << edited->toStdString();
        // Two routes to one value: the spliced text parsed again, and the edit applied to the
        // parsed value without any text.
        EXPECT_EQ(QJsonValue(reparsed->object()),
                  *target.edit.applying(QJsonValue(parsed->object())));

        EXPECT_EQ(commentsIn(QString::fromUtf8(*edited)), commentsIn(source));

        // Outside the edited container the text is the same, byte for byte.
        const QString after = QString::fromUtf8(*edited);
        qsizetype prefix = 0;
        while (prefix < source.size() && prefix < after.size() && source[prefix] == after[prefix])
            ++prefix;
        qsizetype suffix = 0;
        // The suffix stops where the prefix ended, so the two never overlap. For "aa" turned into
        // "aaa" the prefix is 2 and the suffix 0; without the limit both would claim the same
        // letters.
        while (suffix < source.size() - prefix && suffix < after.size() - prefix
               && source[source.size() - 1 - suffix] == after[after.size() - 1 - suffix])
            ++suffix;
        const auto &tokens = parsed->tokens();
        const qsizetype spanStart = tokens[size_t(target.container->firstToken)].location;
        // endToken is one past the container's last token. Locations count UTF-16 units, which is
        // why the texts are compared as QString.
        const qsizetype spanEnd = tokens[size_t(target.container->endToken - 1)].end();
        // Setting a value to what it already was leaves the text alone. The prefix then covers
        // everything and the suffix is 0, so the second check would fail for no reason.
        if (source != after) {
            EXPECT_GE(prefix, spanStart) << source.toStdString();
            EXPECT_LE(source.size() - suffix, spanEnd) << source.toStdString();
        }
    }
}
