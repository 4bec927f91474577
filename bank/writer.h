#pragma once
// Writes the question data file: the inverse of the loader.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemsa {

struct ForrasValasz {
    std::int32_t jelzo = 0;  // the whole flag field; the loader keeps its lowest byte
    std::string szoveg;      // Windows-1250 bytes
};

struct ForrasKerdes {
    std::int32_t tema = 0;
    std::string szoveg;
    std::vector<ForrasValasz> valaszok;
};

struct ForrasTema {
    std::string nev;
    std::int32_t db = 0;  // declared question count
};

struct Forras {
    std::vector<ForrasTema> temak;
    std::vector<ForrasKerdes> kerdesek;

    // Sets every declared count to the questions that name the topic.
    void SzamolDb();
};

void KodolEgesz(std::string& out, std::int32_t value);
void KodolSzoveg(std::string& out, std::string_view text);
std::string Kodol(const Forras& forras);

}  // namespace vemsa
