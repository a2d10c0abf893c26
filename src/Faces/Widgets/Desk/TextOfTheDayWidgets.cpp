/*
 * Paints cards whose text depends on the date: a quotation, laid out by the general large text
 * card, and a word with its kind and meaning, which has a layout of its own. Each paint works out
 * the day, turns it into a table index and draws that entry, so nothing is stored and a new day is
 * noticed at the next paint. Without a fixed time the widgets ask for a redraw every minute; with
 * one they stay on the same entry. Both layouts draw the header first, because its bottom edge
 * limits what goes below.
 */
#include "Faces/Widgets/Desk/TextOfTheDayWidgets.h"

#include "Core/Boards/WidgetKind.h"
#include "Core/Time/SameZone.h"
#include "Faces/Boards/Kit/WidgetKit.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Widgets/Desk/TextBlock.h"
#include "Faces/Widgets/Desk/TextsOfTheDay.h"

#include <QPainter>

#include <algorithm>

namespace {

// A fixed time takes the place of the environment's clock, so the date, and with it the entry,
// stays put.
QDate dayOf(const std::optional<QDateTime> &fixed, const Environment &env)
{
    const QDateTime moment = fixed ? *fixed : env.moment();
    return inZoneOf(moment, moment).date();
}

} // namespace

// With u = 100, a height of 60 gives 0.34 × 39 = 13.26, while a height of 100 would give 26.86 and
// is held at 24. Under 21 the result is 0 and paint leaves the large text out.
qreal LargeTextCard::textSize(qreal h, qreal u)
{
    if (h < 0.21 * u)
        return 0;
    return std::min(0.34 * (h - 0.21 * u), 0.24 * u);
}

void LargeTextCard::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WidgetFrame frame(bounds, env, true);
    const WidgetLayout &l = frame.layout();
    const QRectF a = frame.content();
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    const QRectF head = WidgetHeader::draw(painter, a, l, symbol, header, theme, tint);
    const qreal spacing = 0.05 * u;

    // The caption block keeps the bottom; the text takes what is left.
    const QFont captionFont = WidgetText::rounded(0.078 * u, QFont::DemiBold);
    const QFont detailFont = WidgetText::rounded(0.066 * u, QFont::Medium);
    const qreal captionH = caption ? WidgetText::lineHeight(captionFont) : 0;
    TextBlock detailBlock;
    // The detail needs a caption above it and a wide or tall card. Otherwise the block stays empty
    // with height 0, so the sums and the draw call below need no further test. The scale of 1.0
    // keeps the font size, so a long detail is cut after two lines instead of shrinking.
    if (caption && detail && (l.wide() || l.tall()))
        detailBlock = TextBlock::fit(detailFont,
                                     *detail,
                                     QSizeF(a.width(), 2 * WidgetText::lineHeight(detailFont)),
                                     2,
                                     1.0);
    // With a caption 10 high and a detail of two lines of 8 this is 26: the caption starts 26
    // above the bottom edge and the detail 16 above it.
    const qreal bottomH = caption ? captionH + detailBlock.height() : 0;
    if (caption) {
        const qreal y = a.bottom() - bottomH;
        WidgetText::line(painter,
                         QRectF(a.left(), y, a.width(), captionH),
                         *caption,
                         captionFont,
                         tint.value_or(theme.accent.toColor()),
                         Qt::AlignLeft | Qt::AlignVCenter,
                         0.75);
        detailBlock.draw(painter,
                         QRectF(a.left(), y + captionH, a.width(), detailBlock.height()),
                         theme.secondary.toColor(),
                         Qt::AlignLeft);
    }
    const qreal top = head.bottom() + spacing;
    const qreal bottom = a.bottom() - (caption ? bottomH + spacing : 0);
    // When header and caption leave no room the height becomes 0, and the fit then returns an
    // empty block.
    const QRectF textRect(a.left(), top, a.width(), std::max<qreal>(0, bottom - top));
    // This starting size comes from the whole card's height, not from textRect. The fit below
    // shrinks it, down to 0.35 of it, to suit the room really left.
    const qreal size = textSize(l.size.height(), u);
    if (size > 0) {
        const TextBlock block = TextBlock::fit(WidgetText::rounded(size, QFont::DemiBold),
                                               text,
                                               textRect.size(),
                                               l.tall() ? 7 : 3,
                                               0.35);
        // Centred between header and caption, so a short text does not cling to the header.
        block.draw(painter,
                   QRectF(textRect.left(),
                          textRect.center().y() - block.height() / 2,
                          textRect.width(),
                          block.height()),
                   theme.primary.toColor(),
                   Qt::AlignLeft);
    }
    painter.restore();
}

// Builds the card by position, so the values must keep the order of the struct's fields. The last
// two, detail and tint, are left out, which gives the author line the theme's accent colour.
LargeTextCard QuoteWidget::card(const QDate &day)
{
    const auto quotes = QuoteBook::quotes();
    // The index is used unchecked, so dayIndex has to return 0 to size - 1. The reference stays
    // valid because the table is static.
    const QuoteBook::Quote &quote = quotes[size_t(dayIndex(day, int(quotes.size())))];
    return {u"quote.opening"_qs,
            u"Quote"_qs,
            QChar(0x201C) + QString::fromUtf8(quote.text) + QChar(0x201D),
            QChar(0x2014) + u" "_qs + QString::fromUtf8(quote.author),
            std::nullopt,
            std::nullopt};
}

void QuoteWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    card(dayOf(m_now, env)).paint(painter, bounds, env);
}

int WordOfDayWidget::index(const QDate &day)
{
    // The count is read from the table, so the index follows when words are added or removed.
    return dayIndex(day, int(WordBook::words().size()));
}

void WordOfDayWidget::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    const WordBook::Word &entry = WordBook::words()[size_t(index(dayOf(m_now, env)))];
    const WidgetFrame frame(bounds, env, true);
    const WidgetLayout &l = frame.layout();
    const QRectF a = frame.content();
    const qreal u = l.unit;
    const Theme &theme = env.theme;
    painter.save();
    painter.setClipRect(bounds, Qt::IntersectClip);
    const QRectF head = WidgetHeader::draw(painter,
                                           a,
                                           l,
                                           symbol(WidgetKind::WordOfDay),
                                           u"Word of the Day"_qs,
                                           theme);

    QFont wordFont(Fonts::Serif);
    wordFont.setWeight(QFont::DemiBold);
    // A fifth of the width left after 0.21 u, at most 0.3 u. With u = 100, a width of 100 gives
    // 15.8, cut to 15 pixels, and a width of 250 gives 30. At least 1, as Qt rejects a pixel size
    // of 0.
    wordFont.setPixelSize(
        std::max(1, int(std::min(0.2 * std::max<qreal>(0, l.size.width() - 0.21 * u), 0.3 * u))));
    QFont kindFont(Fonts::Serif);
    kindFont.setItalic(true);
    kindFont.setPixelSize(std::max(1, int(0.078 * u)));
    const QFont meaningFont = WidgetText::rounded((l.tall() ? 0.1 : 0.066) * u, QFont::Medium);
    const qreal wordH = WidgetText::lineHeight(wordFont);
    const qreal kindH = WidgetText::lineHeight(kindFont);
    // Fitted before anything below the header is drawn, since its height decides where the word
    // starts. The size is fixed by the scale of 1.0; a longer meaning is cut.
    const TextBlock meaning = TextBlock::fit(meaningFont,
                                             QString::fromUtf8(entry.meaning),
                                             QSizeF(a.width(),
                                                    (l.tall() ? 4 : 2)
                                                        * WidgetText::lineHeight(meaningFont)),
                                             l.tall() ? 4 : 2,
                                             1.0);
    const qreal blockH = wordH + kindH + meaning.height();
    const qreal top = head.bottom() + 0.05 * u;
    // Short cards keep the block at the bottom; tall ones midway.
    qreal y = l.tall() ? top + std::max<qreal>(0, (a.bottom() - top - blockH) / 2)
                       : a.bottom() - blockH;
    // With top 30, bottom 90 and a block of 40, a tall card starts at 40 and a short one at 50. A
    // block of 70 on a short card would start at 20, inside the header, so it is moved down to 30
    // and what runs past the card is clipped.
    y = std::max(y, top);
    WidgetText::line(painter,
                     QRectF(a.left(), y, a.width(), wordH),
                     QString::fromUtf8(entry.word),
                     wordFont,
                     theme.primary.toColor(),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     0.4);
    y += wordH;
    WidgetText::line(painter,
                     QRectF(a.left(), y, a.width(), kindH),
                     QString::fromUtf8(entry.kind),
                     kindFont,
                     theme.accent.toColor());
    y += kindH;
    meaning.draw(painter,
                 QRectF(a.left(), y, a.width(), meaning.height()),
                 theme.secondary.toColor(),
                 Qt::AlignLeft);
    painter.restore();
}
