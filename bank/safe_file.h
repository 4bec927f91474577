#pragma once
// Saving a file so that no failure leaves it partial or lost: a temporary file in the
// target's folder, synced, renamed over the target, the folder synced. A symbolic link is
// written through (the link stays), an existing file's permissions and group are kept (the
// temporary is created readable by its owner alone and gets them before any data), no temporary
// is left behind on any failure (nor on SIGTERM, SIGINT or SIGHUP during the save), and an
// output that is one of the inputs is refused. Temporaries are named
// ".NAME.vemsa-HOST-PID-XXXXXX", so that a later save into the folder removes those of a
// run that was killed outright.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/progress.h"

namespace vemsa {

struct SaveResult {
    SaveResult() = default;
    SaveResult(bool ok_, std::string message_, std::vector<std::string> warnings_ = {})
        : ok(ok_), message(std::move(message_)), warnings(std::move(warnings_)) {}

    bool ok = true;
    std::string message;  // Hungarian, UTF-8: what failed and why; empty when ok
    // Hungarian, UTF-8: what a save that succeeded changed beyond the content (another
    // owner, another group) or did not reach (other hard links keep the old content).
    std::vector<std::string> warnings;
    bool cancelled = false;  // progress said stop before the rename: nothing changed
};

// Why `path` cannot be an output: it names (through any symbolic links) a folder, a pipe,
// a device or a socket. Nothing is opened, so a pipe cannot block. A regular file, a link
// to one or a new name gives nullopt. The message names the path and what it is.
std::optional<std::string> OutputNotAFile(const std::string& path);

// `inputs` are the files this output was made from: the same file under any path is
// refused before anything is written, and so is whatever OutputNotAFile refuses.
// progress hears of the bytes written and may stop the save until the rename, the point
// after which the new file stands; a stopped save removes its temporary and says so in
// `cancelled` (it throws nothing).
SaveResult SafeWrite(const std::string& path, std::string_view data,
                     const std::vector<std::string>& inputs = {}, const Progress& progress = {});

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
