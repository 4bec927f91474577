#pragma once
// Where a long task stands, for a window that shows it and may stop it. A task takes an
// optional Progress and reports every few thousand items; absent, it costs a test.

#include <cstdint>
#include <functional>

namespace vemsa {

// Work done of the total, in the task's own unit; false asks the task to stop.
using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// What a task that was asked to stop throws, after undoing what it made.
struct Cancelled {};

// Reports to progress when there is one; throws Cancelled when it says stop.
inline void Report(const Progress* progress, std::uint64_t done, std::uint64_t total) {
    if (progress && *progress && !(*progress)(done, total)) throw Cancelled{};
}

}  // namespace vemsa
