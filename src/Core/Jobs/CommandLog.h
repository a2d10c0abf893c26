#pragma once

#include <QLoggingCategory>

// "velmarch.command": calls from the tool, agent hooks and second launches.
Q_DECLARE_LOGGING_CATEGORY(lcCommand)
