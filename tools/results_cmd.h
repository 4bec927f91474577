#pragma once
// `vemsa-bank results`: the recorded results as a table, or exported as CSV or XLSX.

#include <string>
#include <vector>

namespace vemsa::tool {

// The arguments after the command word; returns the tool's exit status.
int Results(const std::vector<std::string>& args);

extern const char* const kResultsUsage;

}  // namespace vemsa::tool
