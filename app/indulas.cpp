#include "app/indulas.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace vemsa::app {

void NagyLapokkal(char** argv) {
    // One arena, the main one, which the huge pages serve: an import's questions made on a
    // work's thread in an arena of its own took about 1.7 times as long, in page faults.
    mallopt(M_ARENA_MAX, 1);
    constexpr const char* kTunable = "glibc.malloc.hugetlb=1";
    const char* current = std::getenv("GLIBC_TUNABLES");
    std::string value = current ? current : "";
    if (value.find("glibc.malloc.hugetlb") != std::string::npos) return;
    value = value.empty() ? kTunable : value + ":" + kTunable;
    if (setenv("GLIBC_TUNABLES", value.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Not started again: carry on as we are, without the setting.
    if (current)
        setenv("GLIBC_TUNABLES", current, 1);
    else
        unsetenv("GLIBC_TUNABLES");
}

}  // namespace vemsa::app
