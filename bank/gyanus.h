#pragma once
// Texts that deceive a reader: a marker a word processor turned into a dash, so that a wrong
// answer ran on into the text before it; characters that do not show; answers of a question
// that look the same but are not. The text form, the imports, the bank tool's check and the
// editor's checks all warn of them, in the same words.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/bank.h"
#include "bank/diagnostic.h"

namespace vemsa::gyanus {

// A character that word processors put where a line's "- " or "+ " was typed.
struct Jel {
    char32_t cp = 0;     // what stands at the line's start: "–"
    char helyett = '-';  // the marker it most likely was
};
// Whether a line begins with such a character and a blank. `utf8`: the line is UTF-8, else
// a bank text (Windows-1250 with references).
std::optional<Jel> JelAzElejen(std::string_view sor, bool utf8);
// "Ez a sor valószínűleg hibás válasz: „–” helyett „-” kell"
std::string JelUzenet(const Jel& j);
std::string JelUzenet(char32_t cp);

// The lines after a bank text's first that begin with such a character; their numbers
// count from 1.
struct SorJel {
    std::size_t sor = 0;
    Jel jel;
};
std::vector<SorJel> ElgepeltSorok(std::string_view text);

// A format or bidirectional control character: nothing shows of it, yet it changes the
// text, or the order in which it is shown.
bool Lathatatlan(char32_t cp);
struct Talalat {
    std::size_t offset = 0;  // in bytes
    char32_t cp = 0;
};
// The first such character of a text, references ("&#8238;") counted as what they stand for.
std::optional<Talalat> ElsoLathatatlan(std::string_view text, bool utf8);
// "írásirány-vezérlő karakter (U+202E) a szövegben: …"
std::string LathatatlanUzenet(char32_t cp);

// How a bank text looks: compatibility forms folded (full-width letters, ligatures, a
// combining accent with its letter), invisible characters left out, Cyrillic and Greek
// letters that look Latin read as Latin, blanks and line breaks as single blanks. Two texts
// of the same look are told apart by nobody.
std::string Alak(std::string_view text);
// Among the first answers a candidate sees (korlat::kValaszDb): each that looks the same as
// an earlier one, with that one (indexes from 0: later, earlier).
std::vector<std::pair<std::size_t, std::size_t>> Hasonlok(const std::vector<std::string_view>& v);
// "ugyanúgy néz ki, mint a(z) 2. válasz („Tisza”): …" (`masik` from 0; `szoveg` a bank text)
std::string HasonloUzenet(std::size_t masik, std::string_view szoveg, bool egyforma);

// Every warning of the kinds above, with its place, for a bank as the tool checks it.
void Figyelmeztet(const Bank& bank, Diagnostics& d);

}  // namespace vemsa::gyanus
