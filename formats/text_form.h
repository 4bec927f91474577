#pragma once
// The text form of a question bank that teachers write, and its conversion to and from
// the bank file. Source text is UTF-8; the bank holds Windows-1250.

#include <string>
#include <string_view>
#include <vector>

#include "bank/bank.h"
#include "bank/writer.h"

namespace vemsa::source {

struct Hiba {
    int line = 0;    // from 1
    int column = 0;  // in characters, from 1
    std::string message;
};

struct ParseResult {
    Forras forras;  // declared counts already computed
    std::vector<Hiba> hibak;
};

ParseResult Parse(std::string_view utf8);

// Source text whose Parse gives back the bank's bytes.
std::string Dump(const Bank& bank);

}  // namespace vemsa::source
