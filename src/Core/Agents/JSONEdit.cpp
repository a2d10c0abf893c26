/*
 * Builds a tree of edits and applies it to a JSON value, handing back a new value. Each static
 * maker fills only the parts its kind uses, and applying() walks the tree, calling itself with the
 * current value of each member or element that has an edit. An empty result is passed up as a
 * removal, and the level above then leaves that member or element out.
 */
#include "Core/Agents/JSONEdit.h"

#include <QJsonArray>
#include <QJsonObject>

JSONEdit JSONEdit::set(const QJsonValue &value)
{
    JSONEdit edit;
    edit.kind = Kind::Set;
    edit.value = value;
    return edit;
}

JSONEdit JSONEdit::withFields(std::map<QString, JSONEdit> edits)
{
    JSONEdit edit;
    edit.kind = Kind::Fields;
    edit.fields = std::move(edits);
    return edit;
}

JSONEdit JSONEdit::withElements(std::map<qsizetype, JSONEdit> edits,
                                std::optional<QJsonValue> appending)
{
    JSONEdit edit;
    edit.kind = Kind::Elements;
    edit.elements = std::move(edits);
    edit.appending = std::move(appending);
    return edit;
}

JSONEdit JSONEdit::remove()
{
    return {};
}

std::optional<JSONEdit> JSONEdit::list(qsizetype count,
                                       std::map<qsizetype, JSONEdit> edits,
                                       std::optional<QJsonValue> appending)
{
    if (edits.empty() && !appending)
        return std::nullopt;
    // Equal sizes alone do not prove that the whole list goes, since keys may lie outside it. With
    // count 2 and removals at 0 and 5, index 1 has no edit, so the result stays an elements edit.
    if (!appending && count > 0 && qsizetype(edits.size()) == count) {
        bool allRemoved = true;
        for (qsizetype i = 0; i < count && allRemoved; ++i) {
            const auto found = edits.find(i);
            allRemoved = found != edits.end() && found->second.kind == Kind::Remove;
        }
        if (allRemoved)
            return remove();
    }
    return withElements(std::move(edits), std::move(appending));
}

std::optional<QJsonValue> JSONEdit::applying(const std::optional<QJsonValue> &to) const
{
    switch (kind) {
    case Kind::Set:
        return value;
    case Kind::Remove:
        return std::nullopt;
    case Kind::Fields: {
        // A missing value or one of another type counts as an empty object, so nested field edits
        // create the objects on their way.
        QJsonObject object = to && to->isObject() ? to->toObject() : QJsonObject();
        for (const auto &[key, edit] : fields) {
            const auto current = object.constFind(key);
            const std::optional<QJsonValue> result = edit.applying(
                current == object.constEnd() ? std::nullopt : std::optional(current.value()));
            if (result)
                object.insert(key, *result);
            else
                object.remove(key);
        }
        return object;
    }
    case Kind::Elements: {
        const QJsonArray array = to && to->isArray() ? to->toArray() : QJsonArray();
        QJsonArray result;
        // Keys are positions in the old array, so a removal does not shift later edits: [a, b, c]
        // with 0 removed and 2 set to d gives [b, d].
        for (qsizetype i = 0; i < array.size(); ++i) {
            const auto found = elements.find(i);
            if (found == elements.end()) {
                result.append(array.at(i));
            } else if (std::optional<QJsonValue> next = found->second.applying(array.at(i))) {
                result.append(*next);
            }
        }
        if (appending)
            result.append(*appending);
        return result;
    }
    }
    return std::nullopt;
}
