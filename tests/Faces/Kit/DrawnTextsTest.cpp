/*
 * Checks how the texts an item draws are read back as words. A small item runs whatever drawing a
 * case gives it, DrawnTexts collects the texts, and the result is compared in reading order.
 * Position decides that order, not the sequence of the calls. Marks set while drawing can replace,
 * join or hide texts, and on an ordinary image they must leave no trace.
 */
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/PainterItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

// An item that draws whatever the case asks, in a 400 × 300 card.
class Sketch final : public PainterItem
{
public:
    using Draw = std::function<void(QPainter &)>;

    explicit Sketch(Draw draw)
        : m_draw(std::move(draw))
    {}

    // Ignores the bounds it is given, so the coordinates in the cases are used as they stand.
    void paint(QPainter &painter, const QRectF &, const Environment &) const override
    {
        m_draw(painter);
    }
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    Draw m_draw;
};

// Sized in pixels, not points, so the lines keep their height whatever the resolution of the
// screen.
QFont sized(int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    return font;
}

// A line of text whose top is at y.
void text(QPainter &painter, qreal x, qreal y, const QString &words, int pixels = 20)
{
    painter.setFont(sized(pixels));
    // The box is one line high and ends at the card's right edge. Without a wrap flag the words
    // stay on a single line.
    const qreal height = QFontMetricsF(painter.font()).height();
    painter.drawText(QRectF(x, y, 400 - x, height), Qt::AlignLeft | Qt::AlignTop, words);
}

QStringList read(const Sketch::Draw &draw)
{
    return DrawnTexts::of(Sketch(draw), QRectF(0, 0, 400, 300), Environment{});
}

} // namespace

TEST(DrawnTexts, readsTopToBottomAndLeftToRightWhateverTheOrderOfDrawing)
{
    struct Case
    {
        const char *name;
        Sketch::Draw draw;
        QStringList reads;
    };
    const QList<Case> cases{
        {"a message laid out from the bottom up",
         [](QPainter &p) {
             text(p, 10, 200, QStringLiteral("Choose one in Settings."), 14);
             text(p, 10, 160, QStringLiteral("No place set"));
         },
         {QStringLiteral("No place set"), QStringLiteral("Choose one in Settings.")}},
        {"a header's count drawn before its title",
         [](QPainter &p) {
             text(p, 300, 10, QStringLiteral("3 events"));
             text(p, 10, 10, QStringLiteral("Week Ahead"));
         },
         {QStringLiteral("Week Ahead"), QStringLiteral("3 events")}},
        {"columns side by side, each read down before the next",
         [](QPainter &p) {
             // The tops of the two columns don't line up: 20 and 50 here against 10 and 34 at the
             // left, where the large 16 reaches down past 50. No clean rows can be formed, so each
             // column is read down.
             text(p, 200, 20, QStringLiteral("Offsite"));
             text(p, 200, 50, QStringLiteral("All day"));
             text(p, 10, 10, QStringLiteral("Today"));
             text(p, 10, 34, QStringLiteral("16"), 40);
         },
         {QStringLiteral("Today"),
          QStringLiteral("16"),
          QStringLiteral("Offsite"),
          QStringLiteral("All day")}},
        {"a grid, row by row",
         [](QPainter &p) {
             // In contrast to the columns above, both sides share the tops 10 and 60, which makes
             // two rows.
             text(p, 10, 10, QStringLiteral("Tokyo"));
             text(p, 200, 10, QStringLiteral("Paris"));
             text(p, 10, 60, QStringLiteral("Lima"));
             text(p, 200, 60, QStringLiteral("Oslo"));
         },
         {QStringLiteral("Tokyo"),
          QStringLiteral("Paris"),
          QStringLiteral("Lima"),
          QStringLiteral("Oslo")}},
        {"a paragraph wrapped over lines is one text",
         [](QPainter &p) {
             p.setFont(sized(20));
             // At 20 pixels the sentence is far wider than 150, so it breaks into several lines
             // within one drawText call, yet must come back whole.
             p.drawText(QRectF(10, 10, 150, 200),
                        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                        QStringLiteral("A smooth sea never made a skilled sailor."));
             text(p, 10, 250, QStringLiteral("\u2014 English proverb"), 14);
         },
         {QStringLiteral("A smooth sea never made a skilled sailor."),
          QStringLiteral("\u2014 English proverb")}},
        {"lines of a list apart from each other stay apart",
         [](QPainter &p) {
             // Tops 40 apart with 20-pixel type leave clear space between the lines.
             text(p, 10, 10, QStringLiteral("Offsite"));
             text(p, 10, 50, QStringLiteral("Standup"));
         },
         {QStringLiteral("Offsite"), QStringLiteral("Standup")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read(c.draw), c.reads);
    }
}

TEST(DrawnTexts, partsMarkedWhileDrawingReadAsOneElement)
{
    const auto draw = [](QPainter &p) {
        text(p, 10, 10, QStringLiteral("IT'S NEARLY"), 12);
        text(p, 10, 30, QStringLiteral("twenty-five to"));
        text(p, 10, 55, QStringLiteral("three"));
        // Set after the three texts it covers, while the group and the hidden area below are set
        // before theirs; a mark works by its rectangle either way. The label's words take the
        // place of what was drawn.
        DrawnTexts::label(p, QRectF(0, 0, 200, 80), [] {
            return QStringLiteral("It's nearly twenty-five to three");
        });
        // A row: its time at the right, drawn first.
        DrawnTexts::group(p, QRectF(0, 100, 400, 50));
        text(p, 320, 112, QStringLiteral("5m 0s"), 12);
        text(p, 10, 100, QStringLiteral("Build the docs"));
        text(p, 10, 125, QStringLiteral("Running"), 12);
        DrawnTexts::hide(p, QRectF(0, 200, 400, 100));
        text(p, 10, 210, QStringLiteral("S M T W T F S"));
        // Drawn last but placed between the group, which ends at 150, and the hidden area, which
        // starts at 200. It belongs to no mark and stays a plain text.
        text(p, 10, 160, QStringLiteral("Nothing else today"), 14);
    };
    // The bounds start at (50, 20) on purpose: a rectangle shifted by them would differ from the
    // one expected below.
    const QList<DrawnTexts::Text> texts = DrawnTexts::read(Sketch(draw),
                                                           QRectF(50, 20, 400, 300),
                                                           Environment{});
    // Must hold before the entries are taken by index.
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0].text, QStringLiteral("It's nearly twenty-five to three"));
    EXPECT_TRUE(texts[0].element);
    // In the item's own coordinates, whatever the bounds it was read in.
    EXPECT_EQ(texts[0].rect, QRectF(0, 0, 200, 80));
    EXPECT_EQ(texts[1].text, QStringLiteral("Build the docs, Running, 5m 0s"));
    EXPECT_TRUE(texts[1].element);
    EXPECT_EQ(texts[2].text, QStringLiteral("Nothing else today"));
    EXPECT_FALSE(texts[2].element);

    // On a screen the marks draw nothing, and no label is made.
    QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Turns true if the function that makes the label is ever run, which shows whether the work is
    // put off until someone reads the texts.
    bool made = false;
    DrawnTexts::label(painter, QRectF(0, 0, 400, 300), [&] {
        made = true;
        return QStringLiteral("Nothing");
    });
    EXPECT_FALSE(made);
    // Painting has to end before the image is looked at.
    painter.end();
    // The middle of the labelled rectangle must still be as clear as the fill left it.
    EXPECT_EQ(image.pixel(200, 150), QColor(Qt::transparent).rgba());
}
