#pragma once
// What the setup window shares with the question window, kept from test to test. It lives
// here, in what the two windows share, so that neither window links the other.

#include <cstdint>

namespace vemsa {

struct Beallitasok {
    bool VanIdokorlat = true;
    std::int32_t IdoPerc = 0;     // the limit set by Start; during a timed test, minutes left
    std::int32_t ElerhetoDb = 0;  // questions in the selected topics
    std::int32_t KerdesDb = 0;    // questions of the next or current test
};

}  // namespace vemsa
