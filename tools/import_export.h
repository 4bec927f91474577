#pragma once
// `vemsa-bank import` and `vemsa-bank export`: questions in and out through the formats
// library. Each returns the tool's exit status.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bank/safe_file.h"

namespace vemsa::tool {

// The arguments after the command word.
int Import(const std::vector<std::string>& args);
int Export(const std::vector<std::string>& args);

// Their part of the tool's --help.
std::string ImportExportUsage();

// A message may quote what a file holds (a column's name, a question's text): control
// characters and malformed UTF-8 are shown escaped, so that a file cannot drive the terminal.
std::string Printable(std::string_view utf8);

// What a save changed beyond the content (another owner, other hard links), on standard error.
void PrintWarnings(const SaveResult& saved);

// Diagnostics printed for one file; the rest are counted, so that a file of garbage does
// not bury the terminal.
constexpr std::size_t kMaxPrinted = 50;

}  // namespace vemsa::tool
