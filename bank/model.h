#pragma once
// The editable, owning form of a bank: what the bank tool, the importers and the editor
// work on, and what the writer encodes. Texts are Windows-1250 bytes as the file holds them
// (line breaks as CR LF).
//
// The questions are kept as the file keeps them: a bank read from a file keeps the decoded
// file image, and each question is where its record starts in it; a question that is edited
// or added gets its own record, in the same layout, in storage of the model's own. A question
// costs 12 bytes beside its record, so a model holds about its file's size, not the several
// times that a structure per question and per text would cost.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bank/index_iterator.h"

namespace vemsa {

struct ForrasValasz {
    std::int32_t jelzo = 0;  // the whole flag field; the program reads its lowest byte
    std::string szoveg;

    bool helyes() const { return (jelzo & 0xFF) == 1; }
    // Keeps the upper bytes, which the program ignores, as the file had them.
    void setHelyes(bool h) { jelzo = (jelzo & ~0xFF) | (h ? 1 : 0); }
    bool operator==(const ForrasValasz&) const = default;
};

// A question as a value: what is built, handed over, kept for undo and put into a bank.
struct ForrasKerdes {
    std::int32_t tema = 0;  // index into temak
    std::string szoveg;
    std::vector<ForrasValasz> valaszok;
    bool operator==(const ForrasKerdes&) const = default;
};

// An answer of a question in the bank, as a view: valid until the bank is changed.
struct ValaszNezet {
    std::int32_t jelzo = 0;
    std::string_view szoveg;

    bool helyes() const { return (jelzo & 0xFF) == 1; }
    operator ForrasValasz() const { return {jelzo, std::string(szoveg)}; }
};

// The answers of a question in the bank: records of a flag, a length and a text, one after
// the other. Going through them in order, by iterator or by ascending index, is a step each.
class ValaszokNezet {
  public:
    class iterator {
      public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = ValaszNezet;
        using difference_type = std::ptrdiff_t;
        using reference = ValaszNezet;
        iterator() = default;
        iterator(const char* p, std::size_t i) : p_(p), i_(i) {}
        ValaszNezet operator*() const { return Olvas(p_); }
        iterator& operator++() { return p_ = Utana(p_), ++i_, *this; }
        iterator operator++(int) {
            iterator old = *this;
            ++*this;
            return old;
        }
        friend bool operator==(const iterator& a, const iterator& b) { return a.i_ == b.i_; }

      private:
        const char* p_ = nullptr;
        std::size_t i_ = 0;
    };

    ValaszokNezet() = default;
    ValaszokNezet(const char* elso, std::size_t db) : elso_(elso), db_(db), p_(elso) {}
    std::size_t size() const { return db_; }
    bool empty() const { return db_ == 0; }
    ValaszNezet operator[](std::size_t i) const;
    ValaszNezet front() const { return Olvas(elso_); }
    ValaszNezet back() const { return (*this)[db_ - 1]; }
    iterator begin() const { return {elso_, 0}; }
    iterator end() const { return {nullptr, db_}; }
    // Where the record after the last answer starts.
    const char* Vege() const;

    static std::uint32_t Hossz(const char* p) {
        const auto* u = reinterpret_cast<const unsigned char*>(p);
        return std::uint32_t(u[0]) | std::uint32_t(u[1]) << 8 | std::uint32_t(u[2]) << 16 |
               std::uint32_t(u[3]) << 24;
    }
    static ValaszNezet Olvas(const char* p) {
        return {std::int32_t(Hossz(p)), std::string_view(p + 8, Hossz(p + 4))};
    }
    static const char* Utana(const char* p) { return p + 8 + Hossz(p + 4); }

  private:
    const char* elso_ = nullptr;
    std::size_t db_ = 0;
    // The last answer looked up by index, so that a loop over the indexes walks once.
    mutable const char* p_ = nullptr;
    mutable std::size_t i_ = 0;
};

// A question of the bank, as a view: valid until the bank is changed.
struct KerdesNezet {
    std::int32_t tema = 0;
    std::string_view szoveg;
    ValaszokNezet valaszok;

    operator ForrasKerdes() const;
};

// A question's record written as its parts arrive, for a reader that learns the answers one
// at a time: no value per answer is held, and a large record becomes the bank's own storage
// without a copy.
class KerdesEpito {
  public:
    KerdesEpito() = default;
    ~KerdesEpito();
    KerdesEpito(const KerdesEpito&) = delete;
    KerdesEpito& operator=(const KerdesEpito&) = delete;

    // Begins a record with the question's text; what was built before is dropped.
    void Kezd(std::string_view szoveg);
    void Valasz(std::int32_t jelzo, std::string_view szoveg);

  private:
    friend class KerdesTar;
    char* Tobb(std::size_t n);

    char* p_ = nullptr;  // malloc'd, grown with realloc, which moves a large block's pages
    std::size_t meret_ = 0, kapacitas_ = 0;
    std::size_t dbHely_ = 0;  // where the answer count goes
    std::uint32_t db_ = 0;
};

// The questions of a bank, in bank order.
class KerdesTar {
  public:
    using iterator = IndexIterator<KerdesTar, KerdesNezet>;

    KerdesTar() = default;
    KerdesTar(std::initializer_list<ForrasKerdes> qs);
    KerdesTar(const std::vector<ForrasKerdes>& qs);
    // A copy shares the file image and the records already written; neither writes where
    // the other reads.
    KerdesTar(const KerdesTar& o);
    KerdesTar& operator=(const KerdesTar& o);
    KerdesTar(KerdesTar&&) noexcept = default;
    KerdesTar& operator=(KerdesTar&&) noexcept = default;

    std::size_t size() const { return tema_.size(); }
    bool empty() const { return tema_.empty(); }
    KerdesNezet operator[](std::size_t i) const;
    KerdesNezet back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }
    // The topic of every question, for passes over the whole bank.
    std::span<const std::int32_t> Temak() const { return tema_; }

    void reserve(std::size_t n);
    void clear() { *this = KerdesTar{}; }
    void push_back(const ForrasKerdes& q) { insert(size(), q); }
    // Appends the question built in e under topic `tema`; e is left empty for the next.
    void push_back(std::int32_t tema, KerdesEpito& e);
    void insert(std::size_t at, const ForrasKerdes& q);
    void erase(std::size_t i);
    // Takes question i out and hands it over.
    ForrasKerdes Kivesz(std::size_t i);
    // Question i becomes q.
    void Csere(std::size_t i, const ForrasKerdes& q);
    void SetTema(std::size_t i, std::int32_t tema) { tema_[i] = tema; }
    void swap(std::size_t a, std::size_t b);
    // Moves question `from` to position `to`, keeping the order of the others.
    void Mozgat(std::size_t from, std::size_t to);
    // Appends question i of another bank under topic `tema`, its record copied.
    void Hozzafuz(const KerdesTar& other, std::size_t i, std::int32_t tema);
    // Keeps the questions whose number `keep` accepts, in their order.
    template <class Keep>
    void Megtart(Keep&& keep) {
        std::size_t out = 0;
        for (std::size_t i = 0; i < size(); ++i) {
            if (keep(i)) {
                hely_[out] = hely_[i];
                tema_[out++] = tema_[i];
            } else {
                Elenged(hely_[i]);
            }
        }
        hely_.resize(out);
        tema_.resize(out);
        Tomorit();
    }
    // Takes out the questions whose number `take` accepts, handing them over with their
    // numbers, ascending.
    template <class Take>
    std::vector<std::pair<std::size_t, ForrasKerdes>> KiveszHa(Take&& take) {
        std::vector<std::pair<std::size_t, ForrasKerdes>> out;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < size(); ++i) {
            if (take(i)) {
                out.emplace_back(i, (*this)[i]);
                Elenged(hely_[i]);
            } else {
                hely_[kept] = hely_[i];
                tema_[kept++] = tema_[i];
            }
        }
        hely_.resize(kept);
        tema_.resize(kept);
        Tomorit();
        return out;
    }
    // Puts questions back at the numbers they had, given ascending, in one pass.
    void BeszurMind(const std::vector<std::pair<std::size_t, ForrasKerdes>>& k);
    // Position hova[k] takes the question that stood at honnan[k], for every k.
    void Atrendez(const std::vector<std::size_t>& hova, const std::vector<std::size_t>& honnan);

    // Bytes held, for the benchmarks.
    std::size_t Foglalt() const;

    bool operator==(const KerdesTar& o) const;

  private:
    friend struct ForrasKepbol;
    static constexpr std::uint64_t kSajat = std::uint64_t{1} << 63;
    static constexpr std::size_t kBlokk = std::size_t{1} << 20;

    const char* Rekord(std::uint64_t hely) const;
    std::uint64_t Ir(const ForrasKerdes& q);
    std::uint64_t IrNyers(const char* rekord, std::size_t n);
    char* Helyet(std::size_t n, std::uint64_t& hely);
    void Elenged(std::uint64_t hely);
    void Tomorit();

    // The decoded file image; every question not yet changed has its record in it.
    std::shared_ptr<std::vector<char>> kep_;
    std::size_t kepben_ = 0;  // questions whose record is in the image
    // Own records, in blocks that never move; the last is written on only by its owner.
    std::vector<std::shared_ptr<char[]>> blokkok_;
    static constexpr std::size_t kNincs = std::size_t(-1);
    std::size_t aktualis_ = kNincs;  // the block written on, if any
    std::size_t toltott_ = 0;        // bytes used of it
    std::size_t sajatBajt_ = 0, elengedett_ = 0, blokkBajt_ = 0;
    // Where each question's record is: an offset in the image, or kSajat with the block in
    // bits 32 to 62 and the offset in it below.
    std::vector<std::uint64_t> hely_;
    std::vector<std::int32_t> tema_;
};

// A topic as a value: what is built, handed over and kept for undo.
struct ForrasTema {
    std::string nev;
    std::int32_t db = 0;  // declared question count
    bool operator==(const ForrasTema&) const = default;
};

// A topic of the bank, as a view: valid until the topics are changed.
struct TemaNezet {
    std::string_view nev;
    std::int32_t db = 0;

    operator ForrasTema() const { return {std::string(nev), db}; }
};

// The topics of a bank. A topic read from a file keeps its name in the file's image, known by
// where its record starts; a name given since is kept, in the same layout, in one buffer of
// the topics' own; the declared counts are one array. A topic costs 12 bytes beside its name,
// where a structure of its own cost 40 and its name a second copy.
class TemaTar {
  public:
    // const: a field of a view is no place to write a topic's name or count.
    using iterator = IndexIterator<TemaTar, const TemaNezet>;

    TemaTar() = default;
    TemaTar(std::initializer_list<ForrasTema> ts);
    TemaTar(const std::vector<ForrasTema>& ts);

    std::size_t size() const { return db_.size(); }
    bool empty() const { return db_.empty(); }
    const TemaNezet operator[](std::size_t i) const { return {Nev(i), db_[i]}; }
    const TemaNezet back() const { return (*this)[size() - 1]; }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }
    // The declared count of every topic, for passes over the whole bank.
    std::span<const std::int32_t> Dbk() const { return db_; }

    void reserve(std::size_t n);
    void clear() { *this = TemaTar{}; }
    // New topics have no name and no questions.
    void resize(std::size_t n);
    void push_back(const ForrasTema& t) { insert(size(), t); }
    void insert(std::size_t at, const ForrasTema& t);
    void insert(iterator at, const ForrasTema& t) { insert(std::size_t(at - begin()), t); }
    void erase(std::size_t i);
    void erase(iterator at) { erase(std::size_t(at - begin())); }
    void SetNev(std::size_t i, std::string_view nev);
    void SetDb(std::size_t i, std::int32_t db) { db_[i] = db; }
    // Moves topic `from` to position `to`, keeping the order of the others.
    void Mozgat(std::size_t from, std::size_t to);

    // Bytes held, for the benchmarks.
    std::size_t Foglalt() const;

    bool operator==(const TemaTar& o) const;

  private:
    friend struct ForrasKepbol;
    static constexpr std::uint64_t kSajat = std::uint64_t{1} << 63;

    std::string_view Nev(std::size_t i) const;
    std::uint64_t Ir(std::string_view nev);
    void Elenged(std::uint64_t hely);

    // The decoded file image the topics were read from, while a name is still in it.
    std::shared_ptr<const std::vector<char>> kep_;
    std::size_t kepben_ = 0;  // topics whose name is in the image
    // Names given since, each a 4-byte length and the bytes, as in the file.
    std::vector<char> sajat_;
    std::size_t elengedett_ = 0;  // bytes of sajat_ no topic names any more
    // Where each topic's name record is: an offset in the image, or kSajat and an offset in
    // sajat_.
    std::vector<std::uint64_t> hely_;
    std::vector<std::int32_t> db_;
};

// Numbers looked up by name, the first number given for each name kept: 4 bytes a slot, at
// most half of them full, where a map of strings costs some 70 bytes a name. The names stay
// where they are kept; `nevOf(i)` reads the name of number i.
class NevIndex {
  public:
    // The number first given for `nev`; when there is none, `i` becomes it.
    template <class NevOf>
    std::int32_t Elso(std::string_view nev, std::int32_t i, const NevOf& nevOf) {
        if ((db_ + 1) * 2 > slots_.size()) Grow(nevOf);
        const std::size_t s = Slot(nev, nevOf);
        if (slots_[s] != 0) return std::int32_t(slots_[s] - 1);
        slots_[s] = std::uint32_t(i) + 1;
        ++db_;
        return i;
    }
    // The number first given for `nev`, or -1.
    template <class NevOf>
    std::int32_t Keres(std::string_view nev, const NevOf& nevOf) const {
        return slots_.empty() ? -1 : std::int32_t(slots_[Slot(nev, nevOf)]) - 1;
    }

  private:
    static std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }
    template <class NevOf>
    std::size_t Slot(std::string_view nev, const NevOf& nevOf) const {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = Hash(nev) & mask;; s = (s + 1) & mask)
            if (slots_[s] == 0 || std::string_view(nevOf(std::int32_t(slots_[s] - 1))) == nev)
                return s;
    }
    template <class NevOf>
    void Grow(const NevOf& nevOf) {
        std::vector<std::uint32_t> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const std::uint32_t v : old) {
            if (v == 0) continue;
            std::size_t s = Hash(nevOf(std::int32_t(v - 1))) & mask;
            while (slots_[s] != 0) s = (s + 1) & mask;
            slots_[s] = v;
        }
    }

    std::vector<std::uint32_t> slots_;  // number + 1; 0 is empty
    std::size_t db_ = 0;
};

// Every editing operation keeps the declared counts equal to the questions of each topic.
struct Forras {
    TemaTar temak;
    KerdesTar kerdesek;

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
