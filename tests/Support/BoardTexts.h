#pragma once

#include "Core/Boards/BoardDocument.h"
#include "Core/Boards/KeptBoardTexts.h"

#include <QFile>
#include <QStringList>

// Stored board texts this version does not fully understand, for the tests of everything that
// replaces the boards.
namespace BoardTexts {

// A document of a later version, larger than any this version reads whole: its schema comes
// after 1.1 MB of boards.
inline QString newerAndLarge()
{
    const QString own = *BoardDocument::standard().json();
    const QString boards = own.mid(own.indexOf(u'[') + 1,
                                   own.lastIndexOf(u']') - own.indexOf(u'[') - 1);
    QStringList copies;
    qsizetype size = 0;
    while (size < 1100 * 1024) {
        copies.append(boards);
        size += boards.size();
    }
    return QStringLiteral(R"({"boards":[%1],"schema":2})").arg(copies.join(u','));
}

// One of our own documents with a widget of a kind this version does not know.
inline QString withUnknownWidget()
{
    QString text = *BoardDocument::standard().json();
    text.replace(QStringLiteral(R"("kind":"analogClock")"), QStringLiteral(R"("kind":"laterKind")"));
    return text;
}

// What the files kept beside the settings hold, oldest first.
inline QStringList kept(const QString &folder)
{
    QStringList texts;
    for (const QString &name : KeptBoardTexts::files(folder)) {
        QFile file(folder + u'/' + name);
        texts.append(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
    }
    return texts;
}

} // namespace BoardTexts
