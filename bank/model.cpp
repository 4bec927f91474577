/*
 * Keeps questions and topic names as little-endian byte records and reaches them through 64-bit
 * locations: an offset into a loaded file image or, with the top bit set, a place in storage
 * written since. Changing a text writes a new record and re-points its location; the old bytes are
 * only counted as released until enough of them pile up to make compaction worthwhile. Lookups
 * hand out views into the records, so a view must not be used after a change. The Forras
 * operations work on both stores and keep topic counts in step with the questions, by single
 * adjustments or a full recount.
 */
#include "bank/model.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <string_view>

namespace vemsa {

namespace {

// Questions may carry a topic number that names no topic; callers test it here before using it as
// an index, and leave such questions out of the counts.
bool ValidTopic(std::int32_t t, std::size_t count) {
    return t >= 0 && std::size_t(t) < count;
}

// t must have passed ValidTopic: a negative number would turn into a huge index in the cast.
void AddDb(TemaTar& temak, std::int32_t t, std::int32_t d) {
    temak.SetDb(std::size_t(t), temak.Dbk()[std::size_t(t)] + d);
}

// Moves element `from` of v to position `to`, keeping the order of the others.
template <class T>
void Move(std::vector<T>& v, std::size_t from, std::size_t to) {
    // With A B C D, from 1 to 3 rotates B C D left by one and gives A C D B; from 3 to 1 rotates
    // the same range the other way and gives A D B C. Equal positions change nothing.
    if (from < to)
        std::rotate(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(from) + 1,
                    v.begin() + std::ptrdiff_t(to) + 1);
    else if (to < from)
        std::rotate(v.begin() + std::ptrdiff_t(to), v.begin() + std::ptrdiff_t(from),
                    v.begin() + std::ptrdiff_t(from) + 1);
}

}  // namespace

namespace {

// Writes the lowest byte first whatever the machine's own order, which is what
// ValaszokNezet::Hossz reads back: 300 becomes the bytes 2C 01 00 00.
void PutLE(char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFFu);
}

// The fixed 8 bytes are the text's length and the answer count; each answer adds 8 for its flag
// and length. A text of 3 bytes with one answer of 1 byte takes 8 + 3 + 8 + 1 = 20. It must agree
// with what KerdesTar::Ir writes, since exactly this much is set aside.
std::size_t RecordSize(const ForrasKerdes& q) {
    std::size_t n = 8 + q.szoveg.size();
    for (const auto& v : q.valaszok) n += 8 + v.szoveg.size();
    return n;
}

}  // namespace

// Records vary in length, so answer i is found by stepping over those before it. The walk resumes
// from the last answer looked up; only a smaller index starts again at the first. i must be below
// size(), as nothing here stops the walk at the end.
ValaszNezet ValaszokNezet::operator[](std::size_t i) const {
    if (i < i_) p_ = elso_, i_ = 0;
    while (i_ < i) p_ = Utana(p_), ++i_;
    return Olvas(p_);
}

// The lookup is made for its side effect: it leaves p_ on the last answer, and the step after that
// is the end. With no answers, the place where the first would start is already the end.
const char* ValaszokNezet::Vege() const {
    if (db_ == 0) return elso_;
    (void)(*this)[db_ - 1];
    return Utana(p_);
}

KerdesNezet::operator ForrasKerdes() const {
    ForrasKerdes q{tema, std::string(szoveg), {}};
    q.valaszok.reserve(valaszok.size());
    for (const auto v : valaszok) q.valaszok.push_back(v);
    return q;
}

// p_ is null when nothing was built or when a large record's buffer went over to a KerdesTar; free
// accepts that.
KerdesEpito::~KerdesEpito() {
    std::free(p_);
}

// Returns room for n more bytes at the end of the record. Growth can move the buffer, so pointers
// from earlier calls die here, which is why the place of the answer count is kept as an offset.
// Capacity at least doubles: a first request of 300 allocates 300, and 10 more then allocate 600.
char* KerdesEpito::Tobb(std::size_t n) {
    if (meret_ + n > kapacitas_) {
        const std::size_t cap = std::max(meret_ + n, std::max<std::size_t>(kapacitas_ * 2, 256));
        void* p = std::realloc(p_, cap);
        // p_ still owns the old buffer when realloc fails, so the destructor can free it.
        if (!p) throw std::bad_alloc();
        p_ = static_cast<char*>(p);
        kapacitas_ = cap;
    }
    char* at = p_ + meret_;
    meret_ += n;
    return at;
}

// Leaves the 4 bytes after the text unwritten: the number of answers is not known yet, and
// KerdesTar::push_back fills it in at dbHely_. The buffer's capacity is kept from one record to
// the next.
void KerdesEpito::Kezd(std::string_view szoveg) {
    meret_ = 0;
    db_ = 0;
    char* p = Tobb(8 + szoveg.size());
    PutLE(p, std::uint32_t(szoveg.size()));
    std::copy(szoveg.begin(), szoveg.end(), p + 4);
    dbHely_ = 4 + szoveg.size();
}

void KerdesEpito::Valasz(std::int32_t jelzo, std::string_view szoveg) {
    char* p = Tobb(8 + szoveg.size());
    PutLE(p, std::uint32_t(jelzo));
    PutLE(p + 4, std::uint32_t(szoveg.size()));
    std::copy(szoveg.begin(), szoveg.end(), p + 8);
    ++db_;
}

KerdesTar::KerdesTar(std::initializer_list<ForrasKerdes> qs) {
    reserve(qs.size());
    for (const auto& q : qs) push_back(q);
}

KerdesTar::KerdesTar(const std::vector<ForrasKerdes>& qs) {
    reserve(qs.size());
    for (const auto& q : qs) push_back(q);
}

// aktualis_ and toltott_ are left at their defaults on purpose: the copy's first small record
// opens a new block. If it took over the block being filled, both banks would write their next
// records over the same free bytes.
KerdesTar::KerdesTar(const KerdesTar& o)
    : kep_(o.kep_),
      kepben_(o.kepben_),
      blokkok_(o.blokkok_),
      sajatBajt_(o.sajatBajt_),
      elengedett_(o.elengedett_),
      blokkBajt_(o.blokkBajt_),
      hely_(o.hely_),
      tema_(o.tema_) {}

// The copy is complete before anything is replaced, so running out of memory leaves this bank as
// it was.
KerdesTar& KerdesTar::operator=(const KerdesTar& o) {
    if (this != &o) *this = KerdesTar(o);
    return *this;
}

// An own location of kSajat with block 2 and offset 100 gives byte 100 of blokkok_[2]. The flag
// has to be cleared before the shift, or it would end up in the block number.
const char* KerdesTar::Rekord(std::uint64_t hely) const {
    if (!(hely & kSajat)) return kep_->data() + hely;
    return blokkok_[std::size_t((hely & ~kSajat) >> 32)].get() + (hely & 0xFFFFFFFFu);
}

// Record layout: text length, text, answer count, answers. With a text of len bytes the count
// stands at 4 + len and the first answer at 8 + len.
KerdesNezet KerdesTar::operator[](std::size_t i) const {
    const char* p = Rekord(hely_[i]);
    const std::uint32_t len = ValaszokNezet::Hossz(p);
    return {tema_[i], std::string_view(p + 4, len),
            ValaszokNezet(p + 8 + len, ValaszokNezet::Hossz(p + 4 + len))};
}

// Reserves n bytes for a record and sets hely to their location. Blocks are 1 MiB and records
// above 65536 bytes get their own, so a shared block is closed with less than a sixteenth of it
// unused. sajatBajt_ counts bytes of records, blokkBajt_ the bytes allocated for them.
char* KerdesTar::Helyet(std::size_t n, std::uint64_t& hely) {
    if (n > kBlokk / 16) {
        // A large record has a block of its own, so that no block is left mostly unused.
        blokkok_.push_back(std::make_shared_for_overwrite<char[]>(n));
        hely = kSajat | std::uint64_t(blokkok_.size() - 1) << 32;
        sajatBajt_ += n;
        blokkBajt_ += n;
        return blokkok_.back().get();
    }
    // A record never spans two blocks: at 1048500 bytes used, one of 100 would end at 1048600,
    // past 1048576, and so opens a new block.
    if (aktualis_ == kNincs || toltott_ + n > kBlokk) {
        blokkok_.push_back(std::make_shared_for_overwrite<char[]>(kBlokk));
        aktualis_ = blokkok_.size() - 1;
        toltott_ = 0;
        blokkBajt_ += kBlokk;
    }
    hely = kSajat | std::uint64_t(aktualis_) << 32 | toltott_;
    char* p = blokkok_[aktualis_].get() + toltott_;
    toltott_ += n;
    sajatBajt_ += n;
    return p;
}

std::uint64_t KerdesTar::Ir(const ForrasKerdes& q) {
    std::uint64_t hely = 0;
    char* p = Helyet(RecordSize(q), hely);
    auto text = [&p](std::string_view s) {
        PutLE(p, std::uint32_t(s.size()));
        std::copy(s.begin(), s.end(), p + 4);
        p += 4 + s.size();
    };
    text(q.szoveg);
    PutLE(p, std::uint32_t(q.valaszok.size()));
    p += 4;
    for (const auto& v : q.valaszok) {
        PutLE(p, std::uint32_t(v.jelzo));
        p += 4;
        text(v.szoveg);
    }
    return hely;
}

// The source may lie in this same bank: blocks stay where they are when another is added.
std::uint64_t KerdesTar::IrNyers(const char* rekord, std::size_t n) {
    std::uint64_t hely = 0;
    char* p = Helyet(n, hely);
    std::copy(rekord, rekord + n, p);
    return hely;
}

// Must run while the record can still be read, since its size is found by walking it. Own bytes
// are not reused, only counted for Tomorit; for a record in the image the count of its users
// drops, and the last one lets go of the image, which lives on if a copy of the bank shares it.
void KerdesTar::Elenged(std::uint64_t hely) {
    if (hely & kSajat) {
        const char* p = Rekord(hely);
        const std::uint32_t len = ValaszokNezet::Hossz(p);
        const ValaszokNezet v(p + 8 + len, ValaszokNezet::Hossz(p + 4 + len));
        elengedett_ += std::size_t(v.Vege() - p);
    } else if (--kepben_ == 0) {
        kep_.reset();  // every question has its own record now
    }
}

// Call only once hely_ holds live records alone, because everything it names is copied. Nothing
// happens below 64 MiB released, or while that is under half of all own bytes written: with 200
// MiB written, 90 released stay and 100 trigger it. Image records keep their place; the new bank
// starts with no released bytes.
void KerdesTar::Tomorit() {
    // Records left behind by edits are dropped once they outweigh the live ones.
    if (elengedett_ < (std::size_t{64} << 20) || elengedett_ * 2 < sajatBajt_) return;
    KerdesTar fresh;
    fresh.kep_ = kep_;
    fresh.kepben_ = kepben_;
    fresh.hely_ = hely_;
    fresh.tema_ = tema_;
    for (auto& h : fresh.hely_) {
        if (!(h & kSajat)) continue;
        const char* p = Rekord(h);
        const std::uint32_t len = ValaszokNezet::Hossz(p);
        const ValaszokNezet v(p + 8 + len, ValaszokNezet::Hossz(p + 4 + len));
        h = fresh.IrNyers(p, std::size_t(v.Vege() - p));
    }
    *this = std::move(fresh);
}

void KerdesTar::reserve(std::size_t n) {
    hely_.reserve(n);
    tema_.reserve(n);
}

void KerdesTar::insert(std::size_t at, const ForrasKerdes& q) {
    at = std::min(at, size());
    const std::uint64_t h = Ir(q);
    hely_.insert(hely_.begin() + std::ptrdiff_t(at), h);
    tema_.insert(tema_.begin() + std::ptrdiff_t(at), q.tema);
}

// e must have been started with Kezd, which sets the place the answer count is written to here.
void KerdesTar::push_back(std::int32_t tema, KerdesEpito& e) {
    PutLE(e.p_ + e.dbHely_, e.db_);
    const std::size_t n = e.meret_;
    std::uint64_t h = 0;
    if (n > kBlokk / 16) {
        // A large record's buffer becomes its block, trimmed to it: no second copy is made.
        char* p = static_cast<char*>(std::realloc(e.p_, n));
        // A failed trim leaves the original buffer valid, so it is used at its full size.
        if (!p) p = e.p_;
        // The builder gives up the buffer before the shared_ptr takes it; otherwise both would
        // free it.
        e.p_ = nullptr;
        e.kapacitas_ = e.meret_ = 0;
        std::shared_ptr<char[]> b(p, [](char* x) { std::free(x); });  // frees p if it throws
        blokkok_.push_back(std::move(b));
        h = kSajat | std::uint64_t(blokkok_.size() - 1) << 32;
        sajatBajt_ += n;
        blokkBajt_ += n;
    } else {
        h = IrNyers(e.p_, n);
    }
    e.meret_ = 0;
    hely_.push_back(h);
    tema_.push_back(tema);
}

// The record is measured before its location goes, and compaction comes last so that it does not
// copy the removed record.
void KerdesTar::erase(std::size_t i) {
    Elenged(hely_[i]);
    hely_.erase(hely_.begin() + std::ptrdiff_t(i));
    tema_.erase(tema_.begin() + std::ptrdiff_t(i));
    Tomorit();
}

// The value is copied out first, because erasing may free the storage the view points into.
ForrasKerdes KerdesTar::Kivesz(std::size_t i) {
    ForrasKerdes q = (*this)[i];
    erase(i);
    return q;
}

// The new record is written before the old one is released, so if memory runs out question i still
// has its old content.
void KerdesTar::Csere(std::size_t i, const ForrasKerdes& q) {
    const std::uint64_t h = Ir(q);
    Elenged(hely_[i]);
    hely_[i] = h;
    tema_[i] = q.tema;
    Tomorit();
}

void KerdesTar::swap(std::size_t a, std::size_t b) {
    std::swap(hely_[a], hely_[b]);
    std::swap(tema_[a], tema_[b]);
}

void KerdesTar::Mozgat(std::size_t from, std::size_t to) {
    Move(hely_, from, to);
    Move(tema_, from, to);
}

// The record starts 4 bytes before its text, at the length field. It is copied whole, answers
// included, without being decoded.
void KerdesTar::Hozzafuz(const KerdesTar& other, std::size_t i, std::int32_t tema) {
    const auto q = other[i];
    const char* p = q.szoveg.data() - 4;
    const std::uint64_t h = IrNyers(p, std::size_t(q.valaszok.Vege() - p));
    hely_.push_back(h);
    tema_.push_back(tema);
}

// Each position counts in the finished order, the inserted questions included: putting X at 1 and
// Y at 3 into A B C gives A X B Y C. A position past the end appends. The arrays are built aside
// and swapped in at the end, so a failure midway leaves the order untouched.
void KerdesTar::BeszurMind(const std::vector<std::pair<std::size_t, ForrasKerdes>>& k) {
    std::vector<std::uint64_t> h;
    std::vector<std::int32_t> t;
    h.reserve(size() + k.size());
    t.reserve(size() + k.size());
    std::size_t from = 0;
    for (const auto& [at, q] : k) {
        while (h.size() < at && from < size()) h.push_back(hely_[from]), t.push_back(tema_[from++]);
        h.push_back(Ir(q));
        t.push_back(q.tema);
    }
    while (from < size()) h.push_back(hely_[from]), t.push_back(tema_[from++]);
    hely_ = std::move(h);
    tema_ = std::move(t);
}

// Everything is read before anything is written, so the two lists may overlap: hova {0, 2} with
// honnan {2, 0} swaps two questions. Both must name the same positions; otherwise one record would
// be lost and another used twice, and the counts behind Elenged would no longer hold.
void KerdesTar::Atrendez(const std::vector<std::size_t>& hova,
                         const std::vector<std::size_t>& honnan) {
    std::vector<std::uint64_t> h(honnan.size());
    std::vector<std::int32_t> t(honnan.size());
    for (std::size_t k = 0; k < honnan.size(); ++k)
        h[k] = hely_[honnan[k]], t[k] = tema_[honnan[k]];
    for (std::size_t k = 0; k < hova.size(); ++k) hely_[hova[k]] = h[k], tema_[hova[k]] = t[k];
}

// Storage shared between copies is counted in full by each of them.
std::size_t KerdesTar::Foglalt() const {
    std::size_t n = (kep_ ? kep_->capacity() : 0) + hely_.capacity() * sizeof(std::uint64_t) +
                    tema_.capacity() * sizeof(std::int32_t);
    return n + blokkBajt_;
}

// Compares content, not locations: equal questions can lie in the image in one bank and in a block
// in the other. Since the answer counts are equal by then, checking x alone against the end is
// enough.
bool KerdesTar::operator==(const KerdesTar& o) const {
    if (size() != o.size()) return false;
    for (std::size_t i = 0; i < size(); ++i) {
        const auto a = (*this)[i], b = o[i];
        if (a.tema != b.tema || a.szoveg != b.szoveg || a.valaszok.size() != b.valaszok.size())
            return false;
        for (auto x = a.valaszok.begin(), y = b.valaszok.begin(); x != a.valaszok.end(); ++x, ++y)
            if ((*x).jelzo != (*y).jelzo || (*x).szoveg != (*y).szoveg) return false;
    }
    return true;
}

TemaTar::TemaTar(std::initializer_list<ForrasTema> ts) {
    reserve(ts.size());
    for (const auto& t : ts) push_back(t);
}

TemaTar::TemaTar(const std::vector<ForrasTema>& ts) {
    reserve(ts.size());
    for (const auto& t : ts) push_back(t);
}

std::string_view TemaTar::Nev(std::size_t i) const {
    const std::uint64_t h = hely_[i];
    const char* p = h & kSajat ? sajat_.data() + (h & ~kSajat) : kep_->data() + h;
    return {p + 4, ValaszokNezet::Hossz(p)};
}

// Appends a name record and returns its location. Locations are offsets, not pointers, so the ones
// already given out survive the buffer's growth.
std::uint64_t TemaTar::Ir(std::string_view nev) {
    // The name may be one of these topics' own: copied before the buffer can move.
    const bool own = !sajat_.empty() && nev.data() >= sajat_.data() &&
                     nev.data() < sajat_.data() + sajat_.size();
    const std::string copy = own ? std::string(nev) : std::string();
    if (own) nev = copy;
    // Taken before the resize: the old end of the buffer is where the new record starts.
    const std::uint64_t h = kSajat | sajat_.size();
    sajat_.resize(sajat_.size() + 4 + nev.size());
    char* p = sajat_.data() + (h & ~kSajat);
    PutLE(p, std::uint32_t(nev.size()));
    std::copy(nev.begin(), nev.end(), p + 4);
    return h;
}

// The caller must have taken hely out of hely_ first: compaction copies every name still listed
// there and re-points it. It runs once at least 1 MiB is released and that is half the buffer or
// more.
void TemaTar::Elenged(std::uint64_t hely) {
    if (hely & kSajat) {
        elengedett_ += 4 + ValaszokNezet::Hossz(sajat_.data() + (hely & ~kSajat));
    } else if (--kepben_ == 0) {
        kep_.reset();  // every topic has its own name now
    }
    // Names left behind by edits are dropped once they outweigh the live ones.
    if (elengedett_ < (std::size_t{1} << 20) || elengedett_ * 2 < sajat_.size()) return;
    std::vector<char> fresh;
    fresh.reserve(sajat_.size() - elengedett_);
    for (auto& h : hely_) {
        if (!(h & kSajat)) continue;
        const char* p = sajat_.data() + (h & ~kSajat);
        const std::size_t n = 4 + ValaszokNezet::Hossz(p);
        h = kSajat | fresh.size();
        fresh.insert(fresh.end(), p, p + n);
    }
    sajat_ = std::move(fresh);
    elengedett_ = 0;
}

void TemaTar::reserve(std::size_t n) {
    hely_.reserve(n);
    db_.reserve(n);
}

void TemaTar::resize(std::size_t n) {
    while (size() > n) erase(size() - 1);
    reserve(n);
    while (size() < n) push_back({});
}

void TemaTar::insert(std::size_t at, const ForrasTema& t) {
    at = std::min(at, size());
    const std::uint64_t h = Ir(t.nev);
    hely_.insert(hely_.begin() + std::ptrdiff_t(at), h);
    db_.insert(db_.begin() + std::ptrdiff_t(at), t.db);
}

void TemaTar::erase(std::size_t i) {
    const std::uint64_t h = hely_[i];
    hely_.erase(hely_.begin() + std::ptrdiff_t(i));
    db_.erase(db_.begin() + std::ptrdiff_t(i));
    Elenged(h);
}

// The new location is in place before the old one is released, so a compaction inside Elenged
// moves the new name along and drops the old.
void TemaTar::SetNev(std::size_t i, std::string_view nev) {
    const std::uint64_t h = Ir(nev);
    const std::uint64_t old = std::exchange(hely_[i], h);
    Elenged(old);
}

void TemaTar::Mozgat(std::size_t from, std::size_t to) {
    Move(hely_, from, to);
    Move(db_, from, to);
}

std::size_t TemaTar::Foglalt() const {
    return (kep_ ? kep_->capacity() : 0) + sajat_.capacity() +
           hely_.capacity() * sizeof(std::uint64_t) + db_.capacity() * sizeof(std::int32_t);
}

bool TemaTar::operator==(const TemaTar& o) const {
    if (size() != o.size()) return false;
    for (std::size_t i = 0; i < size(); ++i)
        if (Nev(i) != o.Nev(i) || db_[i] != o.db_[i]) return false;
    return true;
}

void Forras::SzamolDb() {
    for (std::size_t t = 0; t < temak.size(); ++t) temak.SetDb(t, 0);
    for (const auto t : kerdesek.Temak())
        if (ValidTopic(t, temak.size())) AddDb(temak, t, 1);
}

std::size_t Forras::UjTema(std::string nev) {
    temak.push_back({std::move(nev), 0});
    return temak.size() - 1;
}

// tk looks into the array that Megtart compacts as it goes; this works because Megtart writes at
// or before the question it has just tested. The other topics' counts need no change, since only
// questions of the removed topic go.
void Forras::TorolTema(std::size_t t) {
    if (t >= temak.size()) return;
    const auto gone = std::int32_t(t);
    const auto tk = kerdesek.Temak();
    kerdesek.Megtart([&tk, gone](std::size_t i) { return tk[i] != gone; });
    // Temak() is asked for again each time, since Megtart may have replaced the array. Removing
    // topic 2 turns topic 5 into 4 and leaves 0 alone.
    for (std::size_t i = 0; i < kerdesek.size(); ++i)
        if (const auto k = kerdesek.Temak()[i]; k > gone) kerdesek.SetTema(i, k - 1);
    temak.erase(t);
}

// order lists the old number at each new position, and renumber is its inverse. Moving topic 0 to
// 2 among four gives order 1 2 0 3 and renumber 2 0 1 3, so questions of old topic 0 get 2.
void Forras::MozgatTema(std::size_t from, std::size_t to) {
    if (from >= temak.size() || to >= temak.size() || from == to) return;
    // New number of every old topic number.
    std::vector<std::int32_t> order(temak.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::int32_t(i);
    Move(order, from, to);
    std::vector<std::int32_t> renumber(temak.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        renumber[std::size_t(order[i])] = std::int32_t(i);
    for (std::size_t i = 0; i < kerdesek.size(); ++i)
        if (const auto k = kerdesek.Temak()[i]; ValidTopic(k, temak.size()))
            kerdesek.SetTema(i, renumber[std::size_t(k)]);
    temak.Mozgat(from, to);
}

std::size_t Forras::UjKerdes(std::size_t at, ForrasKerdes q) {
    at = std::min(at, kerdesek.size());
    if (ValidTopic(q.tema, temak.size())) AddDb(temak, q.tema, 1);
    kerdesek.insert(at, q);
    return at;
}

// The topic is read before the erase, after which index q would mean the next question.
void Forras::TorolKerdes(std::size_t q) {
    if (q >= kerdesek.size()) return;
    if (const auto t = kerdesek.Temak()[q]; ValidTopic(t, temak.size())) AddDb(temak, t, -1);
    kerdesek.erase(q);
}

// An invalid target is refused before any count changes. Moving a question to the topic it already
// has takes one off and puts it back.
void Forras::AthelyezKerdes(std::size_t q, std::int32_t tema) {
    if (q >= kerdesek.size() || !ValidTopic(tema, temak.size())) return;
    if (const auto k = kerdesek.Temak()[q]; ValidTopic(k, temak.size())) AddDb(temak, k, -1);
    kerdesek.SetTema(q, tema);
    AddDb(temak, tema, 1);
}

void Forras::MozgatKerdes(std::size_t from, std::size_t to) {
    if (from < kerdesek.size() && to < kerdesek.size()) kerdesek.Mozgat(from, to);
}

namespace {

// The first topic of a name wins, as it does for a reader who looks a name up.
NevIndex ByName(const Forras& f) {
    NevIndex byName;
    for (std::size_t i = 0; i < f.temak.size(); ++i)
        byName.Elso(f.temak[i].nev, std::int32_t(i),
                    [&f](std::int32_t t) { return f.temak[std::size_t(t)].nev; });
    return byName;
}

// Whether no two topics share a name; views, not copies of the names.
bool NamesUnique(const Forras& f) {
    std::vector<std::string_view> names;
    names.reserve(f.temak.size());
    for (const auto& t : f.temak) names.push_back(t.nev);
    // Sorting brings equal names next to each other, so one pass over neighbours finds a repeat.
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Where each of other's topics lands in `into`, appending the names it lacks.
std::vector<std::int32_t> MapTopics(Forras& into, const Forras& other, NevIndex& byName) {
    std::vector<std::int32_t> map(other.temak.size());
    const auto nevOf = [&into](std::int32_t t) { return into.temak[std::size_t(t)].nev; };
    for (std::size_t i = 0; i < other.temak.size(); ++i) {
        const std::string_view nev = other.temak[i].nev;
        map[i] = byName.Keres(nev, nevOf);
        if (map[i] < 0) {
            // The new topic gets the next free number and is indexed at once, so a repeat of the
            // name in other finds it: merging B C C into A B gives the map 1 2 2. Its count of 0
            // stands until the caller runs SzamolDb.
            map[i] = std::int32_t(into.temak.size());
            into.temak.push_back({std::string(nev), 0});
            byName.Elso(nev, map[i], nevOf);
        }
    }
    return map;
}

}  // namespace

void Forras::Egyesit(const Forras& other) {
    auto byName = ByName(*this);
    const auto map = MapTopics(*this, other, byName);
    kerdesek.reserve(kerdesek.size() + other.kerdesek.size());
    const auto tk = other.kerdesek.Temak();
    for (std::size_t i = 0; i < tk.size(); ++i)
        kerdesek.Hozzafuz(other.kerdesek, i,
                          ValidTopic(tk[i], map.size()) ? map[std::size_t(tk[i])] : tk[i]);
    SzamolDb();
}

void Forras::EgyesitMind(std::vector<Forras>&& others) {
    // Into an empty bank the first bank comes over whole, unless two of its topics share a
    // name (merging them is the merge's work): moving its questions one by one into a
    // second array would hold every question twice.
    if (temak.empty() && kerdesek.empty() && !others.empty() && NamesUnique(others.front())) {
        *this = std::move(others.front());
        // Removed from the list so that the loop below does not merge it a second time; the
        // recount then replaces the counts it brought along.
        others.erase(others.begin());
        SzamolDb();
        if (others.empty()) return;
    }
    // The topic total is an upper limit, since names found in more than one bank are stored once;
    // the question total is exact.
    std::size_t topics = temak.size(), questions = kerdesek.size();
    for (const auto& o : others) {
        topics += o.temak.size();
        questions += o.kerdesek.size();
    }
    temak.reserve(topics);
    auto byName = ByName(*this);
    // Once: reserving for each bank in turn would copy the vector for each.
    kerdesek.reserve(questions);
    for (auto& other : others) {
        const auto map = MapTopics(*this, other, byName);
        const auto tk = other.kerdesek.Temak();
        for (std::size_t i = 0; i < tk.size(); ++i)
            kerdesek.Hozzafuz(other.kerdesek, i,
                              ValidTopic(tk[i], map.size()) ? map[std::size_t(tk[i])] : tk[i]);
        other = Forras{};  // freed as it is taken
    }
    others.clear();
    SzamolDb();
}

// Indexes are added in ascending order, which keeps each list in bank order.
std::vector<std::vector<std::size_t>> Forras::TemankentiKerdesek() const {
    std::vector<std::vector<std::size_t>> out(temak.size());
    const auto tk = kerdesek.Temak();
    for (std::size_t i = 0; i < tk.size(); ++i)
        if (ValidTopic(tk[i], temak.size())) out[std::size_t(tk[i])].push_back(i);
    return out;
}

}  // namespace vemsa
