/*
 * Shows the local time and date over a row of city columns. The saved text becomes ids, then
 * cities, then the texts of the columns; layout fits those texts to the face, and drawHeader and
 * drawColumns place them. Painting and finding what a minute's turn changes both run through
 * paintParts, so the pieces compared are the pieces drawn. Fonts, pill and spacings derive from a
 * single base size, which is lowered up to four times while the stack is too tall.
 */
#include "Faces/Clocks/WorldClocksFace.h"

#include "Core/Clocks/ClockHours.h"
#include "Core/Clocks/ClockReading.h"
#include "Core/Clocks/WorldCities.h"
#include "Core/Settings/Defaults.h"
#include "Core/Time/DateText.h"
#include "Faces/Clocks/SkyPill.h"
#include "Faces/Kit/DrawnParts.h"
#include "Faces/Kit/DrawnTexts.h"
#include "Faces/Kit/Environment.h"
#include "Faces/Kit/Fonts.h"

#include <QPainter>

#include <algorithm>

namespace {

// Inset is kept free on each side as a share of the face, and Bleed on top of it in the painter's
// units: a width of 1000 leaves 1000 * 0.92 - 2 = 918. PillShare is the pill's height as a share
// of the base size.
constexpr qreal Inset = 0.04;
constexpr qreal MinimumScale = 0.5;
constexpr qreal Bleed = 1.0;
constexpr qreal PillShare = 0.16;

// A line of clock text from its cache, its baseline starting at the point,
// as one piece.
void drawLine(DrawnParts &parts,
              const ClockTextLine &cache,
              const QPointF &baselineStart,
              const ClockTextLine::Fit &line,
              const QColor &colour)
{
    // The text box runs from the ascent above the baseline down the line's full height. Its key is
    // made from text, colour and font, so a new minute shows up as a changed piece; nothing is
    // drawn when add returns no painter.
    const QRectF rect(baselineStart.x(), baselineStart.y() - line.ascent, line.width, line.height());
    if (QPainter *painter = parts.add(rect, DrawnParts::key(line.text, colour, line.font)))
        cache.draw(*painter, baselineStart, line, colour);
}

} // namespace

WorldClocksFace::WorldClocksFace(const QString &saved, const ClockOptions &options)
    : m_saved(saved)
    , m_options(options)
{
    Fonts::registerAll();
}

bool WorldClocksFace::setSaved(const QString &saved)
{
    if (m_saved == saved)
        return false;
    m_saved = saved;
    return true;
}

bool WorldClocksFace::setOptions(const ClockOptions &options)
{
    if (m_options == options)
        return false;
    m_options = options;
    return true;
}

const QStringList &WorldClocksFace::defaultIds()
{
    static const QStringList ids = {QStringLiteral("America/New_York"),
                                    QStringLiteral("Europe/London"),
                                    QStringLiteral("Asia/Tokyo"),
                                    QStringLiteral("Australia/Sydney")};
    return ids;
}

QStringList WorldClocksFace::ids(const QString &saved)
{
    // Only empty text stands for the defaults. A list that is not empty but names no known zone,
    // such as ",", gives no ids, and the header stands alone. Duplicates stay.
    if (saved.isEmpty())
        return defaultIds();
    QStringList result;
    // Pieces are not trimmed: " Europe/Paris" is no zone id.
    for (const QString &piece : saved.split(u',', Qt::SkipEmptyParts)) {
        if (WorldCities::zone(piece))
            result.append(piece);
    }
    return result;
}

QList<WorldClocksFace::City> WorldClocksFace::cities(const QStringList &ids,
                                                     const QTimeZone &excluding)
{
    QList<City> result;
    for (const QString &id : ids) {
        const std::optional<QTimeZone> zone = WorldCities::zone(id);
        // Compared by id, not by offset: a city that merely shares the local time keeps its
        // column.
        if (!zone || zone->id() == excluding.id())
            continue;
        // "America/Argentina/Buenos_Aires" is shown as "Buenos Aires"; an id without a slash is
        // shown whole.
        const QStringList pieces = id.split(u'/', Qt::SkipEmptyParts);
        QString name = pieces.isEmpty() ? id : pieces.last();
        result.append({name.replace(u'_', u' '), *zone});
    }
    return result;
}

int WorldClocksFace::dayOffset(const QDateTime &at, const QTimeZone &in, const QTimeZone &from)
{
    if (!at.isValid())
        return 0;
    // Compares calendar dates, not hours: at 23:00 on a winter Monday in London it is 08:00 on
    // Tuesday in Tokyo, which gives 1 from London and -1 from Tokyo.
    return int(at.toTimeZone(from).date().daysTo(at.toTimeZone(in).date()));
}

QString WorldClocksFace::dayName(int days, const QLocale &locale)
{
    return DateText::relativeDays(days, locale);
}

WorldClocksFace::Metrics WorldClocksFace::metrics(const QSizeF &size, qreal typeScale, int cities)
{
    const qreal w = size.width();
    const qreal h = size.height();
    Metrics result;
    // The height caps the base even at large type. A face of 1000 by 500 at scale 1 gives min(170,
    // 200) = 170, and with four cities a gap of min(35, 40.8) = 35, a column of min(203.75, 153) =
    // 153 and a spacing of min(55, 59.5) = 55.
    result.base = qMin(h * 0.34, typeScale * qMin(h * 0.34, w * 0.2));
    // At least one, so the division below is defined with no cities.
    const int n = qMax(1, cities);
    result.gap = qMin(w * 0.035, (cities < 5 ? 0.24 : 0.14) * result.base);
    result.column = qMin(qMax<qreal>(0, (w * 0.92 - (n - 1) * result.gap) / n), 0.9 * result.base);
    result.spacing = qMin(h * (typeScale > 1 ? 0.07 : 0.11), 0.35 * result.base);
    return result;
}

QList<WorldClocksFace::Column> WorldClocksFace::columns(const QDateTime &moment) const
{
    if (!moment.isValid())
        return {};
    const QLocale locale;
    const bool hours24 = twentyFour(m_options.hours, locale);
    // The moment's own zone is both the one left out of the columns and the one the day names are
    // counted from.
    const QTimeZone local = moment.timeZone();
    QList<Column> result;
    for (const City &city : cities(ids(m_saved), local)) {
        const QDateTime there = moment.toTimeZone(city.zone);
        result.append({QString::fromUtf8(city.zone.id()),
                       city.name,
                       ClockReading::at(moment, hours24, city.zone).text(false),
                       dayName(dayOffset(moment, city.zone, local), locale),
                       skyAtHour(there.time().hour())});
    }
    return result;
}

Redraw WorldClocksFace::nextRedraw(const Environment &) const
{
    return ClockTimeline::everyMinute().redraw();
}

void WorldClocksFace::paint(QPainter &painter, const QRectF &bounds, const Environment &env) const
{
    DrawnParts parts(&painter);
    paintParts(parts, bounds, env);
}

QRegion WorldClocksFace::dirtyRegion(const QRectF &bounds, const Environment &env) const
{
    return DrawnParts::minuteTurn(bounds, env, [&](DrawnParts &parts, const Environment &at) {
        paintParts(parts, bounds, at);
    });
}

void WorldClocksFace::paintParts(DrawnParts &parts,
                                 const QRectF &bounds,
                                 const Environment &env) const
{
    // Everything below is read from this one entry, so the header and the columns cannot tell
    // different minutes.
    const QDateTime entry = ClockTimeline::everyMinute().entry(env.moment());
    if (!entry.isValid() || bounds.isEmpty())
        return;
    const QLocale locale;
    const QString time
        = ClockReading::at(entry, twentyFour(m_options.hours, locale), entry.timeZone()).text(false);
    const QList<Column> shown = columns(entry);
    const Layout lines = layout(bounds.size(),
                                env.faceTypeScale,
                                time,
                                ClockTimeline::longDate(entry.date(), locale),
                                shown);
    const qreal top = bounds.center().y() - lines.height() / 2;
    drawHeader(parts, top, bounds.center().x(), lines, env);
    drawColumns(parts,
                top + lines.headerHeight() + lines.spacing,
                bounds.center().x(),
                lines,
                shown,
                env);
}

qreal WorldClocksFace::Layout::columnHeight() const
{
    qreal text = 0;
    // The tallest column sets the height of the row. The three spacings lie under the pill, the
    // name and the time.
    for (const ColumnLines &column : columns)
        text = qMax(text, column.name.height() + column.time.height() + column.day.height());
    return pill + 3 * columnSpacing + text;
}

qreal WorldClocksFace::Layout::height() const
{
    // With no city the header stands alone.
    return columns.isEmpty() ? headerHeight() : headerHeight() + spacing + columnHeight();
}

qreal WorldClocksFace::Layout::rowWidth() const
{
    const qsizetype n = columns.size();
    // No gap follows the last column: four of 153 with gaps of 35 take 717. An empty row must not
    // come out as minus one gap.
    return n == 0 ? 0 : n * columnWidth + (n - 1) * gap;
}

WorldClocksFace::Layout WorldClocksFace::layout(const QSizeF &size,
                                                qreal typeScale,
                                                const QString &time,
                                                const QString &date,
                                                const QList<Column> &columns) const
{
    const qreal width = size.width() * (1 - 2 * Inset) - 2 * Bleed;
    // The page reaches past the screen and drifts: the stack keeps the same
    // margin from its top and bottom as from its sides.
    const qreal height = size.height() * (1 - 2 * Inset) - 2 * Bleed;
    // Only the base is taken from metrics; layoutAt works out gap, column and spacing again from
    // each lowered base.
    qreal base = metrics(size, typeScale, int(columns.size())).base;
    Layout result = layoutAt(base, typeScale, size, width, time, date, columns);
    // Keep the whole stack inside the face, whatever the fonts' line heights.
    for (int attempt = 0; attempt < 4 && result.height() > height && base > 1; ++attempt) {
        // The 2 % extra helps where parts do not shrink in step with the base, such as a spacing
        // capped by the face. A stack of 500 in a height of 400 takes a base of 170 to 170 * 0.8 *
        // 0.98 = 133.28.
        base *= height / result.height() * 0.98;
        result = layoutAt(base, typeScale, size, width, time, date, columns);
    }
    return result;
}

WorldClocksFace::Layout WorldClocksFace::layoutAt(qreal base,
                                                  qreal typeScale,
                                                  const QSizeF &size,
                                                  qreal width,
                                                  const QString &time,
                                                  const QString &date,
                                                  const QList<Column> &columns) const
{
    using Digits = ClockTextLine::Digits;
    const ClockFont face = m_options.font;
    const qsizetype n = columns.size();
    Layout result;
    result.time = ClockTextLine::fit(clockFont(face, ClockTextRole::Time, base, QFont::DemiBold),
                                     time,
                                     width,
                                     MinimumScale,
                                     Digits::Fixed);
    result.date
        = ClockTextLine::fit(clockFont(face, ClockTextRole::Detail, 0.18 * base, QFont::Medium),
                             date,
                             width,
                             MinimumScale,
                             Digits::Fixed);
    result.headerSpacing = 0.05 * base;
    result.spacing = qMin(size.height() * (typeScale > 1 ? 0.07 : 0.11), 0.35 * base);
    result.pill = PillShare * base;
    result.columnSpacing = 0.05 * base;
    result.gap = qMin(size.width() * 0.035, (n < 5 ? 0.24 : 0.14) * base);
    // Returns before the divisions by n; the empty column list is what height() goes by.
    if (n == 0)
        return result;

    const QFont nameFont = clockFont(face, ClockTextRole::Detail, 0.15 * base, QFont::Medium);
    const QFont timeFont = clockFont(face, ClockTextRole::Time, 0.25 * base, QFont::DemiBold);
    const QFont dayFont = clockFont(face, ClockTextRole::Detail, 0.14 * base, QFont::Medium);
    // The preferred width: 918 wide, base 170 and four cities give min(203.25, 153) = 153.
    const qreal column = qMin(qMax<qreal>(0, (width - (n - 1) * result.gap) / n), 0.9 * base);
    // A column is at least `column` wide and grows for its texts while the
    // row still fits; past that its texts shrink.
    qreal natural = qMax(column, 2.4 * result.pill);
    // One width serves all columns, set by the widest text in any of them; time and day are
    // measured with the same Digits::Fixed they are fitted with.
    for (const Column &c : columns) {
        natural = qMax(natural, ClockTextLine::measure(nameFont, c.name).width);
        natural = qMax(natural, ClockTextLine::measure(timeFont, c.time, Digits::Fixed).width);
        natural = qMax(natural, ClockTextLine::measure(dayFont, c.day, Digits::Fixed).width);
    }
    // With the 153 above, a name 180 wide widens every column to 180, while one 230 wide stops
    // them at 203.25 and is itself fitted to that.
    result.columnWidth = qMin(natural, qMax<qreal>(0, (width - (n - 1) * result.gap) / n));
    for (const Column &c : columns) {
        result.columns.append(
            {ClockTextLine::fit(nameFont, c.name, result.columnWidth, MinimumScale),
             ClockTextLine::fit(timeFont, c.time, result.columnWidth, MinimumScale, Digits::Fixed),
             ClockTextLine::fit(dayFont, c.day, result.columnWidth, MinimumScale, Digits::Fixed)});
    }
    return result;
}

void WorldClocksFace::drawHeader(
    DrawnParts &parts, qreal top, qreal centre, const Layout &layout, const Environment &env) const
{
    drawLine(parts,
             m_time,
             QPointF(centre - layout.time.width / 2, top + layout.time.ascent),
             layout.time,
             env.theme.primary.toColor());
    const qreal dateBaseline = top + layout.time.height() + layout.headerSpacing
                               + layout.date.ascent;
    drawLine(parts,
             m_date,
             QPointF(centre - layout.date.width / 2, dateBaseline),
             layout.date,
             env.theme.secondary.toColor());
}

void WorldClocksFace::drawColumns(DrawnParts &parts,
                                  qreal top,
                                  qreal centre,
                                  const Layout &layout,
                                  const QList<Column> &columns,
                                  const Environment &env) const
{
    const qsizetype n = layout.columns.size();
    // m_columns[i] is indexed below, so there must be one set of caches per column. Resizing only
    // when the count changes leaves them in place from one minute to the next.
    if (m_columns.size() != n)
        m_columns.resize(n);
    const QColor primary = env.theme.primary.toColor();
    const QColor secondary = env.theme.secondary.toColor();
    const qreal left = centre - layout.rowWidth() / 2;
    for (qsizetype i = 0; i < n; ++i) {
        // `columns` must be the list the layout was made from: both are read with the same index.
        const ColumnLines &lines = layout.columns.at(i);
        const qreal middle = left + i * (layout.columnWidth + layout.gap) + layout.columnWidth / 2;
        const SkyPill pill{columns.at(i).sky, layout.pill};
        // The pill's key is its sky and size, so it stays the same piece until the city's sky
        // changes or the layout resizes it.
        const QRectF pillRect(QPointF(middle - pill.extent().width() / 2, top), pill.extent());
        if (QPainter *painter = parts.add(pillRect, qHashMulti(0, int(pill.sky), pill.size)))
            pill.paint(*painter, pillRect.topLeft(), env.theme);
        // A reader hears a city's column together, as it is drawn, not the
        // row of names, then the row of times.
        if (QPainter *painter = parts.painter()) {
            // The group box takes the widest of the column and its lines, so no line sticks out of
            // it at the sides.
            const qreal width = std::max(
                {layout.columnWidth, lines.name.width, lines.time.width, lines.day.width});
            DrawnTexts::group(*painter,
                              QRectF(middle - width / 2, top, width, layout.columnHeight()));
        }
        // y is the top of the next line; each step adds that line's height and one spacing, in the
        // order columnHeight() adds them up.
        qreal y = top + layout.pill + layout.columnSpacing;
        drawLine(parts,
                 m_columns[i].name,
                 QPointF(middle - lines.name.width / 2, y + lines.name.ascent),
                 lines.name,
                 secondary);
        y += lines.name.height() + layout.columnSpacing;
        drawLine(parts,
                 m_columns[i].time,
                 QPointF(middle - lines.time.width / 2, y + lines.time.ascent),
                 lines.time,
                 primary);
        y += lines.time.height() + layout.columnSpacing;
        drawLine(parts,
                 m_columns[i].day,
                 QPointF(middle - lines.day.width / 2, y + lines.day.ascent),
                 lines.day,
                 secondary);
    }
}
