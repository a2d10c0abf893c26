#pragma once

#include <string_view>

// What the tool and the terminal source both know of the words of a command
// line, when they name the work it does.
namespace CommandWords {

// A wrapper runs the command after it: "nice -n 10 make" runs make.
bool isWrapper(std::string_view name);
// Whether the wrapper's option takes the next word as its value, which is
// part of the wrapper, never the command.
bool takesValue(std::string_view wrapper, std::string_view option);
// An interpreter's script or code names the work better than the
// interpreter; any "python…" is one too.
bool isInterpreter(std::string_view name);

} // namespace CommandWords
