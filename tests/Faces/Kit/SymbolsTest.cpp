/*
 * Ties the symbol table, its SVG files and the code that draws symbols together. Names are checked
 * in both directions: each one in the table must load, and those found by scanning the source tree
 * or given by the faces must be in the table. The remaining tests draw onto black and measure the
 * ink for place, tint and coverage.
 */
#include "Faces/Kit/Symbols.h"
#include "Core/Faces/FaceSymbol.h"
#include "Support/QtPrinters.h"
#include "Support/Render.h"

#include <QDirIterator>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <gtest/gtest.h>

namespace {

QImage drawnSymbol(QSize size, const QRectF &rect, const QString &name, const QColor &tint)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    Symbols::draw(painter, rect, name, tint);
    return image;
}

// Every string literal inside a call into the registry, across lines.
QStringList namesUsedIn(const QString &source)
{
    // The capture may span lines but not a semicolon, and it ends at the first closing parenthesis
    // followed by one of ; , } or ). In the sample checked below that is right after the quoted
    // name, before the tint.
    static const QRegularExpression call(QStringLiteral(R"(Symbols::\w+\s*\(([^;]*?)\)\s*[;,})])"),
                                         QRegularExpression::DotMatchesEverythingOption);
    // Takes lowercase letters and digits in parts joined by single dots, as in moon.stars.fill.
    // Text with spaces, capitals or hyphens is passed over.
    static const QRegularExpression literal(QStringLiteral(R"(\"([a-z0-9]+(?:\.[a-z0-9]+)*)\")"));
    QStringList names;
    for (const auto &match : call.globalMatch(source)) {
        for (const auto &name : literal.globalMatch(match.captured(1)))
            names.append(name.captured(1));
    }
    return names;
}

} // namespace

TEST(Symbols, everyNameInTheTableHasADrawableFile)
{
    const QStringList names = Symbols::names();
    // Without a floor on the count, an empty table would pass the loop below.
    ASSERT_GE(names.size(), 60);
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QSvgRenderer renderer(Symbols::resource(name));
        EXPECT_TRUE(renderer.isValid());
    }
}

TEST(Symbols, everyNameTheCodeDrawsResolves)
{
    // Tries the scanner on a known call split over two lines first, so that a broken pattern is
    // not mistaken for clean sources.
    EXPECT_EQ(namesUsedIn(R"(Symbols::draw(p, r,
        QStringLiteral("moon.stars.fill"), tint);)"),
              QStringList{"moon.stars.fill"});

    QStringList used;
    QDirIterator files(QStringLiteral(VELMARCH_SOURCE_DIR),
                       {"*.cpp", "*.h"},
                       QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        used += namesUsedIn(QString::fromUtf8(file.readAll()));
    }
    EXPECT_FALSE(used.isEmpty()) << "the scan found no call at all";
    for (const QString &name : used) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(Symbols::contains(name));
    }
}

TEST(Symbols, drawsTintedInkInsideItsRect)
{
    struct Case
    {
        const char *name;
        QString symbol;
        QRectF rect;
    };
    const Case cases[] = {
        {"square cell", "play.fill", {20, 20, 60, 60}},
        {"wide cell keeps the symbol square and centred", "cloud.sun.fill", {10, 30, 120, 40}},
        {"tiny", "play.fill", {50, 50, 12, 12}},
    };
    const QColor tint(255, 159, 10);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = drawnSymbol({150, 150}, c.rect, c.symbol, tint);
        const QRect ink = inkBounds(image, Qt::black);
        ASSERT_FALSE(ink.isEmpty());
        // The largest square that fits, centred in the rect.
        const qreal side = qMin(c.rect.width(), c.rect.height());
        // For the wide cell the side is 40 and the centre (70, 50), so the square starts at (50,
        // 30).
        const QRectF square(c.rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        EXPECT_TRUE(square.toAlignedRect().contains(ink));
        EXPECT_TRUE(containsColor(image, tint, 2));
        EXPECT_FALSE(containsColor(image, Qt::white, 40)) << "untinted ink";
    }
}

namespace {
// A message handler is a plain function pointer, so its lambda cannot capture a local counter.
int s_warnings = 0;
} // namespace

TEST(Symbols, unknownNameDrawsNothingAndIsLoggedOnce)
{
    EXPECT_FALSE(Symbols::contains("no.such.symbol"));
    s_warnings = 0;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext &, const QString &) {
            if (type == QtWarningMsg)
                ++s_warnings;
        });
    // Three frames with one unknown name add a single warning, and the second name adds its own,
    // which makes two.
    for (int frame = 0; frame < 3; ++frame) {
        const QImage image = drawnSymbol({64, 64}, {0, 0, 64, 64}, "no.such.symbol", Qt::white);
        EXPECT_TRUE(inkBounds(image, Qt::black).isEmpty());
    }
    drawnSymbol({64, 64}, {0, 0, 64, 64}, "another.missing.symbol", Qt::white);
    // Put back before the check, so that the counting handler does not outlive this test.
    qInstallMessageHandler(previous);
    EXPECT_EQ(s_warnings, 2);
}

TEST(Symbols, everyFaceSymbolResolves)
{
    for (Face face : allFaces()) {
        SCOPED_TRACE(storedName(face).toStdString());
        EXPECT_TRUE(Symbols::contains(symbol(face)));
    }
}

TEST(Symbols, theMessagesSymbolsDrawAShape)
{
    // Drawn for this project where the vendored set has nothing fitting.
    for (const char *name :
         {"exclamationmark.triangle", "folder.badge.questionmark", "pin.fill", "lock"}) {
        SCOPED_TRACE(name);
        const QImage image = drawnSymbol(QSize(48, 48), QRectF(0, 0, 48, 48), name, Qt::white);
        int lit = 0;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                lit += qGray(image.pixel(x, y)) > 128;
        // Between a tenth and seven tenths of the 2304 pixels must be lit, that is 231 to 1611,
        // which rules out both an empty cell and a filled block.
        EXPECT_GT(lit, 48 * 48 / 10);
        EXPECT_LT(lit, 48 * 48 * 7 / 10);
    }
}
