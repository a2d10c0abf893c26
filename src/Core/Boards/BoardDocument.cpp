/*
 * Turns the stored boards text into board values and back, and guards the stored text when it is
 * replaced. Reading goes from the parsed object through documentFrom(), boardFrom() and
 * readWidget(), where each level drops the entries it cannot read. Writing goes the other way
 * through json(), which refuses a document whose widgets would not survive a reading. An edit is
 * made in two steps: edited() computes the new text from the stored one, then store() puts it in
 * place after checking what it would overwrite. A separate scan of the raw text finds the schema
 * number without a full parse, so a newer document is recognised even if the rest is unreadable.
 */
#include "Core/Boards/BoardDocument.h"

#include "Core/Boards/KeptBoardTexts.h"
#include "Core/Faces/BoardWidgets.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

// These keys serve both reading and writing, so changing one makes existing texts unreadable in
// that part. headerSchema() spells out "schema" itself and has to change together with s_schema.
const QString s_boards = QStringLiteral("boards");
const QString s_schema = QStringLiteral("schema");
const QString s_glass = QStringLiteral("glass");
const QString s_id = QStringLiteral("id");
const QString s_tint = QStringLiteral("tint");
const QString s_widgets = QStringLiteral("widgets");
const QString s_kind = QStringLiteral("kind");
const QString s_look = QStringLiteral("look");
const QString s_rect = QStringLiteral("rect");
const QString s_column = QStringLiteral("column");
const QString s_row = QStringLiteral("row");
const QString s_width = QStringLiteral("width");
const QString s_height = QStringLiteral("height");

// JSON numbers arrive as doubles: an integer is a whole number that fits.
std::optional<qint64> integer(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The bounds lie just inside the range of qint64, so the cast below is always defined. 4.0
    // gives 4, while 4.5 and 1e19 give none.
    if (!std::isfinite(number) || std::trunc(number) != number || number < -9.2e18
        || number > 9.2e18)
        return std::nullopt;
    return qint64(number);
}

std::optional<QString> string(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

bool isHex(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Only the canonical 8-4-4-4-12 form, either case; no braces.
std::optional<QUuid> uuid(const QString &text)
{
    // The form is checked by hand because QUuid::fromString also takes braces and reports failure
    // only as a null id. A missing id arrives here as an empty string and fails on its length.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Groups of 8, 4, 4, 4 and 12 digits put the dashes at 8, 8+1+4 = 13, 18 and 23.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text.at(i) != u'-' : !isHex(text.at(i)))
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QString uuidText(const QUuid &id)
{
    // Ids are written in upper case. A stored id with lower-case letters reads well but comes back
    // different, so isUnderstood() is false for such a text.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Each number is range-checked on its own before the grid test sums them.
std::optional<GridRect> readRect(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<qint64> column = integer(object.value(s_column));
    const std::optional<qint64> row = integer(object.value(s_row));
    const std::optional<qint64> width = integer(object.value(s_width));
    const std::optional<qint64> height = integer(object.value(s_height));
    if (!column || !row || !width || !height)
        return std::nullopt;
    return GridRect{*column, *row, *width, *height};
}

std::optional<WidgetInstance> readWidget(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QUuid> id = uuid(string(object, s_id).value_or(QString()));
    const std::optional<WidgetKind> kind = widgetKindFromStoredName(
        string(object, s_kind).value_or(QString()));
    const std::optional<GridRect> rect = readRect(object.value(s_rect));
    // Id, kind and rect are required, and without one of them the widget is dropped. The look,
    // glass and tint read below are optional: a bad one is left unset and the widget stays.
    if (!id || !kind || !rect)
        return std::nullopt;

    WidgetInstance widget{*id, *kind, *rect, {}, {}, {}};
    if (const std::optional<QString> look = string(object, s_look)) {
        const std::optional<FaceStyle> style = faceStyleFromStoredName(*look);
        const std::optional<Face> itsFace = face(*kind);
        // A known style is not enough: it must be among the styles of the face that belongs to
        // this kind. A kind without a face gets no look.
        if (style && itsFace && styles(*itsFace).contains(*style))
            widget.look = style;
    }
    if (const std::optional<QString> glass = string(object, s_glass))
        widget.glass = widgetGlassFromStoredName(*glass);
    if (const std::optional<QString> tint = string(object, s_tint))
        widget.tint = widgetTintFromStoredName(*tint);
    return widget;
}

std::optional<WidgetBoard> boardFrom(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const std::optional<QString> id = string(object, s_id);
    const QJsonValue widgets = object.value(s_widgets);
    if (!id || !widgets.isArray())
        return std::nullopt;

    WidgetBoard board;
    board.id = *id;
    // An absent or unknown glass or tint falls back to a default instead of costing the board. The
    // default is then written out by boardObject(), which is how isUnderstood() notices the
    // difference.
    board.glass = widgetGlassFromStoredName(string(object, s_glass).value_or(QString()))
                      .value_or(WidgetGlass::Liquid);
    board.tint = widgetTintFromStoredName(string(object, s_tint).value_or(QString()))
                     .value_or(WidgetTint::Theme);
    QList<WidgetInstance> read;
    for (const QJsonValue &element : widgets.toArray()) {
        if (std::optional<WidgetInstance> widget = readWidget(element))
            read.append(*widget);
    }
    // The widgets are filtered as a group after each was read alone. json() applies the same
    // filter and refuses a board that it would change.
    board.widgets = WidgetBoard::kept(read);
    return board;
}

// A JSON value of any kind skipped without building it; the position after it, or -1 when the
// text breaks off or is not JSON there. Nesting is counted, not recursed into.
qsizetype skipValue(QStringView text, qsizetype at)
{
    // In {"a":[1,2]} the depth goes 1, 2, 1, 0, and the position after the last brace is returned.
    // A counter instead of recursion means that deep nesting cannot exhaust the stack. Opening and
    // closing brackets are only counted, not matched by kind.
    int depth = 0;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == u'"') {
            for (++at; at < text.size() && text.at(at) != u'"'; ++at) {
                // The character after a backslash is skipped with it, so an escaped quote does not
                // end the string. A backslash at the very end moves the position past the text,
                // which is why the check below uses >= and not ==.
                if (text.at(at) == u'\\')
                    ++at;
            }
            if (at >= text.size())
                return -1;
            ++at;
        } else if (c == u'{' || c == u'[') {
            ++depth;
            ++at;
        } else if (c == u'}' || c == u']') {
            if (--depth < 0)
                return -1;
            // Inside a container everything but strings and brackets is passed over one character
            // at a time, commas, colons and numbers alike. Strings need their own branch above
            // because they may contain brackets.
            ++at;
        } else if (depth > 0) {
            ++at;
        } else {
            // A number or a literal at the top: it ends where a separator starts.
            const qsizetype start = at;
            while (at < text.size() && !QStringView(u",}] \t\r\n").contains(text.at(at)))
                ++at;
            // For "12}" this returns 2, the position of the brace. If a separator stands where the
            // value should start, nothing was consumed and the result is -1.
            return at > start ? at : -1;
        }
        if (depth == 0)
            return at;
    }
    return -1;
}

qsizetype skipSpace(QStringView text, qsizetype at)
{
    while (at < text.size() && QStringView(u" \t\r\n").contains(text.at(at)))
        ++at;
    return at;
}

// The "schema" of a document's top level found by walking its keys, so that a document of any
// size is recognised without parsing what it holds. The largest when it is repeated.
std::optional<qint64> headerSchema(QStringView text)
{
    qsizetype at = skipSpace(text, 0);
    if (at >= text.size() || text.at(at) != u'{')
        return std::nullopt;
    // Each break below leaves the loop with whatever was found so far, so a text that is cut off
    // after its schema still reports it.
    std::optional<qint64> schema;
    at = skipSpace(text, at + 1);
    while (at < text.size() && text.at(at) == u'"') {
        const qsizetype keyEnd = skipValue(text, at);
        if (keyEnd < 0)
            break;
        // The raw token is compared with its quotes still on. Only keys of the outermost object
        // get here, since skipValue() jumps over nested objects whole.
        const bool isSchema = text.mid(at, keyEnd - at) == u"\"schema\"";
        at = skipSpace(text, keyEnd);
        if (at >= text.size() || text.at(at) != u':')
            break;
        at = skipSpace(text, at + 1);
        const qsizetype valueEnd = skipValue(text, at);
        if (valueEnd < 0)
            break;
        if (isSchema) {
            static const QRegularExpression jsonNumber(
                QStringLiteral(R"(^-?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?$)"));
            const QString token = text.mid(at, valueEnd - at).toString();
            const std::optional<qint64> number = jsonNumber.match(token).hasMatch()
                                                     ? integer(QJsonValue(token.toDouble()))
                                                     : std::nullopt;
            // With 1 and 2 both present the result is 2. Taking the largest makes isNewer() true
            // as soon as one of the copies is newer, whichever comes last.
            if (number)
                schema = std::max(schema.value_or(*number), *number);
        }
        at = skipSpace(text, valueEnd);
        if (at >= text.size() || text.at(at) != u',')
            break;
        at = skipSpace(text, at + 1);
    }
    return schema;
}

std::optional<QJsonObject> parsedObject(const QString &text)
{
    // The length is checked before the text is converted and parsed, so an oversized one costs
    // nothing more. headerSchema() has no such limit, so a newer text is still recognised at that
    // size.
    if (text.size() > BoardDocument::MaxTextLength)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument parsed = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !parsed.isObject())
        return std::nullopt;
    return parsed.object();
}

QJsonObject widgetObject(const WidgetInstance &widget)
{
    QJsonObject object{
        {s_id, uuidText(widget.id)},
        {s_kind, storedName(widget.kind)},
        {s_rect,
         QJsonObject{{s_column, widget.rect.column},
                     {s_height, widget.rect.height},
                     {s_row, widget.rect.row},
                     {s_width, widget.rect.width}}},
    };
    // Optional parts are written only when set. An unset one thus reads back as unset, and a text
    // without it compares equal in isUnderstood().
    if (widget.look)
        object.insert(s_look, storedName(*widget.look));
    if (widget.glass)
        object.insert(s_glass, storedName(*widget.glass));
    if (widget.tint)
        object.insert(s_tint, storedName(*widget.tint));
    return object;
}

BoardDocument makeStandard()
{
    using K = WidgetKind;
    using S = WidgetSize;
    BoardDocument document;
    // Each board's id is the stored name of its face, which is what board() searches for. A board
    // under another id would not be found there.
    document.boards = {
        WidgetBoard::laidOut(storedName(Face::Board1),
                             {{K::AnalogClock, 0, 0, S::Large},
                              {K::WorldClocks, 4, 0, S::Medium},
                              {K::Timers, 4, 2, S::Small},
                              {K::Buddy, 6, 2, S::Small},
                              {K::Breaks, 8, 0, S::Large},
                              {K::Away, 0, 4, S::Large},
                              {K::DigitalClock, 4, 4, S::Medium},
                              {K::DayProgress, 4, 6, S::Medium},
                              {K::System, 8, 4, S::Large}}),
        WidgetBoard::laidOut(storedName(Face::Board2),
                             {{K::Calendar, 0, 0, S::Large},
                              {K::Weather, 4, 0, S::Large},
                              {K::Reminders, 8, 0, S::Medium},
                              {K::Countdown, 8, 2, S::Small},
                              {K::DigitalClock, 10, 2, S::Small},
                              {K::UpNext, 0, 4, S::Medium},
                              {K::Note, 0, 6, S::Medium},
                              {K::Forecast, 4, 4, S::Medium},
                              {K::Hourly, 4, 6, S::Medium},
                              {K::Photos, 8, 4, S::Large}}),
        WidgetBoard::laidOut(storedName(Face::Board3),
                             {{K::NowPlaying, 0, 0, S::Large},
                              {K::DigitalClock, 4, 0, S::Medium},
                              {K::Weather, 8, 0, S::Medium},
                              {K::Timers, 4, 2, S::Small},
                              {K::Batteries, 6, 2, S::Small},
                              {K::Calendar, 8, 2, S::Medium},
                              {K::Photos, 0, 4, S::Large},
                              {K::MiniPlayer, 4, 4, S::Medium},
                              {K::Reminders, 4, 6, S::Medium},
                              {K::WordOfDay, 8, 4, S::Medium},
                              {K::Buddy, 8, 6, S::Small},
                              {K::Moon, 10, 6, S::Small}}),
    };
    return document;
}

// The faces that have a board, in the order migrated() writes them. migrateIfNeeded() also looks
// for an older key of each one.
const QList<Face> s_boardFaces = {Face::Board1, Face::Board2, Face::Board3};

std::optional<BoardDocument> documentFrom(const QJsonObject &object)
{
    // A whole number is required here, but its size is not judged, so a newer schema passes.
    // Callers that must not treat a newer document as their own ask isNewer() first, as shown(),
    // edited() and store() do.
    const std::optional<qint64> schema = integer(object.value(s_schema));
    const QJsonValue boards = object.value(s_boards);
    if (!schema || !boards.isArray())
        return std::nullopt;

    BoardDocument document;
    document.schema = *schema;
    for (const QJsonValue &element : boards.toArray()) {
        if (std::optional<WidgetBoard> board = boardFrom(element))
            document.boards.append(*board);
    }
    return document;
}

} // namespace

std::optional<BoardDocument> BoardDocument::read(const QString &text)
{
    const std::optional<QJsonObject> object = parsedObject(text);
    return object ? documentFrom(*object) : std::nullopt;
}

BoardDocument BoardDocument::shown(const std::optional<QString> &stored)
{
    // The newer check has to come before read(), which would accept such a document and silently
    // leave out what it does not know.
    if (!stored || isNewer(stored))
        return standard();
    return read(*stored).value_or(standard());
}

const BoardDocument &BoardDocument::standard()
{
    static const BoardDocument document = makeStandard();
    return document;
}

bool BoardDocument::isNewer(const std::optional<QString> &stored)
{
    if (!stored)
        return false;
    const std::optional<qint64> schema = headerSchema(*stored);
    // A text without a readable schema is not newer. It counts as unreadable, so it can be
    // replaced, though store() keeps a copy first.
    return schema && *schema > currentSchema;
}

bool BoardDocument::isUnderstood(const QString &text)
{
    // Written again from what was read, it must say the same: nothing dropped, nothing
    // replaced by a default.
    const std::optional<QJsonObject> object = parsedObject(text);
    const std::optional<BoardDocument> document = object ? documentFrom(*object) : std::nullopt;
    const std::optional<QString> written = document ? document->json() : std::nullopt;
    // Parsed objects are compared, not texts, so spacing and key order make no difference. An
    // unknown extra key does: it is lost in the document and missing from the written text.
    return written && parsedObject(*written) == object;
}

WidgetBoard BoardDocument::board(Face face) const
{
    const QString id = storedName(face);
    for (const WidgetBoard &board : boards) {
        if (board.id == id)
            return board;
    }
    // A document can lack a board, for instance when a bad one was dropped on reading. The result
    // is a copy, so changes to it reach the document only through set().
    for (const WidgetBoard &board : standard().boards) {
        if (board.id == id)
            return board;
    }
    return {id, WidgetGlass::Clear, WidgetTint::Theme, {}};
}

void BoardDocument::set(const WidgetBoard &board)
{
    for (WidgetBoard &existing : boards) {
        if (existing.id == board.id) {
            existing = board;
            return;
        }
    }
    boards.append(board);
}

std::optional<QString> BoardDocument::json() const
{
    QJsonArray boardArray;
    for (const WidgetBoard &board : boards) {
        // One board that the filter would alter makes the whole document fail, so a caller gets
        // either a complete text or none.
        if (WidgetBoard::kept(board.widgets) != board.widgets)
            return std::nullopt;
        boardArray.append(boardObject(board));
    }
    const QByteArray bytes = QJsonDocument(QJsonObject{{s_boards, boardArray}, {s_schema, schema}})
                                 .toJson(QJsonDocument::Compact);
    if (bytes.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(bytes);
}

std::optional<WidgetBoard> BoardDocument::readBoard(const QJsonValue &value)
{
    return boardFrom(value);
}

QJsonObject BoardDocument::boardObject(const WidgetBoard &board)
{
    // The widgets are written as they are given. The check that they would read back is made in
    // json(), so other callers have to see to it themselves.
    QJsonArray widgetArray;
    for (const WidgetInstance &widget : board.widgets)
        widgetArray.append(widgetObject(widget));
    return QJsonObject{{s_glass, storedName(board.glass)},
                       {s_id, board.id},
                       {s_tint, storedName(board.tint)},
                       {s_widgets, widgetArray}};
}

std::optional<QString> BoardDocument::edited(const std::optional<QString> &stored,
                                             Face face,
                                             const std::function<void(WidgetBoard &)> &change)
{
    if (isNewer(stored))
        return std::nullopt;
    // The other boards are written back as they were read, so anything dropped in reading is gone
    // from the new text too. store() keeps a copy of the old text for that case.
    BoardDocument document = stored ? read(*stored).value_or(standard()) : standard();
    const WidgetBoard before = document.board(face);
    WidgetBoard after = before;
    change(after);
    // Comparing the boards, not the texts, means that a change without effect gives no text, even
    // if the stored one is absent or unreadable and the standard boards were used.
    if (after == before)
        return std::nullopt;
    document.set(after);
    return document.json();
}

bool BoardDocument::store(Defaults &defaults, const QString &text)
{
    const QString key = QString::fromLatin1(SettingKey::widgetBoards);
    const std::optional<QString> stored = defaults.storedString(key);
    if (isNewer(stored))
        return false;
    // An absent, identical or fully understood text can be replaced at once. Otherwise a copy is
    // written next to the settings file first, and if that fails the stored text stays. The
    // conditions run from left to right, so the copy is made only when all the others call for it.
    if (stored && *stored != text && !isUnderstood(*stored)
        && !KeptBoardTexts::keep(QFileInfo(defaults.filePath()).absolutePath(), *stored))
        return false;
    defaults.setString(key, text);
    return true;
}

void BoardDocument::migrateIfNeeded(Defaults &defaults)
{
    const QString key = QString::fromLatin1(SettingKey::widgetBoards);
    if (defaults.contains(key))
        return;
    // Someone who has seen the welcome may never have changed a board and so have no older board
    // key. Either sign is enough to count as an existing user, who gets migrated boards and not
    // the standard ones.
    bool older = defaults.boolValue(QString::fromLatin1(SettingKey::welcomeSeen));
    for (Face face : s_boardFaces)
        older = older || defaults.contains(SettingKey::deck(face));
    const std::optional<QString> text = older ? migrated(defaults).json() : standard().json();
    // If no text could be made, the key stays absent and the next call tries again.
    if (text)
        defaults.setString(key, *text);
}

BoardDocument BoardDocument::migrated(const Defaults &defaults)
{
    BoardDocument document;
    for (Face face : s_boardFaces) {
        // The older value may be absent, and boardWidgets() is asked all the same, so each face
        // gets a board.
        const BoardWidgets pair = boardWidgets(face, defaults.storedString(SettingKey::deck(face)));
        document.boards.append(WidgetBoard::halves(storedName(face), pair.left, pair.right));
    }
    return document;
}
