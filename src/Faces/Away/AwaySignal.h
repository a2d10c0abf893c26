#pragma once

#include <QList>
#include <QString>

// How the away face shows that a job needs a look: the whole face takes the
// state colour, or a glow breathes along its edges. Stored by raw value.
enum class AwaySignal { Flood, Halo };

const QList<AwaySignal> &allAwaySignals();
QString rawValue(AwaySignal signal);
// A missing or unknown stored value reads as flood.
AwaySignal awaySignalNamed(const QString &raw);
