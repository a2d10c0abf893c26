/*
 * Holds the table of settings against the key names, the source text and a new store. The key
 * names are gathered from the text of SettingKey.h and from the functions that build keys for
 * sounds, sources and faces, then compared with the rows in both directions. The source tree is
 * also searched for keys written as literals, and each row's default is checked for its type and
 * its registration. Both tests that read source text check a minimum count, because a wrong path
 * would otherwise find nothing and pass.
 */
#include "Core/Settings/SettingsTable.h"

#include "Core/Faces/FaceStyle.h"
#include "Core/Settings/SettingKey.h"
#include "Support/QtPrinters.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// A file that cannot be opened gives an empty string, not a failure.
static QString source(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A set drops repeated keys, so a size below the number of rows shows that a key was declared
// twice.
static QSet<QString> tableKeys()
{
    QSet<QString> keys;
    for (const SettingRow &row : settingsTable())
        keys.insert(row.key);
    return keys;
}

TEST(SettingsTable, everyKeyNameIsARowOnce)
{
    const QString header = source(
        QStringLiteral(VELMARCH_SOURCE_DIR "/Core/Settings/SettingKey.h"));
    // The second group is the key itself: a line such as static constexpr char a[] = "b"; yields
    // b. The re delimiter is needed because the pattern contains a quote followed by a closing
    // parenthesis.
    const QRegularExpression constant(
        QStringLiteral(R"re(static constexpr char (\w+)\[\] = "([^"]+)";)re"));
    QStringList named;
    for (const QRegularExpressionMatch &match : constant.globalMatch(header))
        named.append(match.captured(2));
    // These keys are built by functions and do not appear in the header as constants, so they are
    // added by hand.
    for (FoleySound sound : allFoleySounds)
        named.append(SettingKey::sound(sound));
    for (WatchedSource source : allWatchedSources)
        named.append(SettingKey::watch(source));
    for (Face face : allFaces()) {
        // A face without styles has no style key, and one that is not a board has no deck key;
        // adding them would demand rows that should not exist.
        if (!styles(face).isEmpty())
            named.append(SettingKey::style(face));
        if (isBoard(face))
            named.append(SettingKey::deck(face));
    }
    ASSERT_GT(named.size(), 40) << "the key names were not found";

    const QSet<QString> keys = tableKeys();
    EXPECT_EQ(keys.size(), settingsTable().size()) << "a key is declared twice";
    for (const QString &key : std::as_const(named))
        EXPECT_TRUE(keys.contains(key)) << key.toStdString() << " has no row";
    // Equality also catches the other direction, a row whose key has no name.
    EXPECT_EQ(QSet<QString>(named.cbegin(), named.cend()), keys)
        << "every row has a name in SettingKey";
}

// A key spelled out where it is read or written escapes the table: readers
// take the names from SettingKey.
TEST(SettingsTable, noReaderSpellsOutAKey)
{
    // Matches a reader or setter name whose first argument opens with a string literal, so
    // integer("a") is found and integer(SettingKey::a) is not.
    const QRegularExpression spelled(QStringLiteral(
        R"(\b(boolValue|integer|doubleValue|string|stringList|data|storedBool|storedInteger)"
        R"(|storedDouble|storedString|storedStringList|storedData|setBool|setInteger|setDouble)"
        R"(|setString|setStringList|setData|registerDefault)\(\s*(QStringLiteral\(|u?"))"));
    QDirIterator files(QStringLiteral(VELMARCH_SOURCE_DIR),
                       {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    int read = 0;
    while (files.hasNext()) {
        const QString path = files.next();
        ++read;
        const QString text = source(path);
        for (const QRegularExpressionMatch &match : spelled.globalMatch(text)) {
            const qsizetype line = text.left(match.capturedStart()).count(u'\n') + 1;
            ADD_FAILURE() << path.toStdString() << ':' << line << ": "
                          << match.captured().toStdString();
        }
    }
    EXPECT_GT(read, 100) << "the sources were not found";
}

TEST(SettingsTable, everyDefaultHasItsRowsType)
{
    // The exact type held by the variant is compared, without conversion: a Double row given 1
    // instead of 1.0 fails.
    for (const SettingRow &row : settingsTable()) {
        SCOPED_TRACE(row.key.toStdString());
        switch (row.type) {
        case Defaults::Type::Bool:
            EXPECT_EQ(row.value.typeId(), QMetaType::Bool);
            break;
        case Defaults::Type::Integer:
            EXPECT_EQ(row.value.typeId(), QMetaType::Int);
            break;
        case Defaults::Type::Double:
            EXPECT_EQ(row.value.typeId(), QMetaType::Double);
            break;
        case Defaults::Type::String:
            EXPECT_EQ(row.value.typeId(), QMetaType::QString);
            break;
        case Defaults::Type::StringList:
            EXPECT_EQ(row.value.typeId(), QMetaType::QStringList);
            break;
        case Defaults::Type::Data:
            EXPECT_EQ(row.value.typeId(), QMetaType::QByteArray);
            break;
        }
    }
}

TEST(SettingsTable, aNewStoreReadsEveryRowsDefault)
{
    QTemporaryDir dir;
    // Nothing is registered here, so the constructor must have registered every row. The directory
    // is empty, so no value can come from a file.
    const Defaults defaults(dir.path());
    for (const SettingRow &row : settingsTable()) {
        SCOPED_TRACE(row.key.toStdString());
        EXPECT_TRUE(defaults.isRegistered(row.key));
        EXPECT_FALSE(defaults.contains(row.key)) << "a default is never written";
    }
    EXPECT_TRUE(defaults.boolValue(SettingKey::watch(WatchedSource::Terminal)));
    EXPECT_DOUBLE_EQ(defaults.doubleValue(SettingKey::terminalThreshold), 30.0);
    EXPECT_EQ(defaults.string(SettingKey::style(Face::AnalogClock)), "classic");
    EXPECT_EQ(defaults.integer(SettingKey::lockOnReturnMinutes), 5);
}
