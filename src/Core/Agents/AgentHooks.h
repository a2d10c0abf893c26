#pragma once

#include "Core/Agents/JSONCDocument.h"
#include "Core/Result.h"
#include "Shared/Agent.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Adds the application's hook entries to the coding agents' configuration files, updates
// or removes them, and tells whether each agent is set up. Only its own entries change.
class AgentHooks final
{
public:
    // One sentence the settings window shows as it stands.
    struct Problem
    {
        QString errorDescription;

        static Problem invalidHookJSON(Agent agent);
        static Problem repeatedKey();
        static Problem invalidJSON(Agent agent);
        static Problem notAnObject(const QString &key, Agent agent);
        static Problem notAList(const QString &key, const QString &event, Agent agent);
        static Problem changedWhileUpdating(const QString &fileName);
        static Problem notARegularFile(const QString &path);
        static Problem tooLarge(const QString &path);
        static Problem ownerNotKept(const QString &path);

        friend bool operator==(const Problem &, const Problem &) = default;
    };

    // The sentence for a problem of the editor in this agent's file.
    static Problem problem(JSONCError error, Agent agent);
    // Only Cursor's file may end a list or object with a comma.
    static TrailingCommas trailingCommas(Agent agent);

    enum class StateKind { Unreadable, Installed, Absent, Outdated };
    struct State
    {
        StateKind kind = StateKind::Absent;
        QString message; // only when unreadable

        friend bool operator==(const State &, const State &) = default;
    };

    // No agent's settings come near this; a larger file is not one.
    static constexpr qsizetype MaxFileSize = 16 * 1024 * 1024;

    using Bytes = std::optional<QByteArray>;
    using Edit = std::function<Result<Bytes>(const Bytes &)>;

    static QString url(Agent agent, const QString &home);
    static QString url(Agent agent);
    static QString command(const QString &toolPath, Agent agent);
    static QJsonObject handler(const QString &command, Agent agent);
    static bool isOurs(const QJsonValue &entry, Agent agent);
    static QStringList events(Agent agent);
    static QString containerKey(Agent agent);

    // The new bytes, or none when nothing would change.
    static Result<Bytes> editing(const Bytes &data,
                                 Agent agent,
                                 const std::optional<QJsonObject> &installing);
    static State state(const Bytes &data, const QString &command, Agent agent);
    // The file's bytes, none when it does not exist; links are followed.
    static Result<Bytes> read(const QString &url);
    // True when the file was written, false when there was nothing to write.
    static Result<bool> apply(const Edit &edit, const QString &path);
};
