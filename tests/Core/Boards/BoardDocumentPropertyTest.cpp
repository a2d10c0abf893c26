/*
 * Checks the board reader against a second, independent way of working out the answer. A seeded
 * generator makes widgets, some of them malformed, and a cell grid decides which of them must
 * survive; the reader has to keep the same kinds in the same order, and what it read must survive
 * being written and read again. A second test cuts and alters the standard text and asks only for
 * refusal or a consistent result.
 */
#include "Core/Boards/BoardDocument.h"

#include "BoardPrinters.h"
#include "Support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <random>

namespace {

// Random boards of plausible and hostile widgets, from a seed, together with
// the kinds a reader must keep, worked out cell by cell.
class Generator
{
public:
    // The engine's sequence is fixed by the seed, but the standard leaves the distribution's
    // algorithm open, so a failing seed is sure to repeat only with the same standard library.
    explicit Generator(unsigned seed)
        : m_random(seed)
    {}

    // Gives 0 to below - 1, both included, so below must be at least 1.
    int pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(m_random); }

    QJsonValue number(qint64 low, qint64 high)
    {
        // Four draws in twelve give an odd value: a huge number, zero or a small negative, a
        // number as text, or a fraction. The rest fall evenly between low and high, both included.
        switch (pick(12)) {
        case 0:
            return double(std::numeric_limits<qint64>::max());
        case 1:
            return -double(pick(5));
        case 2:
            return QStringLiteral("1");
        case 3:
            return 1.5;
        default:
            return double(low + pick(int(high - low + 1)));
        }
    }

    // One widget object, and whether the reader can keep it at all.
    std::pair<QJsonValue, std::optional<GridRect>> widget(QJsonObject *expectKind)
    {
        // A bare number in place of an object. expectKind stays empty, which does no harm because
        // the caller puts only objects into its model.
        if (pick(15) == 0)
            return {QJsonValue(pick(9)), std::nullopt};
        QJsonObject object;
        bool good = true;
        // The choice is kept in a variable because it decides both the id and whether the widget
        // is good. With just 40 valid ids, boards of up to 39 widgets often repeat one.
        const int idChoice = pick(12);
        const QString id = idChoice == 0 ? QStringLiteral("not-a-uuid")
                                         : QStringLiteral("00000000-0000-0000-0000-%1")
                                               .arg(pick(40), 12, 10, QLatin1Char('0'));
        good = good && idChoice != 0;
        object.insert("id", id);
        const int kindChoice = pick(12);
        // The index goes up to 49, so the list of kinds must hold at least 50 entries.
        const QString kind = kindChoice == 0 ? QStringLiteral("hologram")
                                             : storedName(allWidgetKinds().at(pick(50)));
        good = good && kindChoice != 0;
        object.insert("kind", kind);
        QJsonObject rect;
        const std::array<const char *, 4> keys = {"column", "row", "width", "height"};
        // Each range reaches just past what fits a grid of 12 columns and 8 rows, so that edges
        // are hit from both sides: column 12, row 8 and width 0 are all drawn.
        const std::array<std::pair<qint64, qint64>, 4> ranges = {std::pair<qint64, qint64>{-1, 12},
                                                                 {-1, 8},
                                                                 {0, 6},
                                                                 {0, 5}};
        std::array<qint64, 4> values{};
        for (size_t i = 0; i < keys.size(); ++i) {
            // Leaves the field out altogether, which makes the whole rectangle unreadable.
            if (pick(40) == 0) {
                good = false;
                continue;
            }
            const QJsonValue value = number(ranges[i].first, ranges[i].second);
            rect.insert(keys[i], value);
            // The fallback 0.5 is no whole number, so a value that is text can never pass as one.
            // A drawn 1.5 fails too, since it turns into 1 and no longer equals itself.
            const double d = value.toDouble(0.5);
            if (!value.isDouble() || d != double(qint64(d)) || d > 1e18)
                good = false;
            else
                values[i] = qint64(d);
        }
        object.insert("rect", rect);
        // Looks and glass may be unknown or unsuited to the kind, but they leave good alone: a bad
        // optional field must not cost the widget its place.
        if (pick(4) == 0)
            object.insert("look", storedName(allFaceStyles().at(pick(24))));
        if (pick(4) == 0)
            object.insert("glass", pick(2) ? QStringLiteral("ink") : QStringLiteral("x"));
        expectKind->insert("kind", kind);
        expectKind->insert("id", id);
        if (!good)
            return {object, std::nullopt};
        // Good means only that the fields can be read. The rectangle may still lie outside the
        // grid or clash with another, which keptKinds decides.
        return {object, GridRect{values[0], values[1], values[2], values[3]}};
    }

private:
    std::mt19937 m_random;
};

// The widgets a reader keeps, worked out on a grid of cells rather than with
// the overlap test.
QStringList keptKinds(const QList<std::pair<QJsonObject, std::optional<GridRect>>> &widgets)
{
    // Indexed by row first, then column, and all free at the start.
    std::array<std::array<bool, 12>, 8> taken{};
    QSet<QString> ids;
    QStringList kinds;
    for (const auto &[object, rect] : widgets) {
        if (!rect)
            continue;
        const GridRect r = *rect;
        // Must come before the cells are looked up, as it keeps both indexes within the array.
        // Column 10 with width 3 ends at 13 and is dropped.
        if (r.column < 0 || r.row < 0 || r.width < 1 || r.height < 1 || r.column + r.width > 12
            || r.row + r.height > 8)
            continue;
        const QString id = object.value("id").toString();
        if (ids.contains(id))
            continue;
        bool free = true;
        // Every cell is tested before any is marked, so a rejected widget leaves no trace on the
        // grid.
        for (qint64 row = r.row; row < r.row + r.height; ++row) {
            for (qint64 column = r.column; column < r.column + r.width; ++column)
                free = free && !taken[size_t(row)][size_t(column)];
        }
        if (!free)
            continue;
        for (qint64 row = r.row; row < r.row + r.height; ++row) {
            for (qint64 column = r.column; column < r.column + r.width; ++column)
                taken[size_t(row)][size_t(column)] = true;
        }
        // Recorded only for a kept widget: one dropped for its place does not use up its id, and a
        // later widget with that id can still be kept.
        ids.insert(id);
        kinds.append(object.value("kind").toString());
    }
    return kinds;
}

} // namespace

TEST(BoardDocumentProperty, readerKeepsExactlyTheWidgetsThatFitAndRoundTrips)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(seed);
        Generator generate(seed);
        QJsonArray boards;
        QList<QStringList> expected;
        const int boardCount = 1 + generate.pick(4);
        for (int b = 0; b < boardCount; ++b) {
            QJsonArray widgets;
            QList<std::pair<QJsonObject, std::optional<GridRect>>> model;
            const int count = generate.pick(40);
            for (int w = 0; w < count; ++w) {
                QJsonObject known;
                auto [value, rect] = generate.widget(&known);
                widgets.append(value);
                // Values that are no objects go into the text but not into the model, since the
                // reader should pass over them.
                if (value.isObject())
                    model.append({known, rect});
            }
            boards.append(
                QJsonObject{{"id", QStringLiteral("deck%1").arg(b + 1)}, {"widgets", widgets}});
            expected.append(keptKinds(model));
        }
        const QString text = QString::fromUtf8(
            QJsonDocument(QJsonObject{{"boards", boards}, {"schema", 1}}).toJson());

        const std::optional<BoardDocument> read = BoardDocument::read(text);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->boards.size(), boardCount);
        for (int b = 0; b < boardCount; ++b) {
            const WidgetBoard &board = read->boards[b];
            QStringList kinds;
            for (const WidgetInstance &widget : board.widgets)
                kinds.append(storedName(widget.kind));
            // Order counts here, because the earlier of two clashing widgets is the one that
            // stays.
            EXPECT_EQ(kinds, expected[b]);
            // Filtering a board that was already filtered must change nothing.
            EXPECT_EQ(WidgetBoard::kept(board.widgets), board.widgets);
        }
        const std::optional<QString> again = read->json();
        ASSERT_TRUE(again);
        // Documents are compared rather than texts, as the generated text still holds the widgets
        // that reading dropped.
        EXPECT_EQ(BoardDocument::read(*again), read);
    }
}

TEST(BoardDocumentProperty, damagedTextNeverCrashesTheReader)
{
    const QString whole = *BoardDocument::standard().json();
    // A fixed seed and a plain remainder, with no distribution between, give the same replacements
    // on every platform.
    std::mt19937 random(7);
    for (qsizetype cut = 0; cut < whole.size(); cut += 7) {
        SCOPED_TRACE(cut);
        // The cut is always short of the end, so the outer object is never closed and reading must
        // fail. The first cut is the empty text.
        const std::optional<BoardDocument> truncated = BoardDocument::read(whole.left(cut));
        EXPECT_FALSE(truncated);
        QString flipped = whole;
        // One of the 12 characters that matter to JSON replaces a single character. The result may
        // still be valid, or even unchanged, so reading is allowed to succeed provided the boards
        // are consistent.
        flipped[cut] = QChar(u"{}[]\",:0-9ae"[random() % 12]);
        if (const std::optional<BoardDocument> read = BoardDocument::read(flipped)) {
            for (const WidgetBoard &board : read->boards)
                EXPECT_EQ(WidgetBoard::kept(board.widgets), board.widgets);
        }
        // The results of these two calls are ignored; they only have to come back on damaged text.
        BoardDocument::isNewer(flipped);
        BoardDocument::edited(flipped, Face::Board1, [](WidgetBoard &board) {
            board.add(WidgetKind::Moon);
        });
    }
}
