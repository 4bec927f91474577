#pragma once
// The editable, owning form of a bank: what the bank tool, the importers and the editor
// work on, and what the writer encodes. Texts are Windows-1250 bytes as the file holds them
// (line breaks as CR LF).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vemsa {

struct ForrasValasz {
    std::int32_t jelzo = 0;  // the whole flag field; the program reads its lowest byte
    std::string szoveg;

    bool helyes() const { return (jelzo & 0xFF) == 1; }
    // Keeps the upper bytes, which the program ignores, as the file had them.
    void setHelyes(bool h) { jelzo = (jelzo & ~0xFF) | (h ? 1 : 0); }
};

struct ForrasKerdes {
    std::int32_t tema = 0;  // index into temak
    std::string szoveg;
    std::vector<ForrasValasz> valaszok;
};

struct ForrasTema {
    std::string nev;
    std::int32_t db = 0;  // declared question count
};

// Every editing operation keeps the declared counts equal to the questions of each topic.
struct Forras {
    std::vector<ForrasTema> temak;
    std::vector<ForrasKerdes> kerdesek;

    // Sets every declared count to the questions that name the topic.
    void SzamolDb();

    // Appends a topic and returns its index.
    std::size_t UjTema(std::string nev);
    // Removes topic t with all its questions; later topics move down one and the
    // questions' topic numbers follow them.
    void TorolTema(std::size_t t);
    // Moves topic `from` to position `to`, renumbering the questions' topics.
    void MozgatTema(std::size_t from, std::size_t to);
    // Inserts a question at position `at` (bank order) and returns at.
    std::size_t UjKerdes(std::size_t at, ForrasKerdes q);
    void TorolKerdes(std::size_t q);
    // Puts question q into topic `tema`.
    void AthelyezKerdes(std::size_t q, std::int32_t tema);
    // Moves question `from` to position `to` in bank order.
    void MozgatKerdes(std::size_t from, std::size_t to);
    // Appends other's topics and questions; a topic whose name this bank already has (the
    // first of that name) takes other's questions of that name, new names are appended in
    // their order of first appearance. Declared counts are recomputed.
    void Egyesit(const Forras& other);
    // Egyesit with each in turn, in one pass: what is already merged is not gone over again
    // for every bank (an import of thousands of files). Takes the banks apart.
    void EgyesitMind(std::vector<Forras>&& others);

    // Question indexes of each topic in bank order; questions whose topic is out of range
    // are left out.
    std::vector<std::vector<std::size_t>> TemankentiKerdesek() const;
};

}  // namespace vemsa
