#pragma once
// The teacher's commands on the school's results server: registering the bank it grades by
// (`results bank`), and voiding a result or taking that back (`results void`, `results unvoid`).

#include <string>
#include <vector>

namespace vemsa::tool {

// The arguments from the sub-command's word on; returns the tool's exit status.
int ResultsBank(const std::vector<std::string>& args);
int ResultsVoid(const std::vector<std::string>& args, bool ervenytelen);

extern const char* const kResultsSzerverUsage;

}  // namespace vemsa::tool
