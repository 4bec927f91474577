#pragma once
// Writes the question data file: the inverse of the loader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bank/model.h"
#include "bank/progress.h"

namespace vemsa {

void KodolEgesz(std::string& out, std::int32_t value);
void KodolSzoveg(std::string& out, std::string_view text);
// progress hears of the questions encoded; a stop throws Cancelled.
std::string Kodol(const Forras& forras, const Progress& progress = {});

}  // namespace vemsa
