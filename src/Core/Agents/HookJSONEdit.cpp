/*
 * Builds trees of changes and applies them to JSON values in memory. The factory functions fill
 * only the fields that belong to their kind, and applying walks the tree and the value together,
 * with an empty optional standing for a missing value in both directions. list picks the smallest
 * edit that describes a set of element changes.
 */
#include "Core/Agents/HookJSONEdit.h"

#include <QJsonArray>
#include <QJsonObject>

HookJSONEdit HookJSONEdit::set(const QJsonValue &value)
{
    HookJSONEdit edit;
    edit.kind = Kind::Set;
    edit.value = value;
    return edit;
}

HookJSONEdit HookJSONEdit::withFields(std::map<QString, HookJSONEdit> edits)
{
    HookJSONEdit edit;
    edit.kind = Kind::Fields;
    edit.fields = std::move(edits);
    return edit;
}

HookJSONEdit HookJSONEdit::withElements(std::map<qsizetype, HookJSONEdit> edits,
                                        std::optional<QJsonValue> appending)
{
    HookJSONEdit edit;
    edit.kind = Kind::Elements;
    edit.elements = std::move(edits);
    edit.appending = std::move(appending);
    return edit;
}

HookJSONEdit HookJSONEdit::remove()
{
    // A default edit already has the kind Remove.
    return {};
}

std::optional<HookJSONEdit> HookJSONEdit::list(qsizetype count,
                                               std::map<qsizetype, HookJSONEdit> edits,
                                               std::optional<QJsonValue> appending)
{
    if (edits.empty() && !appending)
        return std::nullopt;
    // Matching sizes are not enough, since a key could lie outside the list, so each index is
    // looked up. With count 2, removals at 0 and 1 collapse into one removal of the list.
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

std::optional<QJsonValue> HookJSONEdit::applying(const std::optional<QJsonValue> &to) const
{
    switch (kind) {
    case Kind::Set:
        return value;
    case Kind::Remove:
        return std::nullopt;
    case Kind::Fields: {
        // A missing value or one of another type starts as an empty object, so nested field edits
        // can create the levels they need.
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
        // Indexes refer to the list before the edit. Building a separate result keeps removals
        // from shifting them: removing 0 and setting 2 in [a, b, c] gives [b, new].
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
