#pragma once
// Saving a file so that no failure leaves it partial or lost: a temporary file in the
// target's folder, synced, renamed over the target, the folder synced. A symbolic link is
// written through (the link stays), an existing file's permissions are kept, no temporary
// is left behind on any failure (nor on SIGTERM, SIGINT or SIGHUP during the save), and an
// output that is one of the inputs is refused. Temporaries are named
// ".NAME.vemsa-HOST-PID-XXXXXX", so that a later save into the folder removes those of a
// run that was killed outright.

#include <string>
#include <string_view>
#include <vector>

namespace vemsa {

struct SaveResult {
    bool ok = true;
    std::string message;  // Hungarian, UTF-8: what failed and why; empty when ok
};

// `inputs` are the files this output was made from: the same file under any path is
// refused before anything is written. A device or a pipe as target (/dev/null, /dev/full,
// /dev/stdout) is written directly: it cannot be replaced.
SaveResult SafeWrite(const std::string& path, std::string_view data,
                     const std::vector<std::string>& inputs = {});

// The reason of a failed write, in Hungarian: "megtelt a lemez", "a fájlrendszer csak
// olvasható"...
std::string WriteFailureReason(int err);

namespace safe_file_testing {
// The steps of a save where a test can make the system fail.
enum class Step { Create, Write, Sync, Rename, SyncFolder };
// Called before each step; a non-zero return is taken as that step's errno. nullptr: none.
using Fault = int (*)(Step);
void SetFault(Fault fault);
}  // namespace safe_file_testing

}  // namespace vemsa
