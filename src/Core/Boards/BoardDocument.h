#pragma once

#include "Core/Boards/WidgetBoard.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

class Defaults;

// The three boards, stored together as one JSON string under "widgetBoards".
// Every reader decodes the stored string afresh; nothing else holds boards.
struct BoardDocument
{
    static constexpr qint64 currentSchema = 1;
    // Far beyond three full boards; anything larger is not read.
    static constexpr qsizetype MaxTextLength = 1024 * 1024;

    qint64 schema = currentSchema;
    QList<WidgetBoard> boards;

    friend bool operator==(const BoardDocument &, const BoardDocument &) = default;

    // Reads leniently: a bad board or widget is dropped and its neighbours
    // stay. None when the text is not a document at all.
    static std::optional<BoardDocument> read(const QString &text);
    // What the display shows for the stored text: the standard boards when it
    // is absent, unreadable or written by a newer version.
    static BoardDocument shown(const std::optional<QString> &stored);
    // The standard boards, made once per run so their ids stay put.
    static const BoardDocument &standard();
    // True when the text carries a schema this build does not know, even if
    // nothing else of it can be read.
    static bool isNewer(const std::optional<QString> &stored);
    // True when reading the text and writing it back gives the same document: nothing in it
    // was dropped or read as a default.
    static bool isUnderstood(const QString &text);

    // The first board of the face; else its standard board; else an empty one.
    WidgetBoard board(Face face) const;
    // Replaces the first board with the same id, or appends it.
    void set(const WidgetBoard &board);
    // Compact, keys sorted. None when the document would not read back as it
    // is (a widget out of the grid, overlapping or with a repeated id): such a
    // text must never replace what is stored.
    std::optional<QString> json() const;

    // One board object as the document stores it, for files that carry boards
    // of their own. Reading drops bad widgets like the document does; none
    // when the value is not a board at all.
    static std::optional<WidgetBoard> readBoard(const QJsonValue &value);
    static QJsonObject boardObject(const WidgetBoard &board);

    // The text to store after one edit of a face's board, or none: when the
    // stored text is newer, when the change changes nothing, or when it
    // cannot be encoded. An absent or unreadable text starts from the
    // standard boards.
    static std::optional<QString> edited(const std::optional<QString> &stored,
                                         Face face,
                                         const std::function<void(WidgetBoard &)> &change);

    // Stores text under "widgetBoards", the one way boards are replaced. A stored text this
    // version does not fully understand is first kept in a file of its own
    // (KeptBoardTexts); a newer one is never replaced. False when nothing was stored.
    static bool store(Defaults &defaults, const QString &text);

    // Once at launch, before anything reads the boards: stores the boards made
    // from the older per-board keys, or the standard ones for a new user.
    // Leaves any stored "widgetBoards" alone and never touches the older keys.
    static void migrateIfNeeded(Defaults &defaults);
    static BoardDocument migrated(const Defaults &defaults);
};
