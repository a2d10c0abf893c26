/*
 * Carries a user's look, faces and boards between the settings store and a JSON pack. Going out,
 * gathered() fills a DeskPack from Defaults and data() turns it into text; coming in, read() turns
 * bytes into a pack or a Problem, and apply() writes the pack to Defaults. The checks are split: a
 * field of the wrong JSON type fails the whole pack while reading, whereas a well-typed value that
 * is unknown or out of range is skipped on its own in apply(). Reading does not touch the
 * settings, so a refused pack changes nothing.
 */
#include "Faces/LookPacks/DeskPack.h"

#include "Core/Boards/BoardDocument.h"
#include "Core/Clocks/BraunDial.h"
#include "Core/Clocks/ClockFont.h"
#include "Core/Clocks/ClockHours.h"
#include "Core/Faces/Face.h"
#include "Core/Faces/FaceList.h"
#include "Core/Faces/FaceStyle.h"
#include "Core/Look/NightMode.h"
#include "Core/Look/RGB.h"
#include "Core/Look/Theme.h"
#include "Core/Owl/MascotPlace.h"
#include "Core/Settings/Defaults.h"
#include "Core/Settings/SettingKey.h"
#include "Faces/Backdrops/Backdrop.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Most of these texts serve twice, as the setting's key in Defaults and as the field's name in the
// pack, so changing one changes both.
const QString k_theme = QStringLiteral("theme");
const QString k_nightMode = QStringLiteral("nightMode");
const QString k_nightStart = QStringLiteral("nightStart");
const QString k_nightEnd = QStringLiteral("nightEnd");
const QString k_burnInShift = QStringLiteral("burnInShift");
const QString k_displayOffHours = QStringLiteral("displayOffHours");
const QString k_faceOrder = QStringLiteral("faceOrder");
const QString k_facesOn = QStringLiteral("facesOn");
const QString k_faceStyles = QStringLiteral("faceStyles");
const QString k_clockHours = QStringLiteral("clockHours");
const QString k_clockSeconds = QStringLiteral("clockSeconds");
const QString k_clockFont = QStringLiteral("clockFont");
// These two names follow the SettingKey constants. If that text changed, packs written before
// would still load, but with the field taken as absent.
const QString k_flipGloss = QString::fromLatin1(SettingKey::flipGloss);
const QString k_flipRadius = QString::fromLatin1(SettingKey::flipRadius);
const QString k_analogSweep = QStringLiteral("analogSweep");
const QString k_braunDial = QStringLiteral("braunDial");
const QString k_boards = QStringLiteral("boards");
const QString k_decks = QStringLiteral("decks");
const QString k_customAccent = QStringLiteral("customAccent");
const QString k_typeScale = QStringLiteral("typeScale");
const QString k_backdrop = QStringLiteral("backdrop");
const QString k_mascot = QStringLiteral("mascot");
const QString k_schema = QStringLiteral("schema");
// Only a settings key: inside a pack, boards travel under k_boards or k_decks.
const QString k_widgetBoards = QString::fromLatin1(SettingKey::widgetBoards);

// The values apply() accepts for displayOffHours; a pack asking for 3 leaves the setting alone.
const QList<qint64> s_offHours = {0, 1, 2, 4, 8};

// True only for a name that is both a known face and a board. Board ids pass through here on the
// way out and on the way in.
bool isBoardName(const QString &name)
{
    const std::optional<Face> face = faceFromStoredName(name);
    return face && isBoard(*face);
}

// Six digits, upper case, each channel rounded half away from zero.
QString hexText(const RGB &rgb)
{
    QString text;
    for (double channel : {rgb.r, rgb.g, rgb.b}) {
        // A channel of 0.5 gives 127.5, which rounds to 128, written 80. The clamp keeps a channel
        // outside 0 to 1 within two digits: 1.2 gives 306, cut to 255.
        const int value = int(std::clamp(std::round(channel * 255.0), 0.0, 255.0));
        // The zero padding keeps small values two digits wide, 5 becoming 05, so the text stays
        // six digits long.
        text += QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// Compares with each kind's own raw value, so that unknown text gives nullopt and is not mistaken
// for a chosen None.
std::optional<Backdrop> ambientOrNone(const QString &raw)
{
    for (Backdrop kind : Backdrops::all()) {
        if (Backdrops::rawValue(kind) == raw
            && (kind == Backdrop::None || Backdrops::isAmbient(kind)))
            return kind;
    }
    return std::nullopt;
}

// Decoding: a field of the wrong type makes the whole pack unreadable, so each
// reader reports failure separately from absence. JSON null counts as absent.
struct Decoder
{
    // Held by reference: the object must outlive the decoder.
    const QJsonObject &object;
    // Set by a reader on a bad field and never cleared, so read() can decode every field and test
    // once at the end.
    bool failed = false;

    // A missing key already comes back as Undefined. Turning null into the same leaves the readers
    // one test for absence.
    QJsonValue present(const QString &key) const
    {
        const QJsonValue value = object.value(key);
        return value.isNull() ? QJsonValue(QJsonValue::Undefined) : value;
    }

    // Gives nullopt both for an absent field and for a bad one; only failed tells them apart. The
    // other readers of optional fields work the same way.
    std::optional<QString> string(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isString()) {
            failed = true;
            return std::nullopt;
        }
        return value.toString();
    }

    std::optional<bool> boolean(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isBool()) {
            failed = true;
            return std::nullopt;
        }
        return value.toBool();
    }

    std::optional<double> number(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        // Only the kind of value is judged here. A typeScale of 5 decodes well and is dropped
        // later by the range test in apply().
        if (!value.isDouble() || !std::isfinite(value.toDouble())) {
            failed = true;
            return std::nullopt;
        }
        return value.toDouble();
    }

    // Static and without a say on failed, so that read() can check the schema before there is a
    // decoder. Absent and unsuitable values both give nullopt, which is why integer() tests for
    // absence first.
    static std::optional<qint64> wholeNumber(const QJsonValue &value)
    {
        if (!value.isDouble())
            return std::nullopt;
        const double number = value.toDouble();
        // 3.0 passes and 3.5 does not. The limit lies just below 2 to the power 53, about
        // 9.007e15, up to which a double holds whole numbers exactly; it also keeps the cast
        // within qint64.
        if (!std::isfinite(number) || std::trunc(number) != number || std::abs(number) > 9.0e15)
            return std::nullopt;
        return qint64(number);
    }

    std::optional<qint64> integer(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        const std::optional<qint64> whole = wholeNumber(value);
        if (!whole)
            failed = true;
        return whole;
    }

    // All or nothing: one element that is not a string, null included, spoils the list. An empty
    // array is a valid, empty list.
    static std::optional<QStringList> strings(const QJsonValue &value)
    {
        if (!value.isArray())
            return std::nullopt;
        QStringList list;
        for (const QJsonValue &element : value.toArray()) {
            if (!element.isString())
                return std::nullopt;
            list.append(element.toString());
        }
        return list;
    }

    std::optional<QStringList> stringList(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        std::optional<QStringList> list = strings(value);
        if (!list)
            failed = true;
        return list;
    }

    std::optional<QMap<QString, QString>> stringMap(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isObject()) {
            failed = true;
            return std::nullopt;
        }
        QMap<QString, QString> map;
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            // A null entry inside the map fails the pack, unlike a null field, which counts as
            // absent.
            if (!it.value().isString()) {
                failed = true;
                return std::nullopt;
            }
            map.insert(it.key(), it.value().toString());
        }
        return map;
    }

    // The length of the lists is not checked here; applyBoards() skips a deck that does not have
    // exactly two entries.
    std::optional<QMap<QString, QStringList>> listMap(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isObject()) {
            failed = true;
            return std::nullopt;
        }
        QMap<QString, QStringList> map;
        const QJsonObject entries = value.toObject();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            const std::optional<QStringList> list = strings(it.value());
            if (!list) {
                failed = true;
                return std::nullopt;
            }
            map.insert(it.key(), *list);
        }
        return map;
    }

    std::optional<QList<WidgetBoard>> boardList(const QString &key)
    {
        const QJsonValue value = present(key);
        if (value.isUndefined())
            return std::nullopt;
        if (!value.isArray()) {
            failed = true;
            return std::nullopt;
        }
        QList<WidgetBoard> list;
        for (const QJsonValue &element : value.toArray()) {
            // BoardDocument decides whether an element is a board; a single one it cannot read
            // makes the whole pack unreadable.
            const std::optional<WidgetBoard> board = BoardDocument::readBoard(element);
            if (!board) {
                failed = true;
                return std::nullopt;
            }
            list.append(*board);
        }
        return list;
    }
};

// The schema is only passed along for a newer pack. A file failure gets its error text from the
// caller.
DeskPack::Problem problem(DeskPack::Problem::Kind kind, qint64 schema = 0)
{
    DeskPack::Problem result;
    result.kind = kind;
    result.schema = schema;
    return result;
}

// Reads the settings back instead of the pack, so it tells what is in force after apply(): if the
// pack's theme was unknown, the theme already set is named. One face gives "1 face", while 0 or 3
// give "faces".
QString summary(const Defaults &defaults)
{
    const Theme &theme = Theme::named(defaults.string(k_theme));
    const qsizetype faces = FaceList::read(defaults).enabled().size();
    return theme.name + QStringLiteral(" theme, ") + QString::number(faces)
           + QStringLiteral(" face") + (faces == 1 ? QString() : QStringLiteral("s"))
           + QStringLiteral(".");
}

// Lays the pack's boards over the stored document. The boards field wins: decks are looked at only
// when it is absent, even if it is an empty list.
void applyBoards(const DeskPack &pack, Defaults &defaults)
{
    // Past this test at least one of the two is present, which is what lets the else branch below
    // use decks without testing it.
    if (!pack.boards && !pack.decks)
        return;
    const std::optional<QString> stored = defaults.storedString(k_widgetBoards);
    // A document saved by a later version is left exactly as it is.
    if (BoardDocument::isNewer(stored))
        return;
    // The base when nothing is stored, or when the stored text cannot be read or has a schema of 2
    // or more.
    BoardDocument document = BoardDocument::standard();
    if (stored) {
        if (std::optional<BoardDocument> read = BoardDocument::read(*stored);
            read && read->schema < 2)
            document = *read;
    }
    if (pack.boards) {
        for (const WidgetBoard &board : *pack.boards) {
            // A board whose id is not a known board face is left out, and the others still go in.
            if (isBoardName(board.id))
                document.set(board);
        }
    } else {
        // Each deck maps a board's name to two face names, left half first.
        for (auto it = pack.decks->begin(); it != pack.decks->end(); ++it) {
            if (!isBoardName(it.key()) || it.value().size() != 2)
                continue;
            const std::optional<Face> left = faceFromStoredName(it.value().at(0));
            const std::optional<Face> right = faceFromStoredName(it.value().at(1));
            // A half must be a plain face; a board inside a board is refused, and that deck alone
            // is skipped.
            if (!left || !right || isBoard(*left) || isBoard(*right))
                continue;
            document.set(WidgetBoard::halves(it.key(), *left, *right));
        }
    }
    // A document that would not read back as it is must never be stored.
    if (const std::optional<QString> json = document.json())
        BoardDocument::store(defaults, *json);
}

// Merges the pack's faces into the user's list instead of replacing it, so faces the pack does not
// mention are kept.
void applyFaces(const DeskPack &pack, Defaults &defaults)
{
    const QList<Face> packOrder = knownFaces(pack.faceOrder);
    QSet<Face> packOn;
    for (Face face : knownFaces(pack.facesOn))
        packOn.insert(face);
    // Without a face in either list there is nothing to merge, and the stored list is not
    // rewritten.
    if (packOrder.isEmpty() && packOn.isEmpty())
        return;
    const FaceList current = FaceList::read(defaults);
    FaceList next;
    next.order = packOrder;
    // Faces missing from the pack follow in their current order: with A, B, C stored and C, A in
    // the pack, the result is C, A, B.
    for (Face face : current.order) {
        if (!next.order.contains(face))
            next.order.append(face);
    }
    // An empty set means the pack says nothing usable about which faces are on, so the current
    // choice stays; importing cannot switch every face off this way.
    next.on = packOn.isEmpty() ? current.on : packOn;
    next.save(defaults);
}

} // namespace

// Without the dot. The pattern in fileFilter() spells the same extension out again, so the two
// must change together.
const QString &DeskPack::extension()
{
    static const QString text = QStringLiteral("velmarch");
    return text;
}

const QString &DeskPack::fileFilter()
{
    static const QString text = QStringLiteral("Velmarch theme pack (*.velmarch)");
    return text;
}

QString DeskPack::Problem::description() const
{
    switch (kind) {
    case Kind::Newer:
        return QStringLiteral(
            "This pack was made by a newer version of Velmarch. Update Velmarch to use it.");
    // The device's own error text, as read() stored it, is shown unchanged. A file too large and
    // one that cannot be read share the general message below.
    case Kind::File:
        return fileError;
    case Kind::TooLarge:
    case Kind::Unreadable:
        break;
    }
    return QStringLiteral("This file isn't a Velmarch theme pack.");
}

// Fills almost every field, even from settings holding unknown text, by falling back to a known
// value. Only customAccent and boards may stay absent, and decks is never filled.
DeskPack DeskPack::gathered(const Defaults &defaults)
{
    DeskPack pack;
    pack.theme = Theme::named(defaults.string(k_theme)).id;
    // The leading colons are needed: inside the class, the plain name would find the pack's own
    // nightMode field instead of the function.
    pack.nightMode = storedName(::nightMode(defaults));
    const NightHours hours = nightHours(defaults);
    pack.nightStart = hours.start;
    pack.nightEnd = hours.end;
    pack.burnInShift = defaults.boolValue(k_burnInShift);
    pack.displayOffHours = defaults.integer(k_displayOffHours);

    const FaceList faces = FaceList::read(defaults);
    QStringList order;
    for (Face face : faces.order)
        order.append(storedName(face));
    QStringList on;
    for (Face face : faces.enabled())
        on.append(storedName(face));
    pack.faceOrder = order;
    pack.facesOn = on;

    QMap<QString, QString> looks;
    for (Face face : allFaces()) {
        // A face for which styleIn() gives no style gets no entry, and importing the pack then
        // leaves that face's style alone.
        if (const std::optional<FaceStyle> style = styleIn(face, defaults))
            looks.insert(storedName(face), storedName(*style));
    }
    pack.faceStyles = looks;

    pack.clockHours = storedName(
        clockHoursFromStoredName(defaults.string(k_clockHours)).value_or(ClockHours::Auto));
    pack.clockSeconds = defaults.boolValue(k_clockSeconds);
    pack.clockFont = storedName(
        clockFontFromStoredName(defaults.string(k_clockFont)).value_or(ClockFont::Rounded));
    pack.flipGloss = defaults.boolValue(k_flipGloss);
    pack.flipRadius = defaults.doubleValue(k_flipRadius);
    pack.analogSweep = defaults.boolValue(k_analogSweep);
    // Stored text other than the light dial's name counts as dark.
    pack.braunDial = storedName(defaults.string(k_braunDial) == storedName(BraunDial::Light)
                                    ? BraunDial::Light
                                    : BraunDial::Dark);

    // Text that does not parse as a colour leaves the field absent, so an import keeps the accent
    // already there. Parsed colours are written anew in the six-digit form.
    if (const std::optional<RGB> accent = RGB::fromHex(defaults.string(k_customAccent)))
        pack.customAccent = hexText(*accent);
    pack.typeScale = defaults.doubleValue(k_typeScale);
    const Backdrop backdrop = Backdrops::fromRawValue(defaults.string(k_backdrop));
    // A backdrop that is not ambient goes out as None, since apply() takes only ambient ones and
    // None.
    pack.backdrop = Backdrops::rawValue(Backdrops::isAmbient(backdrop) ? backdrop : Backdrop::None);
    pack.mascot = rawValue(mascotPlaceIn(defaults));

    // Factory boards are only the user's when nothing is stored; a newer or
    // unreadable document says nothing, so importing the pack elsewhere
    // cannot overwrite that machine's boards with factory ones.
    const std::optional<QString> stored = defaults.storedString(k_widgetBoards);
    // Stays empty for a newer or unreadable document, which keeps the boards field out of the
    // pack.
    std::optional<BoardDocument> document;
    if (!stored)
        document = BoardDocument::standard();
    else if (!BoardDocument::isNewer(stored))
        document = BoardDocument::read(*stored);
    // The same schema limit as in applyBoards().
    if (document && document->schema < 2) {
        QList<WidgetBoard> kept;
        for (const WidgetBoard &board : document->boards) {
            if (isBoardName(board.id))
                kept.append(board);
        }
        // Set even when no board was kept: the pack then carries an empty list, which changes no
        // board on import.
        pack.boards = kept;
    }
    return pack;
}

// Absent fields are left out altogether, which read() takes as it takes null.
QByteArray DeskPack::data() const
{
    QJsonObject object{{k_schema, schema}};
    // Serves the fields whose value converts directly to a JSON value: text, truth values and
    // numbers. Lists, maps and boards need a conversion first and are inserted by hand.
    const auto put = [&object](const QString &key, const auto &field) {
        if (field)
            object.insert(key, *field);
    };
    put(k_theme, theme);
    put(k_nightMode, nightMode);
    put(k_nightStart, nightStart);
    put(k_nightEnd, nightEnd);
    put(k_burnInShift, burnInShift);
    put(k_displayOffHours, displayOffHours);
    if (faceOrder)
        object.insert(k_faceOrder, QJsonArray::fromStringList(*faceOrder));
    if (facesOn)
        object.insert(k_facesOn, QJsonArray::fromStringList(*facesOn));
    if (faceStyles) {
        QJsonObject looks;
        for (auto it = faceStyles->begin(); it != faceStyles->end(); ++it)
            looks.insert(it.key(), it.value());
        object.insert(k_faceStyles, looks);
    }
    put(k_clockHours, clockHours);
    put(k_clockSeconds, clockSeconds);
    put(k_clockFont, clockFont);
    put(k_flipGloss, flipGloss);
    put(k_flipRadius, flipRadius);
    put(k_analogSweep, analogSweep);
    put(k_braunDial, braunDial);
    if (boards) {
        QJsonArray list;
        for (const WidgetBoard &board : *boards)
            list.append(BoardDocument::boardObject(board));
        object.insert(k_boards, list);
    }
    put(k_customAccent, customAccent);
    put(k_typeScale, typeScale);
    put(k_backdrop, backdrop);
    put(k_mascot, mascot);
    // QJsonObject keeps its keys sorted, so the text comes out sorted.
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// Reads at most one byte more than the limit, enough to know that a file is too large without
// loading all of it.
DeskPack::ReadResult DeskPack::read(QIODevice &device)
{
    QByteArray bytes;
    char buffer[8192];
    while (bytes.size() <= MaxBytes) {
        // With exactly MaxBytes read, one more byte is asked for. If it comes, the loop ends and
        // the size test in read(bytes) refuses the pack; if not, the pack is just within the
        // limit.
        const qint64 wanted = std::min<qint64>(sizeof buffer, MaxBytes + 1 - bytes.size());
        const qint64 got = device.read(buffer, wanted);
        // A failed read discards what came before it, so half a file is never parsed.
        if (got < 0) {
            Problem failure = problem(Problem::Kind::File);
            failure.fileError = device.errorString();
            return failure;
        }
        // Zero bytes is taken as the end, so the device must have its data at hand and not deliver
        // it later.
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    return read(bytes);
}

DeskPack::ReadResult DeskPack::read(const QByteArray &bytes)
{
    // Tested here too, and before parsing, because this overload can be called with bytes that did
    // not come through the device loop.
    if (bytes.size() > MaxBytes)
        return problem(Problem::Kind::TooLarge);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return problem(Problem::Kind::Unreadable);
    const QJsonObject object = document.object();
    // A schema that is missing, null, text or fractional ends up the same here: not a pack.
    const std::optional<qint64> declared = Decoder::wholeNumber(object.value(k_schema));
    if (!declared || *declared <= 0)
        return problem(Problem::Kind::Unreadable);
    // Judged before any other field is decoded, so a later pack whose fields changed type is
    // reported as newer and not as unreadable.
    if (*declared > currentSchema)
        return problem(Problem::Kind::Newer, *declared);

    Decoder in{object};
    DeskPack pack;
    pack.schema = *declared;
    // Keys not asked for below are ignored. Decoding goes on past a bad field, since the pack is
    // dropped as a whole afterwards.
    pack.theme = in.string(k_theme);
    pack.nightMode = in.string(k_nightMode);
    pack.nightStart = in.integer(k_nightStart);
    pack.nightEnd = in.integer(k_nightEnd);
    pack.burnInShift = in.boolean(k_burnInShift);
    pack.displayOffHours = in.integer(k_displayOffHours);
    pack.faceOrder = in.stringList(k_faceOrder);
    pack.facesOn = in.stringList(k_facesOn);
    pack.faceStyles = in.stringMap(k_faceStyles);
    pack.clockHours = in.string(k_clockHours);
    pack.clockSeconds = in.boolean(k_clockSeconds);
    pack.clockFont = in.string(k_clockFont);
    pack.flipGloss = in.boolean(k_flipGloss);
    pack.flipRadius = in.number(k_flipRadius);
    pack.analogSweep = in.boolean(k_analogSweep);
    pack.braunDial = in.string(k_braunDial);
    pack.boards = in.boardList(k_boards);
    pack.decks = in.listMap(k_decks);
    pack.customAccent = in.string(k_customAccent);
    pack.typeScale = in.number(k_typeScale);
    pack.backdrop = in.string(k_backdrop);
    pack.mascot = in.string(k_mascot);
    if (in.failed)
        return problem(Problem::Kind::Unreadable);
    return pack;
}

// Tests each value on its own and skips what does not fit, so one unknown name does not stop the
// rest. Absent fields leave their settings as they are.
QString DeskPack::apply(Defaults &defaults) const
{
    if (theme) {
        // Only the exact id of an existing theme is stored.
        for (const Theme &palette : Theme::all()) {
            if (palette.id == *theme) {
                defaults.setString(k_theme, *theme);
                break;
            }
        }
    }
    if (nightMode && nightModeFromStoredName(*nightMode))
        defaults.setString(k_nightMode, *nightMode);
    // Both ends are included: 1439 is stored, 1440 skipped. Start and end are judged separately,
    // and a start later than the end is accepted.
    if (nightStart && *nightStart >= 0 && *nightStart <= 1439)
        defaults.setInteger(k_nightStart, *nightStart);
    if (nightEnd && *nightEnd >= 0 && *nightEnd <= 1439)
        defaults.setInteger(k_nightEnd, *nightEnd);
    if (burnInShift)
        defaults.setBool(k_burnInShift, *burnInShift);
    if (displayOffHours && s_offHours.contains(*displayOffHours))
        defaults.setInteger(k_displayOffHours, *displayOffHours);
    if (faceStyles) {
        for (auto it = faceStyles->begin(); it != faceStyles->end(); ++it) {
            const std::optional<Face> face = faceFromStoredName(it.key());
            const std::optional<FaceStyle> style = faceStyleFromStoredName(it.value());
            // Knowing the style is not enough: it must be among those this face offers. It is
            // stored under the face's own key, not as a map.
            if (face && style && styles(*face).contains(*style))
                defaults.setString(SettingKey::style(*face), storedName(*style));
        }
    }
    if (clockHours && clockHoursFromStoredName(*clockHours))
        defaults.setString(k_clockHours, *clockHours);
    if (clockSeconds)
        defaults.setBool(k_clockSeconds, *clockSeconds);
    if (clockFont && clockFontFromStoredName(*clockFont))
        defaults.setString(k_clockFont, *clockFont);
    if (flipGloss)
        defaults.setBool(k_flipGloss, *flipGloss);
    if (flipRadius && *flipRadius >= 0 && *flipRadius <= 1)
        defaults.setDouble(k_flipRadius, *flipRadius);
    if (analogSweep)
        defaults.setBool(k_analogSweep, *analogSweep);
    if (braunDial && braunDialFromStoredName(*braunDial))
        defaults.setString(k_braunDial, *braunDial);
    if (customAccent) {
        // Empty text is a valid value that clears the accent. Other text must parse as a colour
        // and is stored in hexText() form, whatever its spelling in the pack.
        if (customAccent->isEmpty())
            defaults.setString(k_customAccent, QString());
        else if (const std::optional<RGB> accent = RGB::fromHex(*customAccent))
            defaults.setString(k_customAccent, hexText(*accent));
    }
    // Both limits are included; a value outside is skipped, not pulled to the nearer limit.
    if (typeScale && *typeScale >= 0.8 && *typeScale <= 1.2)
        defaults.setDouble(k_typeScale, *typeScale);
    if (backdrop && ambientOrNone(*backdrop))
        defaults.setString(k_backdrop, *backdrop);
    if (mascot && mascotPlaceNamed(*mascot))
        defaults.setString(k_mascot, *mascot);
    applyBoards(*this, defaults);
    applyFaces(*this, defaults);
    // Must come last, as it reads back the theme and faces written above.
    return summary(defaults);
}
