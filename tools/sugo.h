#pragma once
// What vemsa-bank says of itself: the short usage after a mistake, which names every
// command, and each command's own --help.

#include <optional>
#include <string>
#include <vector>

namespace vemsa::tool {

// One line per command, and where the details are.
extern const char* const kRovidHasznalat;

// The whole --help of the tool: every command with its arguments, and the source's lines.
std::string TeljesSugo();

// A command's --help ("build", "results report", …); nothing for an unknown one.
std::optional<std::string> Sugo(const std::string& parancs);

// Whether a command's own arguments ask for its help: -h or --help before any "--".
bool SugotKer(const std::vector<std::string>& args);

// Text on standard output: 0, or 1 when it cannot be written (said on standard error).
int KimenetreIr(const std::string& text);

}  // namespace vemsa::tool
