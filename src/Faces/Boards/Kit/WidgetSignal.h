#pragma once

#include "Core/Jobs/JobState.h"
#include "Core/Look/Theme.h"

// The colour of a job's state on a widget. Running keeps the accent; a night
// theme shows the other states in its primary colour, and a light theme
// darkens them until they read on its background.
RGB signal(JobState state, const Theme &theme);
