#pragma once

#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

// A change to a JSON value, shaped like the value: set it, edit an object's members,
// edit a list's elements and append one, or remove it.
struct HookJSONEdit
{
    enum class Kind { Set, Fields, Elements, Remove };

    Kind kind = Kind::Remove;
    QJsonValue value;                           // Set
    std::map<QString, HookJSONEdit> fields;     // Fields
    std::map<qsizetype, HookJSONEdit> elements; // Elements
    std::optional<QJsonValue> appending;        // Elements

    static HookJSONEdit set(const QJsonValue &value);
    static HookJSONEdit withFields(std::map<QString, HookJSONEdit> edits);
    static HookJSONEdit withElements(std::map<qsizetype, HookJSONEdit> edits,
                                     std::optional<QJsonValue> appending = std::nullopt);
    static HookJSONEdit remove();

    // The edit for a list of count elements: none when nothing changes, remove when every
    // element goes and nothing is added, else an elements edit.
    static std::optional<HookJSONEdit> list(qsizetype count,
                                            std::map<qsizetype, HookJSONEdit> edits,
                                            std::optional<QJsonValue> appending);

    // No result means the value is removed.
    std::optional<QJsonValue> applying(const std::optional<QJsonValue> &to) const;

    friend bool operator==(const HookJSONEdit &, const HookJSONEdit &) = default;
};
