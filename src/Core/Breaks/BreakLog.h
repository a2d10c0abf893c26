#pragma once

#include <QLoggingCategory>

// "velmarch.breaks": the scheduler's phases and the break windows.
Q_DECLARE_LOGGING_CATEGORY(lcBreaks)
