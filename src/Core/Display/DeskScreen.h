#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

class Defaults;

// One connected screen as offered for the desk display.
struct DeskScreen
{
    QString id; // stable across reconnections
    QString name;

    // An upper-case name-based UUID of the monitor's maker, model and serial;
    // the connector's name when the monitor does not say who it is.
    static QString stableID(const QString &manufacturer,
                            const QString &model,
                            const QString &serial,
                            const QString &connector);

    // An older choice stored by name moves to "displayUUID" once.
    static void migrateSelection(Defaults &defaults, const QList<DeskScreen> &connected);

    friend bool operator==(const DeskScreen &, const DeskScreen &) = default;
};

// The connected screens in the platform's order, and the choice among them.
struct ScreenLayout
{
    struct Screen
    {
        DeskScreen screen;
        QRect frame;
    };
    QList<Screen> screens;
    qsizetype primary = 0;
    QPoint pointer;

    // Indexes into screens; none when nothing applies.
    std::optional<qsizetype> chosen(const Defaults &defaults) const;
    std::optional<qsizetype> target(const Defaults &defaults) const;
    std::optional<qsizetype> permanent(const Defaults &defaults) const;
};
