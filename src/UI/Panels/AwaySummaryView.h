#pragma once

#include "Core/Jobs/Job.h"
#include "Faces/Kit/PainterItem.h"

#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

// The content of the "While you were away" panel: a heading, the first six
// jobs and a line for the rest. A click on a job whose program is known
// opens it; a click anywhere else closes the panel. Times are measured to
// the moment the panel was made and do not advance.
class AwaySummaryView final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Width = 400;
    static constexpr int MaxRows = 6;

    struct Layout
    {
        QRectF heading;
        QList<QRectF> rows;
        QRectF more; // empty without a more line
        int height = 0;
    };

    AwaySummaryView(QList<Job> jobs,
                    QDateTime now,
                    std::function<void()> onClose,
                    std::function<void(const JobHost &)> onOpen,
                    QWidget *parent = nullptr);

    static Layout layout(qsizetype jobs);
    // "Failed · exit 1 · took 2m 5s".
    static QString caption(const Job &job, const QDateTime &now);

    const QList<Job> &jobs() const { return m_jobs; }
    std::optional<QString> hovered() const { return m_hovered; }
    // The row under a point; none off the rows.
    std::optional<qsizetype> rowAt(const QPointF &point) const;
    // Acts as a click at the point would.
    void clickAt(const QPointF &point);
    // What a click outside the jobs, or the accessibility action, does.
    void closeRequested();
    // The heading, the rows and the more line as a screen reader reads them.
    std::vector<AccessiblePart> accessibleParts() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void drawRow(QPainter &painter, const QRectF &rect, const Job &job) const;
    static QString heading();
    QString moreLine() const;

    QList<Job> m_jobs;
    QDateTime m_now;
    std::function<void()> m_onClose;
    std::function<void(const JobHost &)> m_onOpen;
    std::optional<QString> m_hovered;
};
