#pragma once

#include "Shared/Agent.h"
#include "velmarch/Message.h"

#include <string_view>
#include <vector>

// The messages for one hook event, as the agent hands it on standard input.
// Input that is not an event the tool reports gives none.
std::vector<Message> hookMessages(Agent agent, std::string_view input);

// The title of an agent's job: its product name and the project folder's name.
// Prompts and tool input never go into it: the display is always on.
std::string hookTitle(Agent agent, std::string_view folder);

// A session or subagent id the application accepts: 1 to 100 bytes of
// printable ASCII without spaces.
bool isSessionId(std::string_view id);
