#include "bank/file_format.h"

#include <algorithm>
#include <atomic>

namespace vemsa::bankfile {

namespace {
std::atomic<std::uint64_t> g_maxSize{0};
}  // namespace

std::uint64_t MaxSize() {
    const auto m = g_maxSize.load();
    return m ? std::min(m, kMaxSize) : kMaxSize;
}

}  // namespace vemsa::bankfile

namespace vemsa::bankfile_testing {
void SetMaxSize(std::uint64_t bytes) {
    bankfile::g_maxSize.store(bytes);
}
}  // namespace vemsa::bankfile_testing
