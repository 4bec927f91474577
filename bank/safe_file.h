#pragma once
// Saving a file so that no failure leaves it partial or lost: a temporary file in the
// target's folder, synced, renamed over the target, the folder synced. A symbolic link is
// written through (the link stays), an existing file's permissions are kept, no temporary
// is left behind on any failure, and an output that is one of the inputs is refused.

#include <string>
#include <string_view>
#include <vector>

namespace vemsa {

struct SaveResult {
    bool ok = true;
    std::string message;  // Hungarian, UTF-8: what failed and why; empty when ok
};

// `inputs` are the files this output was made from: the same file under any path is
// refused before anything is written.
SaveResult SafeWrite(const std::string& path, std::string_view data,
                     const std::vector<std::string>& inputs = {});

}  // namespace vemsa
