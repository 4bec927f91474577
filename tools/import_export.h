#pragma once
// `vemsa-bank import` and `vemsa-bank export`: questions in and out through the formats
// library. Each returns the tool's exit status.

#include <string>
#include <vector>

namespace vemsa::tool {

// The arguments after the command word.
int Import(const std::vector<std::string>& args);
int Export(const std::vector<std::string>& args);

extern const char* const kImportExportUsage;

}  // namespace vemsa::tool
