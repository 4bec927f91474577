#pragma once
// The question bank: topics and questions of one data file, the drawn test and the tallies
// of the last evaluation. Texts are the file's Windows-1250 bytes, unconverted.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vemsa {

struct LoadResult;
class Bank;
LoadResult BeolvasKep(Bank& bank, std::vector<char> image);

// One question. The texts and flags live in storage owned by the bank that holds the
// record, so a record is only valid inside its bank.
struct TKerdesek {
    std::int32_t Tema = 0;
    double Kulcs = 0.0;
    std::string_view Szoveg;
    std::span<const std::string_view> ValaszLista;
    std::span<std::uint8_t> Jelolt;
    std::span<const std::uint8_t> Helyes;
};

class Bank {
  public:
    Bank() = default;
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;
    // Moving keeps every view valid: the storage buffers move, they are not copied.
    Bank(Bank&&) noexcept = default;
    Bank& operator=(Bank&&) noexcept = default;

    std::vector<std::string_view> Temak;
    std::vector<std::int32_t> TemaDb;
    std::vector<std::int32_t> TemaJo;
    std::vector<std::int32_t> TemaOssz;
    std::vector<TKerdesek> Kerdesek;
    std::int32_t KerdesekDb = 0;
    std::vector<TKerdesek*> Sorsolt;
    std::int32_t SorsoltDb = 0;

    // Releases every record (the last question first) and the topic list. Leaves an empty
    // bank that is safe to read.
    void Felszabadit();

  private:
    friend LoadResult BeolvasKep(Bank& bank, std::vector<char> image);
    std::vector<char> szovegek_;  // the decoded file image; every text views into it
    std::vector<std::string_view> valaszok_;
    std::vector<std::uint8_t> jelolt_;
    std::vector<std::uint8_t> helyes_;
};

}  // namespace vemsa
