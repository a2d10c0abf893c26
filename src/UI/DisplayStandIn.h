#pragma once

#include "Core/SystemClock.h"

#include <QWidget>

class Defaults;
class FaceStore;
class ItemHost;

// The display's content until the display root view lands: the current
// face's title, and the time on the clock face, in the chosen palette.
class DisplayStandIn final : public QWidget
{
    Q_OBJECT

public:
    DisplayStandIn(FaceStore &store, Defaults &defaults, QWidget *parent = nullptr);

private:
    void refresh();

    FaceStore &m_store;
    Defaults &m_defaults;
    SystemClock m_clock;
    ItemHost *m_host;
};
