#pragma once
// What a candidate can read: the answers of one question and the lengths of the texts the
// windows show. A bank beyond them loads and works; the tools and the editor warn of it, and
// the program shows the texts cut with a visible mark, so a hostile bank cannot freeze it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/diagnostic.h"
#include "bank/model.h"

namespace vemsa::korlat {

constexpr std::size_t kValaszDb = 26;       // answers of one question shown
constexpr std::size_t kKerdesHossz = 4000;  // characters of a question's text
constexpr std::size_t kValaszHossz = 1000;  // characters of an answer's text
constexpr std::size_t kTemaHossz = 200;     // characters of a topic's name

// What goes beyond a limit, for a warning.
enum class Mi { ValaszDb, KerdesHossz, ValaszHossz, TemaHossz };
struct Tullepes {
    Mi mi;
    std::int64_t tema = -1, kerdes = -1, valasz = -1;  // from 0 in the bank; -1 where none
    std::size_t meret = 0;                             // the count or the length
};

// Every text and answer list beyond the limits, in bank order; at most `max` of them.
std::vector<Tullepes> Keres(const Forras& bank, std::size_t max = SIZE_MAX);
std::vector<Tullepes> Keres(const Bank& bank, std::size_t max = SIZE_MAX);

// What is beyond the limit and what the program does with it, in Hungarian, without the place.
std::string Uzenet(Mi mi, std::size_t meret);
// The warning with its place ("a(z) 3. kérdés szövege ...") and a stable code.
Diagnostic Figyelmeztetes(const Tullepes& t);
// The warnings of a bank; those past `max` are counted by the diagnostics as dropped.
void Figyelmeztet(const Bank& bank, Diagnostics& d);
void Figyelmeztet(const Forras& bank, Diagnostics& d);

// A bank text as a window shows it: within `max` characters as it is, beyond it cut at
// `max` with "… [rövidítve, N karakterből]" (Windows-1250 bytes, as the bank's texts are).
std::string Rovid(std::string_view text, std::size_t max);
// The mark that follows a question whose answers are not all shown.
std::string ValaszokJelzes(std::size_t db);

}  // namespace vemsa::korlat
