/*
 * Draws the lyric stage's credit (cover card, title, artist, song bar, and a note or three dots)
 * and a small clock. One number k, taken from presence by the state method, blends positions,
 * sizes and opacities between the large centred layout and the corner one. The drawing code and
 * the queries about where the note and the bar lie share the same placement helpers, so a change
 * there moves both. The soft layer gets the card's glow and shadow and nothing else. Two
 * single-entry static stores, one for the reduced cover and one for the clock's picture, last
 * between calls and have no lock, so calls must stay on one thread.
 */
#include "Faces/Lyrics/StageCredit.h"

#include "Core/Clocks/ClockReading.h"
#include "Core/Time/DateText.h"
#include "Faces/Kit/Fonts.h"
#include "Faces/Kit/Symbols.h"
#include "Faces/NowPlaying/ArtImage.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QTimeZone>

#include <cmath>
#include <numbers>

using namespace LyricDrawing;

namespace StageCredit {

namespace {

QColor faded(QColor colour, double alpha)
{
    colour.setAlphaF(float(std::clamp(colour.alphaF() * alpha, 0.0, 1.0)));
    return colour;
}

// The cover reduced to fill a square `pixels` large, the largest the card is
// drawn at: kept for the last artwork, a fraction of the decoded picture.
struct CoverCopy
{
    // Shares its buffer with the caller's array and keeps it alive, so an equal data pointer means
    // the same artwork and not a new one at a reused address.
    QByteArray art;
    // Zero marks an empty store: a requested side is at least 1, so it cannot match.
    int pixels = 0;
    // Null when the artwork could not be decoded; that result is kept too, which spares a new
    // attempt every frame.
    QImage picture;
};

CoverCopy &keptCover()
{
    static CoverCopy kept;
    return kept;
}

// Returns a null image for no artwork, leaving the kept copy in place. There is one entry, so
// another artwork or another side replaces it.
QImage coverCopy(const std::optional<QByteArray> &art, double pixels)
{
    if (!art)
        return {};
    const int side = std::max(1, int(std::ceil(pixels)));
    CoverCopy &kept = keptCover();
    // Cheapest tests first: the side, then the buffer's address, and the full byte comparison only
    // when equal artwork may have come in another buffer.
    if (kept.pixels == side && (kept.art.constData() == art->constData() || kept.art == *art))
        return kept.picture;
    std::optional<QImage> decoded = ArtImage::decode(*art, side);
    // The shorter side is brought down to the requested one, so the copy still covers the square:
    // for a side of 300, 900 by 600 becomes 450 by 300. A smaller picture is left as it is and
    // enlarged when drawn.
    if (!decoded || decoded->width() <= 0 || decoded->height() <= 0)
        decoded = QImage();
    else if (std::min(decoded->width(), decoded->height()) > side)
        decoded = decoded->scaled(side,
                                  side,
                                  Qt::KeepAspectRatioByExpanding,
                                  Qt::SmoothTransformation);
    kept = {*art, side, *decoded};
    return kept.picture;
}

// The corner radius follows the width, 18 for a card 200 wide, so the shape looks the same
// throughout the glide.
QPainterPath card(const QRectF &square)
{
    QPainterPath path;
    const double radius = 0.09 * square.width();
    path.addRoundedRect(square, radius, radius);
    return path;
}

QFont systemFont(double size, QFont::Weight weight)
{
    QFont font(Fonts::Standard);
    // Pixel sizes are whole and must be above zero, hence the rounding and the floor of 1.
    font.setPixelSize(qMax(1, qRound(size)));
    font.setWeight(weight);
    return font;
}

// A text scaled about its centre.
void scaledText(QPainter &painter,
                const QString &text,
                const QFont &font,
                const QColor &colour,
                QPointF centre,
                double scale)
{
    const QFontMetricsF metrics(font);
    painter.save();
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.setFont(font);
    painter.setPen(colour);
    const double w = metrics.horizontalAdvance(text);
    // The baseline is set so that ascent and descent together straddle the centre: with 12 and 4
    // it lies 4 below, and the text spans 8 up and 8 down.
    painter.drawText(QPointF(-w / 2, (metrics.ascent() - metrics.descent()) / 2), text);
    painter.restore();
}

// The note under the large card shows while the card is not in the corner.
bool noteShows(double k)
{
    // Matches the opacity of 1 - k the note is drawn with; at 0.004 or less nothing of it would be
    // seen.
    return k < 1 && 1 - k > 0.004;
}

QFont noteFont(const LyricFrame &frame)
{
    return systemFont(0.024 * frame.unit, QFont::Medium);
}

QPointF noteCentre(const LyricFrame &frame)
{
    const double H = frame.size.height();
    // The first two terms are the large card's bottom edge, its centre plus half its side of 0.34
    // units. They must change together with the card's measures in the credit.
    return {frame.size.width() / 2, 0.44 * H + 0.17 * frame.unit + 0.185 * frame.unit};
}

QColor pastel(const LyricFrame &frame)
{
    return frame.theme.isNight ? frame.ink : frame.glow;
}

// Where the song's bar lies in the small card, and how strongly it shows;
// none while the card is too large for it.
std::optional<std::pair<QRectF, double>> barPlace(const LyricFrame &frame, double k)
{
    // The bar does not glide: it fades in at its final place, from k = 0.25 to full strength at
    // 0.8.
    if (!(k > 0.25))
        return std::nullopt;
    const double u = frame.unit;
    const double W = frame.size.width();
    const double H = frame.size.height();
    // These measures repeat the credit's own and must stay equal to them, or the bar leaves its
    // place under the artist. For a unit and height of 1000 the margin is 45, the card 64, the
    // text starts at 123 and the bar's top is at 947.
    const double margin = std::max(0.045 * u, 24.0);
    const double smallSide = std::max(0.064 * u, 44.0);
    const double textLeft = margin + smallSide + 14;
    const double smallCentreY = H - margin - smallSide / 2;
    const double barW = std::min(0.15 * W, 0.135 * u);
    const double barH = std::max(0.0026 * u, 2.0);
    return std::pair(QRectF(QPointF(textLeft, smallCentreY + 0.024 * u), QSizeF(barW, barH)),
                     smoothstep((k - 0.25) / 0.55));
}

void drawBar(QPainter &painter, const LyricFrame &frame, double fraction, double k)
{
    const auto place = barPlace(frame, k);
    if (!place)
        return;
    const auto [bar, b] = *place;
    const double barH = bar.height();
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(frame.ink, 0.14 * b));
    painter.drawRoundedRect(bar, barH / 2, barH / 2);
    painter.setBrush(faded(frame.glow, 0.75 * b));
    // The filled part is at least as wide as it is high, which keeps its ends round: 1 % of a bar
    // 135 wide would be 1.35, and is widened to the height of 2.6. At fraction 0 a dot remains.
    painter.drawRoundedRect(QRectF(bar.topLeft(),
                                   QSizeF(std::max(barH, bar.width() * clamp01(fraction)), barH)),
                            barH / 2,
                            barH / 2);
}

} // namespace

void forgetKept()
{
    // The clock's picture is kept separately and stays.
    keptCover() = {};
}

double state(double presence, bool still)
{
    // With reduced motion the card jumps at half presence instead of gliding. The credit's opacity
    // is zero at that very point, so the jump is not seen.
    if (still)
        return presence < 0.5 ? 0 : 1;
    return smoothstep(presence);
}

// The strength matters in the soft layer alone, and the largest side in the sharp one alone.
void cover(QPainter &painter,
           const LyricFrame &frame,
           const NowPlayingInfo &info,
           const QRectF &square,
           double strength,
           double largest)
{
    const QPainterPath shape = card(square);
    const double side = square.width();
    if (frame.soft) {
        // At this strength the glow's opacity is at most 0.018, not worth a blur. The shadow below
        // ignores strength, so the corner card keeps it.
        if (strength > 0.05) {
            const double opacity = strength * (frame.theme.isNight ? 0.18 : 0.36);
            blurred(painter, 0.2 * side, [&](QPainter &layer) {
                layer.fillPath(shape.translated(0, 0.03 * side), faded(frame.accentTint, opacity));
            });
        }
        blurred(painter, 0.06 * side, [&](QPainter &layer) {
            layer.fillPath(shape.translated(0, 0.025 * side), QColor::fromRgbF(0, 0, 0, 0.55f));
        });
        return;
    }

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Intersecting keeps a clip the caller has set.
    painter.setClipPath(shape, Qt::IntersectClip);
    // Asks for the largest side, not the current one: the side changes on every frame of the
    // glide, and each new value would decode the artwork again.
    const QImage art = coverCopy(info.artwork, largest * painter.deviceTransform().m11());
    if (!art.isNull()) {
        QImage picture = art;
        if (frame.theme.isNight) {
            // Night draws the art in the palette's ink, without colour.
            picture = picture.convertToFormat(QImage::Format_Grayscale8)
                          .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            // Multiplying the grey picture by an opaque ink turns white into the ink and leaves
            // black black. The conversions above made a new image, so the kept copy stays in
            // colour.
            QPainter tint(&picture);
            tint.setCompositionMode(QPainter::CompositionMode_Multiply);
            tint.fillRect(picture.rect(), frame.ink);
        }
        // The larger ratio fills the square and the clip cuts the rest: 450 by 300 on a side of 90
        // is drawn 135 by 90, losing 22.5 at either end.
        const double scale = std::max(side / picture.width(), square.height() / picture.height());
        const QSizeF drawn(picture.width() * scale, picture.height() * scale);
        painter.drawImage(QRectF(square.center() - QPointF(drawn.width() / 2, drawn.height() / 2),
                                 drawn),
                          picture);
    } else {
        // Also reached when there is artwork that could not be decoded.
        painter.fillPath(shape, faded(frame.ink, 0.12));
        const double note = 0.35 * side;
        Symbols::draw(painter,
                      QRectF(square.center() - QPointF(note / 2, note / 2), QSizeF(note, note)),
                      QStringLiteral("music.note"),
                      faded(frame.ink, 0.6));
    }
    painter.restore();
    // The outline is drawn after the clip is gone, since the clip would cut off the outer half of
    // its stroke.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(faded(frame.ink, 0.18), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
    painter.restore();
}

void credit(QPainter &painter, const LyricFrame &frame, const Inputs &inputs)
{
    const double u = frame.unit;
    const double W = frame.size.width();
    const double H = frame.size.height();
    const double p = clamp01(inputs.presence);
    const double k = state(p, frame.still);
    painter.save();
    // Fades out to half presence and back in: 0.25 gives half opacity, 0.5 none, 0.75 half again.
    if (frame.still)
        painter.setOpacity(painter.opacity() * std::abs(2 * p - 1));

    const double margin = std::max(0.045 * u, 24.0);
    const double smallSide = std::max(0.064 * u, 44.0);
    const double largeSide = 0.34 * u;
    const QPointF smallCentre(margin + smallSide / 2, H - margin - smallSide / 2);
    const QPointF largeCentre(W / 2, 0.44 * H);
    const double textLeft = margin + smallSide + 14;
    const double largeBottom = 0.44 * H + 0.17 * u;

    // For a unit of 1000 the side runs from 340 to 64, and is 202 at k = 0.5.
    const double side = largeSide + (smallSide - largeSide) * k;
    const QPointF centre = largeCentre + (smallCentre - largeCentre) * k;
    // The glow's strength falls to nothing as the card reaches the corner. The larger side is
    // passed because the floor of 44 makes the corner card the bigger one when the unit is below
    // about 129.
    cover(painter,
          frame,
          inputs.info,
          QRectF(centre - QPointF(side / 2, side / 2), QSizeF(side, side)),
          1 - k,
          std::max(largeSide, smallSide));
    if (frame.soft) {
        painter.restore();
        return;
    }

    // The text is set once at its large size and then scaled, so its letters do not shift against
    // each other during the glide. Either end is also limited by the stage's width, 78 % large and
    // 28 % small. On a stage 1600 wide, a title of size 60 and width 600 goes from scale 1 to
    // 22/60, about 0.37.
    const auto line = [&](const QString &text,
                          double size,
                          QFont::Weight weight,
                          double smallSize,
                          const QColor &colour,
                          double yLarge,
                          double ySmall) {
        if (text.isEmpty())
            return;
        const QFont font = systemFont(size, weight);
        // The floor keeps the divisions below from dividing by zero when a text has no width.
        const double w = std::max(QFontMetricsF(font).horizontalAdvance(text), 1.0);
        const double large = std::min(0.78 * W / w, 1.0);
        const double small = std::min(0.28 * W / w, smallSize / size);
        const double scale = large + (small - large) * k;
        if (scale <= 0.001)
            return;
        const double y = yLarge + (ySmall - yLarge) * k;
        // This is the text's centre: the middle of the stage at k = 0, and at k = 1 half the
        // scaled width right of the text's left edge, so both lines end up aligned on the left.
        const double x = W / 2 + (textLeft + w * scale / 2 - W / 2) * k;
        scaledText(painter, text, font, colour, {x, y}, scale);
    };
    line(inputs.info.title,
         0.06 * u,
         QFont::Bold,
         std::max(0.022 * u, 14.0),
         frame.ink,
         largeBottom + 0.064 * u,
         smallCentre.y() - 0.017 * u);
    line(inputs.info.artist,
         0.036 * u,
         QFont::Medium,
         std::max(0.018 * u, 12.0),
         frame.softInk,
         largeBottom + 0.124 * u,
         smallCentre.y() + 0.007 * u);

    painter.setRenderHint(QPainter::Antialiasing);
    // Comes before the note, whose fade changes the painter's opacity and would dim the bar too.
    if (inputs.songFraction)
        drawBar(painter, frame, *inputs.songFraction, k);

    // The dots sit at the height of the note's centre, so a note takes their place.
    if (inputs.anticipation && k < 0.85 && !inputs.note) {
        const double a = *inputs.anticipation;
        const double R = std::max(0.007 * u, 3.0);
        const double y = largeBottom + 0.185 * u;
        const double fade = smoothstep(a / 0.15) * (1 - k);
        // Three full pulses while the anticipation runs from 0 to 1.
        const double phase = 6 * std::numbers::pi * a;
        painter.setPen(Qt::NoPen);
        for (int i = -1; i <= 1; ++i) {
            const int n = i + 1;
            // The dots light one after another: the first over 0 to 0.3, the second from 0.33 to
            // 0.63, the third from 0.67 to 0.97. With reduced motion they stay evenly lit and do
            // not pulse.
            const double lit = frame.still ? 0.8 : smoothstep((a - n / 3.0) / 0.3);
            const double pulse = frame.still ? 1 : 0.86 + 0.2 * std::sin(phase - 0.9 * n);
            const double radius = (0.78 + 0.28 * lit) * R * pulse;
            painter.setBrush(faded(pastel(frame), (0.24 + 0.72 * lit) * fade));
            painter.drawEllipse(QPointF(W / 2 + i * 3.8 * R, y), radius, radius);
        }
        painter.restore();
        return;
    }

    if (inputs.note && noteShows(k)) {
        // Multiplies the opacity already set, so the reduced-motion fade still applies.
        painter.setOpacity(painter.opacity() * (1 - k));
        scaledText(painter, *inputs.note, noteFont(frame), frame.softInk, noteCentre(frame), 1);
    }
    painter.restore();
}

// Repeats the conditions the credit draws the note under; a change to one must be made in the
// other. The rectangle uses the same font and centre, unscaled, as the note is drawn at scale 1.
std::optional<ShownNote> shownNote(const LyricFrame &frame, const Inputs &inputs)
{
    const double p = clamp01(inputs.presence);
    // A still stage fades the whole credit out at half presence.
    if (frame.soft || !inputs.note || !noteShows(state(p, frame.still))
        || (frame.still && std::abs(2 * p - 1) <= 0))
        return std::nullopt;
    const QFontMetricsF metrics(noteFont(frame));
    const double width = metrics.horizontalAdvance(*inputs.note);
    const QPointF centre = noteCentre(frame);
    return ShownNote{*inputs.note,
                     QRectF(centre.x() - width / 2,
                            centre.y() - metrics.height() / 2,
                            width,
                            metrics.height())};
}

QRectF songBarArea(const LyricFrame &frame, const Inputs &inputs)
{
    if (frame.soft || !inputs.songFraction)
        return {};
    const auto place = barPlace(frame, state(clamp01(inputs.presence), frame.still));
    return place ? place->first : QRectF();
}

void songBar(QPainter &painter, const LyricFrame &frame, const Inputs &inputs)
{
    if (frame.soft || !inputs.songFraction)
        return;
    const double p = clamp01(inputs.presence);
    painter.save();
    // The same opacity and state as in the credit, so the bar drawn alone matches the one drawn
    // there.
    if (frame.still)
        painter.setOpacity(painter.opacity() * std::abs(2 * p - 1));
    painter.setRenderHint(QPainter::Antialiasing);
    drawBar(painter, frame, *inputs.songFraction, state(p, frame.still));
    painter.restore();
}

void editorialClock(QPainter &painter,
                    const QSizeF &size,
                    double typeScale,
                    const QDateTime &moment,
                    ClockHours hours,
                    const QColor &ink)
{
    const QLocale locale;
    const ClockReading reading = ClockReading::at(moment,
                                                  twentyFour(hours, locale),
                                                  moment.timeZone());
    const QString time = reading.hour + u':' + reading.minute;
    const QString date = DateText::date(moment.date(), locale, QStringLiteral("EEEdMMM"));
    const double W = size.width();
    const double H = size.height();
    const double base = std::min(0.62 * W, H) * typeScale;
    const double dateY = std::max(0.075 * H, 48.0);
    // For a stage of 1600 by 1000 at type scale 1 the base is 992, the date's centre lies at 75
    // and the time's at about 126.6.
    const double timeY = dateY + std::max(0.052 * base, 28.0);

    QFont dateFont = systemFont(std::max(0.017 * base, 11.0), QFont::Medium);
    dateFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
    QFont timeFont(Fonts::Serif);
    timeFont.setPixelSize(qMax(1, qRound(std::max(0.068 * base, 30.0))));
    timeFont.setWeight(QFont::Light);

    // Laying out the text each frame cost more than the rest of the credit:
    // the clock is drawn once a minute into a kept picture.
    struct Kept
    {
        QString time;
        QString date;
        QSizeF size;
        double typeScale = 0;
        QRgb ink = 0;
        QImage picture;
        // Where the cropped picture goes, in the stage's coordinates.
        QPoint corner;
    };
    static Kept kept;
    // Everything the picture depends on is compared here; a new input to the drawing below must
    // join the key, or a stale clock stays on screen.
    if (kept.picture.isNull() || kept.time != time || kept.date != date || kept.size != size
        || kept.typeScale != typeScale || kept.ink != ink.rgba()) {
        // The time is centred on its height, so a full line height below that centre leaves room
        // to spare.
        const int bottom = int(std::ceil(timeY + QFontMetricsF(timeFont).height() + 2));
        // Only the columns around the two lines, with an em's room for
        // overhanging glyphs, are drawn on.
        const double reach = std::max(QFontMetricsF(dateFont).horizontalAdvance(date),
                                      QFontMetricsF(timeFont).horizontalAdvance(time))
                                 / 2
                             + timeFont.pixelSize();
        const int left = std::max(0, int(std::floor(W / 2 - reach)));
        const int right = std::min(int(std::ceil(W)), int(std::ceil(W / 2 + reach)));
        QImage band(QSize(std::max(1, right - left), std::max(1, bottom)),
                    QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the band is read and copied.
            QPainter inner(&band);
            inner.setRenderHint(QPainter::Antialiasing);
            inner.setRenderHint(QPainter::TextAntialiasing);
            // Lets both lines be placed in the stage's coordinates although the band starts at its
            // left column.
            inner.translate(-left, 0);
            scaledText(inner, date, dateFont, faded(ink, 0.42), {W / 2, dateY}, 1);
            scaledText(inner, time, timeFont, faded(ink, 0.68), {W / 2, timeY}, 1);
        }
        const QRect drawn = drawnBounds(band);
        // The corner adds the band's left column back to the crop's offset: with 700 and 12 the
        // picture is drawn at 712. The band starts at the stage's top, so the height needs no
        // shift.
        kept = {time,
                date,
                size,
                typeScale,
                ink.rgba(),
                drawn.isEmpty() ? QImage() : band.copy(drawn),
                drawn.topLeft() + QPoint(left, 0)};
    }
    if (!kept.picture.isNull())
        painter.drawImage(kept.corner, kept.picture);
}

} // namespace StageCredit
