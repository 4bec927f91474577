#pragma once
// The question bank: topics and questions of one data file, the drawn test and the tallies
// of the last evaluation. Texts are the file's Windows-1250 bytes, unconverted.
//
// The bank keeps the decoded file image and, per text, only where it starts in the image;
// a question costs 12 bytes beside the image, an answer 6. A bank of empty records (12
// bytes a question in the file) therefore holds 2x its file, not the 8x that a record of
// views would cost.

#include <compare>
#include <cstdint>
#include <iterator>
#include <span>
#include <string_view>
#include <vector>

#include "bank/index_iterator.h"

namespace vemsa {

struct LoadResult;
class Bank;
LoadResult BeolvasKep(Bank& bank, std::vector<char> image);

// Texts of the image, each given by the offset of its 4-byte length field.
class SzovegNezet {
  public:
    class iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using iterator_concept = std::random_access_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using reference = std::string_view;
        iterator() = default;
        iterator(const char* kep, const std::uint32_t* at) : kep_(kep), at_(at) {}
        std::string_view operator*() const { return Szoveg(kep_, *at_); }
        std::string_view operator[](difference_type n) const { return Szoveg(kep_, at_[n]); }
        iterator& operator++() { return ++at_, *this; }
        iterator operator++(int) { return {kep_, at_++}; }
        iterator& operator--() { return --at_, *this; }
        iterator operator--(int) { return {kep_, at_--}; }
        iterator& operator+=(difference_type n) { return at_ += n, *this; }
        iterator& operator-=(difference_type n) { return at_ -= n, *this; }
        friend iterator operator+(iterator i, difference_type n) { return i += n; }
        friend iterator operator+(difference_type n, iterator i) { return i += n; }
        friend iterator operator-(iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(iterator a, iterator b) { return a.at_ - b.at_; }
        friend bool operator==(iterator a, iterator b) { return a.at_ == b.at_; }
        friend auto operator<=>(iterator a, iterator b) { return a.at_ <=> b.at_; }

      private:
        const char* kep_ = nullptr;
        const std::uint32_t* at_ = nullptr;
    };

    SzovegNezet() = default;
    SzovegNezet(const char* kep, std::span<const std::uint32_t> at) : kep_(kep), at_(at) {}
    std::size_t size() const { return at_.size(); }
    bool empty() const { return at_.empty(); }
    std::string_view operator[](std::size_t i) const { return Szoveg(kep_, at_[i]); }
    iterator begin() const { return {kep_, at_.data()}; }
    iterator end() const { return {kep_, at_.data() + at_.size()}; }

    // The text whose length field stands at `at` in a decoded image.
    static std::string_view Szoveg(const char* kep, std::uint32_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(kep + at);
        const std::uint32_t len = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                  std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
        return {kep + at + 4, len};
    }

  private:
    const char* kep_ = nullptr;
    std::span<const std::uint32_t> at_;
};

// The topic names: a list of texts that owns its offsets.
class SzovegLista {
  public:
    using iterator = SzovegNezet::iterator;
    std::size_t size() const { return at_.size(); }
    bool empty() const { return at_.empty(); }
    std::string_view operator[](std::size_t i) const { return SzovegNezet::Szoveg(kep_, at_[i]); }
    iterator begin() const { return Nezet().begin(); }
    iterator end() const { return Nezet().end(); }
    void clear() { at_ = {}; }
    SzovegNezet Nezet() const { return {kep_, at_}; }

  private:
    friend LoadResult BeolvasKep(Bank& bank, std::vector<char> image);
    const char* kep_ = nullptr;
    std::vector<std::uint32_t> at_;
};

// One question, as a handle into the bank that holds it: the texts view the bank's image,
// and the marks written through Jelolt are the bank's. A handle is valid while its bank
// is neither reloaded nor released.
struct TKerdesek {
    std::int32_t Tema = 0;
    double Kulcs = 0.0;  // read when the handle was made
    std::string_view Szoveg;
    SzovegNezet ValaszLista;
    std::span<std::uint8_t> Jelolt;
    std::span<const std::uint8_t> Helyes;
};

// Every question of the file, in file order, stored as columns.
class KerdesLista {
  public:
    using iterator = IndexIterator<KerdesLista, TKerdesek>;

    std::size_t size() const { return tema_.size(); }
    bool empty() const { return tema_.empty(); }
    // Marks are the candidate's, not part of what the list describes, so a const list still
    // hands out writable marks.
    TKerdesek operator[](std::size_t i) const {
        const std::size_t a = elso_[i], b = elso_[i + 1];
        TKerdesek q;
        q.Tema = tema_[i];
        if (!kulcs_.empty()) q.Kulcs = kulcs_[i];
        q.Szoveg = SzovegNezet::Szoveg(kep_, szoveg_[i]);
        q.ValaszLista = {kep_, std::span(valasz_).subspan(a, b - a)};
        q.Jelolt = std::span(jelolt_).subspan(a, b - a);
        q.Helyes = std::span(helyes_).subspan(a, b - a);
        return q;
    }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

    // The topic of every question, for passes over the whole bank.
    std::span<const std::int32_t> Temak() const { return tema_; }
    // The keys of the last drawing, one per question; made at the first drawing, so a bank
    // that is only loaded does not pay for them.
    std::span<double> Kulcsok() {
        if (kulcs_.size() != tema_.size()) kulcs_.assign(tema_.size(), 0.0);
        return kulcs_;
    }

  private:
    friend class Bank;
    friend LoadResult BeolvasKep(Bank& bank, std::vector<char> image);
    const char* kep_ = nullptr;
    std::vector<std::int32_t> tema_;
    std::vector<std::uint32_t> szoveg_;  // offset of the question text's length field
    std::vector<std::uint32_t> elso_;    // first answer of each question, then the total
    std::vector<std::uint32_t> valasz_;  // offset of each answer text's length field
    mutable std::vector<std::uint8_t> jelolt_;
    std::vector<std::uint8_t> helyes_;
    std::vector<double> kulcs_;
};

class Bank {
  public:
    Bank() = default;
    Bank(const Bank&) = delete;
    Bank& operator=(const Bank&) = delete;
    // Moving keeps every handle valid: the storage buffers move, they are not copied.
    Bank(Bank&&) noexcept = default;
    Bank& operator=(Bank&&) noexcept = default;

    SzovegLista Temak;
    std::vector<std::int32_t> TemaDb;
    std::vector<std::int32_t> TemaJo;
    std::vector<std::int32_t> TemaOssz;
    KerdesLista Kerdesek;
    std::int32_t KerdesekDb = 0;
    // The drawn test: numbers of questions of Kerdesek, in test order.
    std::vector<std::int32_t> Sorsolt;
    std::int32_t SorsoltDb = 0;

    // The drawn question on place i of the test.
    TKerdesek SorsoltKerdes(std::size_t i) const { return Kerdesek[std::size_t(Sorsolt.at(i))]; }

    // Releases every record and the topic list. Leaves an empty bank that is safe to read.
    void Felszabadit();

  private:
    friend LoadResult BeolvasKep(Bank& bank, std::vector<char> image);
    std::vector<char> kep_;  // the decoded file image; every text lies in it
};

}  // namespace vemsa
