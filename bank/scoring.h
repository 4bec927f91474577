#pragma once
// Tallies an answered test per topic and turns shares into percentages and school grades.

#include <cstdint>
#include <string>

#include "bank/bank.h"

namespace vemsa {

struct Szin {
    std::uint8_t r = 0, g = 0, b = 0;
    // Red in the lowest byte.
    std::uint32_t packed() const {
        return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16;
    }
    bool operator==(const Szin&) const = default;
};

// The background of the correct answers and the rest of every bar.
inline constexpr Szin kPenzZold{192, 220, 192};

// Recomputes TemaJo and TemaOssz from the drawn test: a question is right only when every
// mark equals its correct flag.
void Kiertekel(Bank& bank);

// right of total as a whole percentage: the quotient and the product each rounded to a
// 64-bit significand, the product then to the nearest integer, halves to even. 0 for total 0.
std::int32_t Szazalek(std::int32_t right, std::int32_t total);
// The same computation in exact integer arithmetic, for platforms without an 80-bit long double.
std::int32_t SzazalekEgesz(std::int32_t right, std::int32_t total);

// The grade band of p: its colour, and its label through `label` (UTF-8).
Szin Erdemjegy(std::int32_t p, std::string& label);

}  // namespace vemsa
