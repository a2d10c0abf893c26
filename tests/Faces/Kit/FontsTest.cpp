#include "Faces/Kit/Fonts.h"
#include "Support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(Fonts, everyBundledFileLoadsAndAnswersItsFamily)
{
    // As at launch: started on its own thread, then waited for (run alone,
    // as ctest runs it, this test is the first to ask).
    Fonts::startRegistering();
    ASSERT_EQ(Fonts::registerAll(), 0);
    // A second call registers nothing twice, nor does a late start.
    Fonts::startRegistering();
    EXPECT_EQ(Fonts::registerAll(), 0);

    struct Case
    {
        const char *name;
        QString asked;
        QString answered;
    };
    const Case cases[] = {
        {"standard", Fonts::Standard, "Inter"},
        {"rounded", Fonts::Rounded, "Nunito"},
        {"compressed", Fonts::Compressed, "DejaVu Sans Condensed"},
        {"serif", Fonts::Serif, "DejaVu Serif"},
        {"mono", Fonts::Mono, "DejaVu Sans Mono"},
        {"grotesk", Fonts::Grotesk, "League Spartan"},
        {"the LCD name the clocks ask for", Fonts::Lcd, "DSEG7 Classic"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool bold : {false, true}) {
            QFont font(c.asked);
            font.setBold(bold);
            const QFontInfo info(font);
            EXPECT_EQ(info.family(), c.answered);
            EXPECT_EQ(info.bold(), bold);
        }
    }
}

TEST(Fonts, theFolderForTheFontConfigurationGetsEveryFileWhole)
{
    // A file cut short by an earlier run is written again, without the copy
    // that run left; the others are copies of the bundled ones.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.filePath("cache/fonts");
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile cut(folder + "/Inter-Regular.otf");
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write("OTTO");
    cut.close();
    // A kill during an earlier write of it left its temporary copy.
    QFile left(folder + "/Inter-Regular.otf.x1Y2z3");
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));
    left.write("OT");
    left.close();

    ASSERT_TRUE(Fonts::useFolder(folder));
    const QStringList kept = QDir(folder).entryList(QDir::Files);
    EXPECT_EQ(kept.size(), 20);
    for (const QString &name : kept) {
        SCOPED_TRACE(name.toStdString());
        QFile bundled(":/fonts/" + name);
        QFile copy(folder + "/" + name);
        ASSERT_TRUE(bundled.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), bundled.readAll());
    }
    // Whichever way the files came in, the families answer.
    EXPECT_EQ(Fonts::registerAll(), 0);
    EXPECT_EQ(QFontInfo(QFont(Fonts::Standard)).family(), "Inter");
}
