#pragma once
// The checks the editor keeps in view: what the program would take but a teacher should
// look at (warnings), and what the file cannot hold (errors, which stop a save). They are
// kept per topic, so an edit rechecks one topic, not the bank; an edit of one question's
// text or answers rechecks that question and those that repeat its text, not its topic.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bank/model.h"
#include "bank/progress.h"

namespace vemsa::editor {

// The questions of one topic, bank indexes ascending: a run of consecutive indexes when the
// topic's questions stand together in the bank (a file written topic by topic), which costs
// nothing per question, or else a slice of one array of 4 bytes a question.
class KerdesLista {
  public:
    class iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::size_t;
        using difference_type = std::ptrdiff_t;
        using reference = std::size_t;
        using pointer = void;
        iterator() = default;
        iterator(const std::uint32_t* p, std::size_t elso, std::ptrdiff_t i)
            : p_(p), elso_(elso), i_(i) {}
        std::size_t operator*() const { return (*this)[0]; }
        std::size_t operator[](std::ptrdiff_t n) const {
            return p_ ? std::size_t(p_[i_ + n]) : elso_ + std::size_t(i_ + n);
        }
        iterator& operator++() { return ++i_, *this; }
        iterator& operator--() { return --i_, *this; }
        iterator operator++(int) {
            iterator old = *this;
            return ++i_, old;
        }
        iterator operator--(int) {
            iterator old = *this;
            return --i_, old;
        }
        iterator& operator+=(std::ptrdiff_t n) { return i_ += n, *this; }
        iterator& operator-=(std::ptrdiff_t n) { return i_ -= n, *this; }
        friend iterator operator+(iterator a, std::ptrdiff_t n) { return a += n; }
        friend iterator operator+(std::ptrdiff_t n, iterator a) { return a += n; }
        friend iterator operator-(iterator a, std::ptrdiff_t n) { return a -= n; }
        friend std::ptrdiff_t operator-(const iterator& a, const iterator& b) {
            return a.i_ - b.i_;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }
        friend auto operator<=>(const iterator& a, const iterator& b) { return a.i_ <=> b.i_; }

      private:
        // As the list's, so that an iterator outlives the list it came from.
        const std::uint32_t* p_ = nullptr;
        std::size_t elso_ = 0;
        std::ptrdiff_t i_ = 0;
    };

    KerdesLista() = default;
    // A slice of n indexes at p, or (p null) the run from `elso`.
    KerdesLista(const std::uint32_t* p, std::size_t elso, std::size_t n)
        : p_(p), elso_(elso), n_(n) {}
    std::size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    std::size_t operator[](std::size_t i) const { return p_ ? std::size_t(p_[i]) : elso_ + i; }
    std::size_t front() const { return (*this)[0]; }
    std::size_t back() const { return (*this)[n_ - 1]; }
    iterator begin() const { return {p_, elso_, 0}; }
    iterator end() const { return {p_, elso_, std::ptrdiff_t(n_)}; }
    friend bool operator==(const KerdesLista& a, const std::vector<std::size_t>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < b.size(); ++i)
            if (a[i] != b[i]) return false;
        return true;
    }

  private:
    const std::uint32_t* p_ = nullptr;
    std::size_t elso_ = 0, n_ = 0;
};

enum class Gond {
    UresTema,      // a topic without a name
    AzonosNev,     // a topic of the same name as an earlier one: the candidate sees both
    UresTemakor,   // a topic without questions
    UresKerdes,    // a question without text
    UresValasz,    // an answer without text
    NincsValasz,   // a question with no answer
    NincsHelyes,   // no answer ticked: right exactly when the candidate ticks nothing
    Ismetlodo,     // the same question text earlier in the topic
    TulHosszu,     // a text longer than the program shows
    TulSokValasz,  // more answers than the program shows
    // Texts that deceive (bank/gyanus.h), as the bank tool warns of them:
    ElgepeltJel,  // a line begins with a dash a word processor made of "- " (masik: the
                  // character, meret: the line, from 1)
    Lathatatlan,  // a format or bidirectional control character (masik: the first)
    Hasonlo,      // an answer looks the same as an earlier one (masik: that one)
};

struct Tetel {
    Gond gond = Gond::UresKerdes;
    std::int32_t kerdes = -1;  // position in the topic; -1 for the topic itself
    std::int32_t valasz = -1;  // answer index; -1 for the question itself
    std::int32_t masik = -1;   // the earlier question of the same text, or topic of the same name
    std::size_t meret = 0;     // the length or count beyond a limit
    // Every kind is a warning: the file holds every character.
    bool hiba() const { return false; }
    bool operator==(const Tetel&) const = default;
};

// The items are kept compactly, as a large bank may have one or two for every question (a
// bank of empty questions): the common kinds of a question (no text, no answer, none ticked)
// as bits of a byte per question, the rest as items of their own; the flat list's rows are
// counted per block of questions when they are asked for.
class Ellenorzes {
  public:
    // Every topic; kerdesei(t) gives topic t's questions. progress hears of the questions
    // checked, topic by topic, and may stop it (Cancelled).
    void Mind(const Forras& bank, const std::function<KerdesLista(std::size_t)>& kerdesei,
              const Progress* progress = nullptr);
    void Mind(const Forras& bank, const std::vector<std::vector<std::size_t>>& index);
    void Tema(const Forras& bank, const KerdesLista& kerdesei, std::size_t t);
    // Question `pos` of topic t changed: its answers, or its text, which was `regi`.
    void Kerdes(const Forras& bank, const KerdesLista& kerdesei, std::size_t t, std::size_t pos,
                const std::string* regi = nullptr);
    // A question came in at position `pos` of topic t, or the one there went out: the
    // positions after it move, and only the questions of its text are looked at again.
    void KerdesBe(const Forras& bank, const KerdesLista& kerdesei, std::size_t t, std::size_t pos);
    void KerdesKi(const Forras& bank, const KerdesLista& kerdesei, std::size_t t, std::size_t pos);
    // The topics' names changed, or their order: which repeats an earlier one's name.
    void Nevek(const Forras& bank);
    // Topic t's questions came or went: whether it has none.
    void Uressege(std::size_t t, bool ures);
    void TemaBeszur(std::size_t t);
    void TemaTorol(std::size_t t);
    void TemaMozgat(std::size_t from, std::size_t to);

    std::size_t size() const;
    // The topic and the item on row `row` of the flat list; no item past the end.
    std::pair<std::size_t, std::optional<Tetel>> Sor(std::size_t row) const;
    // The row of item `e` of topic t, or -1 when there is none such.
    std::ptrdiff_t Sora(std::size_t t, const Tetel& e) const;
    std::size_t Hibak() const;
    // Topic t's items in question order, the topic's own first.
    std::vector<Tetel> Tetelei(std::size_t t) const;
    // Questions the last check looked at.
    std::size_t Vizsgalt() const { return vizsgalt_; }

  private:
    static constexpr std::size_t kBlokk = 64;  // questions per counted block
    struct TemaGondjai {
        std::vector<Tetel> sajat;       // the topic's own, in the order of the kinds
        std::vector<std::uint8_t> jel;  // per question: the bits of its common kinds
        std::vector<Tetel> ritka;       // the other kinds, in question order
        // A hash of each question's text, made at the first edit of the topic: finding the
        // questions of the same text is a scan of these, not of the texts.
        std::vector<std::uint32_t> hash;
        // Rows before each block of kBlokk questions, after the topic's own; then the total.
        mutable std::vector<std::uint32_t> blokk;
        mutable bool friss = false;
    };
    using Ujra = std::vector<std::pair<std::size_t, std::int32_t>>;  // position, first of its text
    void Ujraellenoriz(const Forras& bank, const KerdesLista& kerdesei, TemaGondjai& tema,
                       const Ujra& ujra);
    void Elavult() { friss_ = false; }
    void Elavult(TemaGondjai& tema) { tema.friss = false, friss_ = false; }
    // Sets topic t's own item of kind g on or off.
    void Sajat(std::size_t t, Gond g, bool van, std::int32_t masik = -1);
    void TemaNelkul(const Forras& bank, const KerdesLista& kerdesei, std::size_t t);
    static void Hashel(const Forras& bank, const KerdesLista& kerdesei, TemaGondjai& tema);
    // Question pos's items as CheckQuestion gives them, from what is kept.
    static void Tetelek(const TemaGondjai& tema, std::size_t pos, std::vector<Tetel>& out);
    static std::size_t Sorai(const TemaGondjai& tema, std::size_t pos);
    static void Szamol(const TemaGondjai& tema);
    void Frissit() const;

    std::vector<TemaGondjai> temak_;
    std::size_t vizsgalt_ = 0;
    mutable std::vector<std::size_t> elotte_;  // items before each topic, then the total
    mutable bool friss_ = false;
};

}  // namespace vemsa::editor
