#pragma once

#include "Shared/Agent.h"
#include "velmarch/Message.h"

#include <cstddef>
#include <string_view>
#include <vector>

// The messages for one hook event, as the agent hands it on standard input.
// Input that is not an event the tool reports gives none. Titles name the
// product and the project folder; prompts and tool input never show, as the
// display is always on.
// More hook input than this is not a hook event: it is read no further.
inline constexpr std::size_t MaxHookInput = 64 << 20;

std::vector<Message> hookMessages(Agent agent, std::string_view input);
