#pragma once

#include <QJsonValue>
#include <QString>

#include <map>
#include <optional>

// A change to a JSON value, shaped like the value: set it, edit an object's members,
// edit a list's elements and append one, or remove it.
struct JSONEdit
{
    enum class Kind { Set, Fields, Elements, Remove };

    Kind kind = Kind::Remove;
    QJsonValue value;                       // Set
    std::map<QString, JSONEdit> fields;     // Fields
    std::map<qsizetype, JSONEdit> elements; // Elements
    std::optional<QJsonValue> appending;    // Elements

    static JSONEdit set(const QJsonValue &value);
    static JSONEdit withFields(std::map<QString, JSONEdit> edits);
    static JSONEdit withElements(std::map<qsizetype, JSONEdit> edits,
                                 std::optional<QJsonValue> appending = std::nullopt);
    static JSONEdit remove();

    // The edit for a list of count elements: none when nothing changes, remove when every
    // element goes and nothing is added, else an elements edit.
    static std::optional<JSONEdit> list(qsizetype count,
                                        std::map<qsizetype, JSONEdit> edits,
                                        std::optional<QJsonValue> appending);

    // No result means the value is removed.
    std::optional<QJsonValue> applying(const std::optional<QJsonValue> &to) const;

    friend bool operator==(const JSONEdit &, const JSONEdit &) = default;
};
