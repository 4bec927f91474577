#pragma once
// Tallies an answered test per topic and turns shares into percentages and school grades.

#include <cstdint>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "bank/drawing.h"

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

// One bar of the evaluation: a selected topic, or the whole test.
struct Oszlop {
    std::int32_t tema = -1;  // index into Temak; -1 for the whole test
    std::int32_t jo = 0, ossz = 0;
    std::int32_t szazalek = 0;
    Szin szin;
    std::string jegy;  // the grade's label, UTF-8
};

struct Eredmeny {
    std::vector<Oszlop> temak;  // the selected topics, in topic order
    Oszlop osszesen;            // sums over the selected topics
    // "%         Az eredmény: P%, L": a percent sign, nine blanks, the result (UTF-8).
    std::string Cim() const;
};

// Evaluates the drawn test: Kiertekel, then each selected topic's share and grade in topic
// order, then the share of the sums over them. Asks the selection for every topic of the
// bank, so a selection shorter than the topic list throws ListaIndexHiba.
Eredmeny Ertekel(Bank& bank, const Kivalasztas& selected);

}  // namespace vemsa
