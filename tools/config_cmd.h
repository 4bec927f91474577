#pragma once
// `vemsa-bank config`: the effective vemsa.conf settings and the file each came from.

#include <string>
#include <vector>

namespace vemsa::tool {

// The arguments after the command word; returns the tool's exit status.
int Config(const std::vector<std::string>& args);

}  // namespace vemsa::tool
