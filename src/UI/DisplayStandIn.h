#pragma once

#include "Core/SystemClock.h"
#include "Faces/Environment.h"
#include "UI/StandInFaceItem.h"

#include <QWidget>

class BoundaryTimer;
class Defaults;
class FaceStore;

// The display's content until the display root view lands: the current
// face's title, and the time on the clock face, in the chosen palette. Each
// tick repaints only the time.
class DisplayStandIn final : public QWidget
{
    Q_OBJECT

public:
    DisplayStandIn(FaceStore &store, Defaults &defaults, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void schedule();

    FaceStore &m_store;
    Defaults &m_defaults;
    SystemClock m_clock;
    BoundaryTimer *m_timer;
    StandInFaceItem m_item;
    Environment m_env;
};
