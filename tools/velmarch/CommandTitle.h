#pragma once

#include <span>
#include <string>

// The title of a command run through the tool: its name and up to two plain
// words after it ("cargo build --release" is "cargo build").
std::string commandTitle(std::span<const std::string> words);
