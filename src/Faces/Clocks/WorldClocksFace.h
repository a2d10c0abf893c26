#pragma once

#include "Core/Clocks/ClockOptions.h"
#include "Core/Sky/Sky.h"
#include "Faces/Clocks/ClockTextLine.h"
#include "Faces/Clocks/ClockTimeline.h"
#include "Faces/Kit/PainterItem.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

class Defaults;
class DrawnParts;

// The Cities look of the World Clocks face: the local time and date large at
// the top, and one column per saved city with its sky, name, time and day.
// It changes at the turn of each minute and never shows seconds.
class WorldClocksFace final : public PainterItem
{
public:
    struct City
    {
        QString name;
        QTimeZone zone;

        friend bool operator==(const City &, const City &) = default;
    };

    // What one column shows.
    struct Column
    {
        QString id;
        QString name;
        QString time;
        QString day;
        Sky sky = Sky::Day;

        friend bool operator==(const Column &, const Column &) = default;
    };

    // The sizes of the layout, before any fitting.
    struct Metrics
    {
        qreal base = 0;
        qreal gap = 0;
        qreal column = 0;
        qreal spacing = 0;

        friend bool operator==(const Metrics &, const Metrics &) = default;
    };

    explicit WorldClocksFace(const QString &saved = {}, const ClockOptions &options = {});

    bool setSaved(const QString &saved); // false when nothing changed
    const QString &saved() const { return m_saved; }
    bool setOptions(const ClockOptions &options);
    const ClockOptions &options() const { return m_options; }

    static const QStringList &defaultIds();
    // The known zone ids of a saved list, in order; empty text means the
    // defaults. Only ids the system lists become zones.
    static QStringList ids(const QString &saved);
    static QList<City> cities(const QStringList &ids, const QTimeZone &excluding);
    // Calendar days from the local date to the city's date at the moment.
    static int dayOffset(const QDateTime &at, const QTimeZone &in, const QTimeZone &from);
    // "Today", "Tomorrow", "Yesterday", else the count of days in words.
    static QString dayName(int days, const QLocale &locale = QLocale());
    static Metrics metrics(const QSizeF &size, qreal typeScale, int cities);

    // The cities drawn at the moment, in the moment's own zone.
    QList<Column> columns(const QDateTime &moment) const;

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // At a minute's turn: only the times, days and skies that turn with it.
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override;

private:
    struct ColumnLines
    {
        ClockTextLine::Fit name;
        ClockTextLine::Fit time;
        ClockTextLine::Fit day;
    };

    struct Layout
    {
        ClockTextLine::Fit time;
        ClockTextLine::Fit date;
        qreal headerSpacing = 0;
        qreal spacing = 0;
        qreal pill = 0;
        qreal columnSpacing = 0;
        qreal columnWidth = 0;
        qreal gap = 0;
        QList<ColumnLines> columns;

        qreal headerHeight() const { return time.height() + headerSpacing + date.height(); }
        qreal columnHeight() const;
        qreal height() const;
        qreal rowWidth() const;
    };

    struct Caches
    {
        ClockTextLine name;
        ClockTextLine time;
        ClockTextLine day;
    };

    Layout layout(const QSizeF &size,
                  qreal typeScale,
                  const QString &time,
                  const QString &date,
                  const QList<Column> &columns) const;
    Layout layoutAt(qreal base,
                    qreal typeScale,
                    const QSizeF &size,
                    qreal width,
                    const QString &time,
                    const QString &date,
                    const QList<Column> &columns) const;
    // Lays the face out piece by piece, drawing when `parts` draws.
    void paintParts(DrawnParts &parts, const QRectF &bounds, const Environment &env) const;
    void drawHeader(DrawnParts &parts,
                    qreal top,
                    qreal centre,
                    const Layout &layout,
                    const Environment &env) const;
    void drawColumns(DrawnParts &parts,
                     qreal top,
                     qreal centre,
                     const Layout &layout,
                     const QList<Column> &columns,
                     const Environment &env) const;

    QString m_saved;
    ClockOptions m_options;
    ClockTextLine m_time;
    ClockTextLine m_date;
    mutable QList<Caches> m_columns;
};
