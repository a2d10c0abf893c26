#pragma once

#include "Core/Jobs/Job.h"
#include "Faces/Kit/PainterItem.h"

#include <QList>
#include <QString>

class JobStore;

// How many tracked jobs stand in each state: five tiles, each number in its
// state's colour.
class JobsWidget final : public PainterItem
{
public:
    struct Tile
    {
        QString title;
        int count = 0;
        JobState state = JobState::Running;

        friend bool operator==(const Tile &, const Tile &) = default;
    };

    // Not owned; outlives the widget. None shows every tile at 0.
    explicit JobsWidget(const JobStore *jobs);

    // Running, Need you, Done, Finished, Failed, always all five.
    static QList<Tile> tiles(const QList<Job> &jobs);

    void paint(QPainter &painter, const QRectF &bounds, const Environment &env) const override;
    Redraw nextRedraw(const Environment &) const override { return Redraw::Never; }

private:
    const JobStore *m_jobs;
};
