/*
 * Checks how words become outlines measured in ems, which font settings give equal outlines, and
 * how the cache behind them is bounded. The fixture registers the bundled fonts before each test,
 * because the outlines come from those faces. No test empties the cache first, so the cache test
 * works from the size it finds rather than from zero.
 */
#include "Faces/Lyrics/Glyphs.h"

#include "Faces/Kit/Fonts.h"

#include <QFontDatabase>

#include <gtest/gtest.h>

namespace {

class GlyphsTest : public ::testing::Test
{
protected:
    void SetUp() override { Fonts::registerAll(); }
};

TEST_F(GlyphsTest, aWordIsCentredInEms)
{
    const Glyphs::Word hello = Glyphs::word(QStringLiteral("Hello"), ClockFont::Standard, false);
    // An empty path has a null box centred on 0, which would pass the centring checks below
    // without proving anything.
    ASSERT_FALSE(hello.path.isEmpty());
    EXPECT_GT(hello.width, 1.5);
    EXPECT_LT(hello.width, 4);
    EXPECT_DOUBLE_EQ(Glyphs::width(QStringLiteral("Hello"), ClockFont::Standard, false),
                     hello.width);
    // Centred on the advance, the capitals' middle on y = 0.
    const QRectF box = hello.path.boundingRect();
    EXPECT_NEAR(box.center().x(), 0, 0.05);
    // Top and bottom cancel out when the box straddles y = 0, so a sum within 0.05 puts its middle
    // within 0.025 em.
    EXPECT_NEAR(box.top() + box.bottom(), 0, 0.05);

    const Glyphs::Word empty = Glyphs::word(QString(), ClockFont::Standard, false);
    EXPECT_TRUE(empty.path.isEmpty());
    EXPECT_EQ(empty.width, 0);
}

TEST_F(GlyphsTest, settingsThatShareAFaceShareOutlines)
{
    const QString text = QStringLiteral("Stay");
    EXPECT_EQ(Glyphs::word(text, ClockFont::Rounded, false).path,
              Glyphs::word(text, ClockFont::Standard, false).path);
    EXPECT_EQ(Glyphs::word(text, ClockFont::Mono, false).path,
              Glyphs::word(text, ClockFont::Lcd, false).path);
    EXPECT_EQ(Glyphs::word(text, ClockFont::Grotesk, true).path,
              Glyphs::word(text, ClockFont::Serif, true).path);
    EXPECT_NE(Glyphs::word(text, ClockFont::Serif, false).path,
              Glyphs::word(text, ClockFont::Serif, true).path);
}

TEST_F(GlyphsTest, theCacheEmptiesWholeAtItsBoundAndRebuildsTheSame)
{
    const Glyphs::Word first = Glyphs::word(QStringLiteral("first"), ClockFont::Serif, false);
    // Each number is a new text and so a new entry; looping on the size copes with whatever
    // earlier tests left behind.
    for (int i = 0; Glyphs::cacheSize() < Glyphs::CacheLimit; ++i)
        Glyphs::word(QString::number(i), ClockFont::Mono, false);
    // This word finds the cache full: everything is dropped and it alone is stored, so the size is
    // 1 and the later request for "first" has to build its outline again. The copy held in this
    // test is what that is compared with.
    Glyphs::word(QStringLiteral("one more"), ClockFont::Mono, false);
    EXPECT_EQ(Glyphs::cacheSize(), 1);
    EXPECT_EQ(Glyphs::word(QStringLiteral("first"), ClockFont::Serif, false).path, first.path);
}

TEST_F(GlyphsTest, indicWordsHaveOutlinesUnderEverySetting)
{
    // The Latin faces have no Indic glyphs; the bundled Noto faces fill in.
    const QStringList bundled = QFontDatabase::families();
    for (const QString &family : Fonts::Indic)
        EXPECT_TRUE(bundled.contains(family)) << family.toStdString();
    const QString words[] = {QStringLiteral("नमस्ते"), QStringLiteral("ਸਤਿ"), QStringLiteral("નમસ્તે")};
    for (const ClockFont font : {ClockFont::Rounded,
                                 ClockFont::Standard,
                                 ClockFont::Compressed,
                                 ClockFont::Serif,
                                 ClockFont::Mono,
                                 ClockFont::Lcd,
                                 ClockFont::Grotesk}) {
        for (const QString &text : words) {
            for (const bool italic : {false, true}) {
                SCOPED_TRACE(storedName(font).toStdString() + " " + text.toStdString()
                             + (italic ? " italic" : ""));
                const Glyphs::Word word = Glyphs::word(text, font, italic);
                EXPECT_FALSE(word.path.isEmpty());
                // A path that is not empty could still be a sliver, so both the ink and the
                // advance must reach half an em.
                EXPECT_GT(word.path.boundingRect().width(), 0.5);
                EXPECT_GT(word.width, 0.5);
            }
        }
    }
}

} // namespace
