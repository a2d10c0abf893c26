#pragma once

#include "Core/Calendar/Agenda.h"
#include "Core/Calendar/CalendarTypes.h"
#include "Faces/Kit/PainterItem.h"

#include <QFont>
#include <QLocale>
#include <QStringList>

class CalendarModel;
class DrawnParts;

// The Schedule look of the Calendar face: the next event of today large,
// the rest of today and tomorrow below, the due reminders on the right, or
// a message. It keeps the calendar model following while it is current.
class CalendarFace final : public PainterItem
{
public:
    // What the board draws, masked already when names are hidden.
    struct Board
    {
        CalendarAccess access = CalendarAccess::Denied;
        QList<CalEvent> events;
        QList<CalReminder> reminders;
    };

    // The model is not owned and outlives the face; none reads as no access.
    explicit CalendarFace(CalendarModel *model, QLocale locale = QLocale());
    ~CalendarFace() override;

    bool setHidesNames(bool hides); // false when nothing changed
    Board board() const;
    static Board masked(Board board);

    // The agenda's sizes for a height and type scale.
    struct Counts
    {
        int rows = 1;
        int reminders = 1;
    };
    static Counts counts(qreal height, qreal typeScale);
    // The due label of a reminder: "Overdue", its time, or "Today".
    static QString dueLabel(const CalReminder &reminder,
                            const QDateTime &now,
                            const QLocale &locale);
    // A message's detail in lines: two, cut at the space nearest its middle,
    // when one would shrink below three quarters of the font's size.
    static QStringList detailLines(const QString &detail, const QFont &font, qreal width);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &env) const override;
    // At a minute's turn: only the lines that turn with it.
    QRegion dirtyRegion(const QRectF &bounds, const Environment &env) const override;
    // The agenda line by line, each event row one element of its time and
    // title; none for a message, which reads as drawn.
    std::vector<AccessiblePart> accessibleParts(const QRectF &bounds,
                                                const Environment &env) const override;

private:
    void follow(bool showing) const;
    // Lays the face out piece by piece, drawing when `parts` draws; the
    // agenda's elements for a reader go to `reading` when given.
    void paintParts(DrawnParts &parts,
                    const QRectF &bounds,
                    const Environment &env,
                    std::vector<AccessiblePart> *reading = nullptr) const;
    void paintMessage(DrawnParts &parts,
                      const QRectF &bounds,
                      const Environment &env,
                      const QString &title,
                      const QString &detail,
                      bool button) const;
    void paintAgenda(DrawnParts &parts,
                     const QRectF &bounds,
                     const Environment &env,
                     const Board &board,
                     std::vector<AccessiblePart> *reading) const;

    CalendarModel *m_model;
    QLocale m_locale;
    bool m_hidesNames = false;
    mutable bool m_following = false;
    mutable QString m_logged;
};
