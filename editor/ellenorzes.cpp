/*
 * Finds the problems in topics and questions and keeps them per topic, so that an edit redoes only
 * what it affects and a view can ask for a row by number. TemaNelkul checks a topic whole; Kerdes,
 * KerdesBe and KerdesKi patch its stored result after an edit and fall back to the whole topic
 * when the stored size does not fit. Three kinds are bits in jel, a question's other items are in
 * ritka, sorted by question, and the topic's own are in sajat. Sor, Sora and size first bring the
 * row counts up to date through Frissit.
 */
#include "editor/ellenorzes.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "bank/gyanus.h"
#include "bank/limits.h"
#include "editor/szoveg.h"

namespace vemsa::editor {

namespace {

// Cut to 32 bits, so different texts may share a value: a match counts only after the texts are
// compared too.
std::uint32_t Hash(std::string_view s) {
    return std::uint32_t(std::hash<std::string_view>{}(s));
}

// A text's invisible characters and the lines that begin with a dash made of "- ".
void Megteveszto(std::string_view s, std::int32_t pos, std::int32_t valasz,
                 std::vector<Tetel>& out) {
    if (const auto t = gyanus::ElsoLathatatlan(s, false))
        out.push_back({Gond::Lathatatlan, pos, valasz, std::int32_t(t->cp)});
    for (const auto& j : gyanus::ElgepeltSorok(s))
        out.push_back({Gond::ElgepeltJel, pos, valasz, std::int32_t(j.jel.cp), j.sor});
}

std::int32_t LathatatlanNevben(std::string_view nev) {
    const auto t = gyanus::ElsoLathatatlan(nev, false);
    return t ? std::int32_t(t->cp) : -1;
}

// `first`: the earliest question of the topic with the same text, or -1.
void CheckQuestion(const KerdesNezet& q, std::int32_t pos, std::int32_t first,
                   std::vector<Tetel>& out) {
    if (Ures(q.szoveg)) {
        out.push_back({Gond::UresKerdes, pos});
    } else if (first >= 0 && first != pos) {
        out.push_back({Gond::Ismetlodo, pos, -1, first});
    }
    if (q.szoveg.size() > korlat::kKerdesHossz)
        out.push_back({Gond::TulHosszu, pos, -1, -1, q.szoveg.size()});
    if (q.valaszok.size() > korlat::kValaszDb)
        out.push_back({Gond::TulSokValasz, pos, -1, -1, q.valaszok.size()});
    Megteveszto(q.szoveg, pos, -1, out);
    if (q.valaszok.empty()) {
        // Without the return below, the same lack would be reported a second time as NincsHelyes.
        out.push_back({Gond::NincsValasz, pos});
        return;
    }
    bool helyes = false;
    // The answers a candidate sees; kept from question to question, as a check of a bank
    // goes through every one.
    static thread_local std::vector<std::string_view> lathato;
    // clear keeps the storage. The views put in point into q's texts and are used only within this
    // call.
    lathato.clear();
    for (std::size_t a = 0; a < q.valaszok.size(); ++a) {
        const auto& v = q.valaszok[a];
        helyes = helyes || v.helyes();
        if (Ures(v.szoveg)) out.push_back({Gond::UresValasz, pos, std::int32_t(a)});
        if (v.szoveg.size() > korlat::kValaszHossz)
            out.push_back({Gond::TulHosszu, pos, std::int32_t(a), -1, v.szoveg.size()});
        // Answers past kValaszDb are checked only for empty and too long text. lathato fills from
        // answer 0 without gaps, so the pairs Hasonlok gives are answer indexes as they stand.
        if (a < korlat::kValaszDb) {
            Megteveszto(v.szoveg, pos, std::int32_t(a), out);
            lathato.push_back(v.szoveg);
        }
    }
    for (const auto& [j, i] : gyanus::Hasonlok(lathato))
        out.push_back({Gond::Hasonlo, pos, std::int32_t(j), std::int32_t(i)});
    if (!helyes) out.push_back({Gond::NincsHelyes, pos});
}

// The kinds kept as a question's bits; the others are items of their own.
constexpr std::uint8_t Bit(Gond g) {
    // Zero means that the kind is no bit and goes to ritka; the callers branch on that. Another
    // bit kind would also need a term in Bits and a line in Tetelek.
    return g == Gond::UresKerdes ? 1 : g == Gond::NincsValasz ? 2 : g == Gond::NincsHelyes ? 4 : 0;
}

int Bits(std::uint8_t jel) {
    return (jel & 1) + (jel >> 1 & 1) + (jel >> 2 & 1);
}

// The items of the question at `pos` among items kept in question order.
template <typename Items>
auto ItemsOf(Items& items, std::int32_t pos) {
    // Binary search for the start, then a walk over the question's own items. It works only while
    // the items stay sorted by kerdes.
    const auto lo = std::lower_bound(items.begin(), items.end(), pos,
                                     [](const Tetel& e, std::int32_t k) { return e.kerdes < k; });
    return std::pair(
        lo, std::find_if(lo, items.end(), [pos](const Tetel& e) { return e.kerdes != pos; }));
}

// The first question of each text in a topic, by the text's hash: open addressing of 8 bytes
// a slot, rather than a node per text.
class Elsok {
  public:
    // The first position of s's text so far, or pos, which is taken as its first.
    template <class Text>
    std::int32_t Elso(std::uint32_t h, std::string_view s, std::int32_t pos, Text&& text) {
        // Grows so that at most half the slots are taken: with 64 slots, the call after the 32nd
        // text makes 128. A free slot is thus always met and the probe loop ends. It also makes
        // the first table, from size 0.
        if ((n_ + 1) * 2 > t_.size()) No();
        // The size is 64 doubled some number of times, a power of two, so the mask both picks the
        // slot and wraps at the end.
        for (std::size_t i = h & (t_.size() - 1);; i = (i + 1) & (t_.size() - 1)) {
            auto& [hash, p] = t_[i];
            if (p == 0) {
                t_[i] = {h, pos + 1};
                ++n_;
                return pos;
            }
            if (hash == h && text(std::size_t(p - 1)) == s) return p - 1;
        }
    }

  private:
    void No() {
        std::vector<std::pair<std::uint32_t, std::int32_t>> old(
            std::max<std::size_t>(64, t_.size() * 2));
        old.swap(t_);
        // Placed by hash alone, as the old entries are known to stand for different texts.
        for (const auto& [h, p] : old) {
            if (p == 0) continue;
            std::size_t i = h & (t_.size() - 1);
            while (t_[i].second != 0) i = (i + 1) & (t_.size() - 1);
            t_[i] = {h, p};
        }
    }
    std::vector<std::pair<std::uint32_t, std::int32_t>> t_;  // hash, position + 1 (0: free)
    std::size_t n_ = 0;
};

}  // namespace

void Ellenorzes::Mind(const Forras& bank, const std::function<KerdesLista(std::size_t)>& kerdesei,
                      const Progress* progress) {
    temak_.assign(bank.temak.size(), {});
    friss_ = false;  // the rows before each topic are counted anew
    std::size_t n = 0, jelentett = 0;
    for (std::size_t t = 0; t < bank.temak.size(); ++t) {
        const auto k = kerdesei(t);
        // Not Tema, which would look through the earlier names for each topic; Nevek handles all
        // names in one pass after the loop.
        TemaNelkul(bank, k, t);
        n += k.size();
        if (n - jelentett >= 16384) Report(progress, jelentett = n, bank.kerdesek.size());
    }
    Nevek(bank);
    // TemaNelkul set it to the size of each topic in turn; here it becomes the sum.
    vizsgalt_ = n;
}

void Ellenorzes::Mind(const Forras& bank, const std::vector<std::vector<std::size_t>>& index) {
    std::vector<std::uint32_t> v;
    Mind(bank, [&](std::size_t t) {
        // One buffer serves all topics. The list points into it and is good until the next call,
        // which suffices because Mind finishes with one topic before it asks for the next.
        v.assign(index[t].begin(), index[t].end());
        return KerdesLista(v.data(), 0, v.size());
    });
}

// Only topic t's items are renewed. Later topics that share its name keep theirs, so after a
// change of names or of their order Nevek is needed as well.
void Ellenorzes::Tema(const Forras& bank, const KerdesLista& kerdesei, std::size_t t) {
    TemaNelkul(bank, kerdesei, t);
    if (t >= temak_.size() || Ures(bank.temak[t].nev)) return;
    // One topic: the names before it are looked through.
    for (std::size_t j = 0; j < t; ++j)
        if (bank.temak[j].nev == bank.temak[t].nev) {
            Sajat(t, Gond::AzonosNev, true, std::int32_t(j));
            break;
        }
}

void Ellenorzes::Nevek(const Forras& bank) {
    std::unordered_map<std::string_view, std::int32_t> elso;
    elso.reserve(bank.temak.size());
    for (std::size_t t = 0; t < bank.temak.size() && t < temak_.size(); ++t) {
        const auto& nev = bank.temak[t].nev;
        std::int32_t masik = -1;
        if (!Ures(nev)) {
            // The first topic of a name gets no item and each later one points to it: for names A,
            // B, A, A, topics 2 and 3 both get 0. Empty names are not compared.
            const auto [it, uj] = elso.try_emplace(nev, std::int32_t(t));
            if (!uj) masik = it->second;
        }
        Sajat(t, Gond::AzonosNev, masik >= 0, masik);
        const std::int32_t cp = LathatatlanNevben(nev);
        Sajat(t, Gond::Lathatatlan, cp >= 0, cp);
    }
}

void Ellenorzes::Uressege(std::size_t t, bool ures) {
    Sajat(t, Gond::UresTemakor, ures);
}

// Sets, changes or removes the topic's one item of kind g. An item that already says the same is
// left alone, without a call to Elavult.
void Ellenorzes::Sajat(std::size_t t, Gond g, bool van, std::int32_t masik) {
    if (t >= temak_.size()) return;
    auto& items = temak_[t].sajat;
    auto it = std::find_if(items.begin(), items.end(), [g](const Tetel& e) { return e.gond == g; });
    if (it != items.end() && (!van || it->masik != masik)) {
        items.erase(it);
        it = items.end();
        Elavult();
    }
    if (!van || (it != items.end())) return;
    // In the order of the kinds.
    auto at = std::find_if(items.begin(), items.end(),
                           [g](const Tetel& e) { return int(e.gond) > int(g); });
    items.insert(at, Tetel{g, -1, -1, masik});
    Elavult();
}

void Ellenorzes::TemaNelkul(const Forras& bank, const KerdesLista& kerdesei, std::size_t t) {
    if (t >= temak_.size()) return;
    auto& tema = temak_[t];
    auto& own = tema.sajat;
    own.clear();
    const auto& nev = bank.temak[t].nev;
    if (Ures(nev)) own.push_back({Gond::UresTema});
    if (kerdesei.empty()) own.push_back({Gond::UresTemakor});
    if (nev.size() > korlat::kTemaHossz) own.push_back({Gond::TulHosszu, -1, -1, -1, nev.size()});
    if (const std::int32_t cp = LathatatlanNevben(nev); cp >= 0)
        own.push_back({Gond::Lathatatlan, -1, -1, cp});
    // One byte a question. The size also records how many questions the result covers, which
    // Kerdes, KerdesBe and KerdesKi compare with the list they get.
    tema.jel.assign(kerdesei.size(), 0);
    tema.jel.shrink_to_fit();
    tema.ritka.clear();
    tema.hash = {};  // made again at the topic's next edit
    auto text = [&](std::size_t p) { return bank.kerdesek[kerdesei[p]].szoveg; };
    // Questions are asked about in order, so Elso gives the earliest position of a text: for texts
    // X, Y, X it gives 0, 1, 0.
    Elsok seen;
    std::vector<Tetel> items;
    for (std::size_t p = 0; p < kerdesei.size(); ++p) {
        const auto q = bank.kerdesek[kerdesei[p]];
        const auto pos = std::int32_t(p);
        std::int32_t first = -1;
        if (!Ures(q.szoveg)) first = seen.Elso(Hash(q.szoveg), q.szoveg, pos, text);
        items.clear();
        CheckQuestion(q, pos, first, items);
        for (const auto& e : items)
            if (const auto b = Bit(e.gond))
                tema.jel[p] |= b;
            else
                tema.ritka.push_back(e);
    }
    tema.ritka.shrink_to_fit();
    vizsgalt_ = kerdesei.size();
    Elavult(tema);
}

void Ellenorzes::Hashel(const Forras& bank, const KerdesLista& kerdesei, TemaGondjai& tema) {
    tema.hash.resize(kerdesei.size());
    for (std::size_t p = 0; p < kerdesei.size(); ++p)
        tema.hash[p] = Hash(bank.kerdesek[kerdesei[p]].szoveg);
}

void Ellenorzes::Kerdes(const Forras& bank, const KerdesLista& kerdesei, std::size_t t,
                        std::size_t pos, const std::string* regi) {
    // A stored result for a list of another length would put the bits and items on the wrong
    // questions, so the topic is checked whole.
    if (t >= temak_.size() || pos >= kerdesei.size() || temak_[t].jel.size() != kerdesei.size())
        return Tema(bank, kerdesei, t);
    auto& tema = temak_[t];
    if (tema.hash.size() != kerdesei.size()) Hashel(bank, kerdesei, tema);
    auto text = [&](std::size_t r) { return bank.kerdesek[kerdesei[r]].szoveg; };
    const std::string_view uj = text(pos);
    const bool ujUres = Ures(uj);
    const bool valtozott = regi && *regi != uj;
    const bool regiSzamit = valtozott && !Ures(*regi);
    const std::uint32_t ujHash = Hash(uj), regiHash = regiSzamit ? Hash(*regi) : 0;
    tema.hash[pos] = ujHash;

    // The other questions of the new text and of the old one, in order. With the text as it
    // was, only the first of it before this question matters.
    std::vector<std::int32_t> ujak, regiek;
    // After a change of text the whole topic is searched, since earlier and later repeats both
    // matter. Otherwise the questions before pos suffice, and none are needed if the text is
    // empty.
    const std::size_t end = valtozott ? kerdesei.size() : ujUres ? 0 : pos;
    for (std::size_t r = 0; r < end; ++r) {
        if (r == pos) continue;
        if (!ujUres && tema.hash[r] == ujHash && text(r) == uj) {
            ujak.push_back(std::int32_t(r));
            if (!valtozott) break;
        } else if (regiSzamit && tema.hash[r] == regiHash && text(r) == *regi) {
            regiek.push_back(std::int32_t(r));
        }
    }
    const auto p = std::int32_t(pos);
    Ujra ujra;
    // Example: texts A, B, A, and question 0 becomes B. ujak is {1} and regiek {2}: question 0 is
    // the first of B, question 1 now repeats it, and question 2 becomes the first of A, so ujra is
    // {0, 0}, {1, 0}, {2, 2}.
    ujra.emplace_back(pos, ujUres ? -1 : ujak.empty() ? p : std::min(ujak.front(), p));
    // Now first of its text, the others point to it; first of its old text before, the
    // next of that text is first now.
    if (valtozott && !ujak.empty() && p < ujak.front())
        for (auto r : ujak) ujra.emplace_back(std::size_t(r), p);
    if (!regiek.empty() && p < regiek.front())
        for (auto r : regiek) ujra.emplace_back(std::size_t(r), regiek.front());
    std::sort(ujra.begin(), ujra.end());
    Ujraellenoriz(bank, kerdesei, tema, ujra);
    vizsgalt_ = ujra.size();
    Elavult(tema);
}

void Ellenorzes::KerdesBe(const Forras& bank, const KerdesLista& kerdesei, std::size_t t,
                          std::size_t pos) {
    if (t >= temak_.size() || pos >= kerdesei.size() || temak_[t].jel.size() + 1 != kerdesei.size())
        return Tema(bank, kerdesei, t);
    auto& tema = temak_[t];
    const auto p = std::int32_t(pos);
    // What stood at p or later slides up by one, in ritka, jel and hash alike, to make room for
    // the new question. masik is shifted only for repeats, as in other kinds it holds an answer
    // index or a character.
    for (auto& e : tema.ritka) {
        if (e.kerdes >= p) ++e.kerdes;
        if (e.masik >= p && e.gond == Gond::Ismetlodo)
            ++e.masik;  // a question's place, not a topic's
    }
    // Compared before jel grows. Without kept hashes, Kerdes makes them for the whole topic.
    const bool hashelt = tema.hash.size() == tema.jel.size();
    tema.jel.insert(tema.jel.begin() + std::ptrdiff_t(pos), 0);
    if (hashelt) tema.hash.insert(tema.hash.begin() + std::ptrdiff_t(pos), 0);
    // As a question whose text was empty: it and the questions of its text are checked.
    static const std::string ures;
    Kerdes(bank, kerdesei, t, pos, &ures);
}

// pos is where the question stood, while kerdesei is the list without it, so pos may equal its
// size.
void Ellenorzes::KerdesKi(const Forras& bank, const KerdesLista& kerdesei, std::size_t t,
                          std::size_t pos) {
    if (t >= temak_.size() || pos > kerdesei.size() || temak_[t].jel.size() != kerdesei.size() + 1)
        return Tema(bank, kerdesei, t);
    auto& tema = temak_[t];
    const auto p = std::int32_t(pos);
    auto& items = tema.ritka;
    const auto [lo, hi] = ItemsOf(items, p);
    items.erase(lo, hi);
    if (tema.hash.size() == tema.jel.size())
        tema.hash.erase(tema.hash.begin() + std::ptrdiff_t(pos));
    tema.jel.erase(tema.jel.begin() + std::ptrdiff_t(pos));
    // The questions that repeated it, if it was the first of its text: the next of them is
    // the first now.
    Ujra ujra;
    // Example: one text stands at 0, 2 and 5, and 0 is removed. The repeats move to 1 and 4, both
    // are gathered, and 1 is set as the first for both; the check then leaves 1 without a repeat
    // item and points 4 to 1.
    for (auto& e : items) {
        if (e.kerdes > p) --e.kerdes;
        if (e.masik == p && e.gond == Gond::Ismetlodo)
            ujra.emplace_back(std::size_t(e.kerdes), 0);
        else if (e.masik > p && e.gond == Gond::Ismetlodo)
            --e.masik;
    }
    if (!ujra.empty()) {
        std::sort(ujra.begin(), ujra.end());
        for (auto& [r, first] : ujra) first = std::int32_t(ujra.front().first);
    }
    Ujraellenoriz(bank, kerdesei, tema, ujra);
    vizsgalt_ = ujra.size();
    Elavult(tema);
}

void Ellenorzes::Ujraellenoriz(const Forras& bank, const KerdesLista& kerdesei, TemaGondjai& tema,
                               const Ujra& ujra) {
    auto& items = tema.ritka;
    std::vector<Tetel> fresh, own;
    // Question r's items, its bits set and its own items in `own`.
    auto check = [&](std::size_t r, std::int32_t first) {
        fresh.clear();
        own.clear();
        CheckQuestion(bank.kerdesek[kerdesei[r]], std::int32_t(r), first, fresh);
        // Cleared first, or the bit of a problem that the edit has mended would stay.
        tema.jel[r] = 0;
        for (const auto& e : fresh)
            if (const auto b = Bit(e.gond))
                tema.jel[r] |= b;
            else
                own.push_back(e);
    };
    // An erase or insert in place moves all the items after it, which is little work for a few
    // questions; beyond 16 the merge below rebuilds the list in one go.
    if (ujra.size() <= 16) {
        // A few questions: their items replaced in place.
        for (const auto& [r, first] : ujra) {
            check(r, first);
            const auto [lo, hi] = ItemsOf(items, std::int32_t(r));
            if (hi - lo == std::ptrdiff_t(own.size())) {
                std::copy(own.begin(), own.end(), lo);
            } else {
                const auto at = items.erase(lo, hi);
                items.insert(at, own.begin(), own.end());
            }
        }
        return;
    }
    // Many (a text that many questions repeat): one pass over the topic's items.
    std::vector<Tetel> all;
    all.reserve(items.size() + ujra.size());
    auto from = items.begin();
    // Items of questions not in ujra are carried over, those of a question in ujra are replaced by
    // fresh ones. This relies on both lists being in ascending order of question.
    for (const auto& [r, first] : ujra) {
        const auto pos = std::int32_t(r);
        while (from != items.end() && from->kerdes < pos) all.push_back(*from++);
        while (from != items.end() && from->kerdes == pos) ++from;
        check(r, first);
        all.insert(all.end(), own.begin(), own.end());
    }
    all.insert(all.end(), from, items.end());
    items = std::move(all);
}

void Ellenorzes::TemaBeszur(std::size_t t) {
    temak_.insert(temak_.begin() + std::ptrdiff_t(std::min(t, temak_.size())), TemaGondjai{});
    Elavult();
}

void Ellenorzes::TemaTorol(std::size_t t) {
    if (t < temak_.size()) temak_.erase(temak_.begin() + std::ptrdiff_t(t));
    Elavult();
}

void Ellenorzes::TemaMozgat(std::size_t from, std::size_t to) {
    if (from >= temak_.size() || to >= temak_.size()) return;
    auto moved = std::move(temak_[from]);
    temak_.erase(temak_.begin() + std::ptrdiff_t(from));
    temak_.insert(temak_.begin() + std::ptrdiff_t(to), std::move(moved));
    Elavult();
}

void Ellenorzes::Tetelek(const TemaGondjai& tema, std::size_t pos, std::vector<Tetel>& out) {
    // In the order CheckQuestion gives them.
    const auto p = std::int32_t(pos);
    const auto jel = tema.jel[pos];
    const auto [lo, hi] = ItemsOf(tema.ritka, p);
    auto it = lo;
    if (jel & Bit(Gond::UresKerdes)) out.push_back({Gond::UresKerdes, p});
    // The bits have no place in ritka, so they are woven in here: items with valasz < 0 come
    // before NincsValasz, those of answers after it and before NincsHelyes.
    for (; it != hi && it->valasz < 0; ++it) out.push_back(*it);
    if (jel & Bit(Gond::NincsValasz)) out.push_back({Gond::NincsValasz, p});
    for (; it != hi; ++it) out.push_back(*it);
    if (jel & Bit(Gond::NincsHelyes)) out.push_back({Gond::NincsHelyes, p});
}

std::size_t Ellenorzes::Sorai(const TemaGondjai& tema, std::size_t pos) {
    const auto [lo, hi] = ItemsOf(tema.ritka, std::int32_t(pos));
    // Must equal the number of items Tetelek gives, or Sor would pick the wrong one.
    return std::size_t(Bits(tema.jel[pos])) + std::size_t(hi - lo);
}

void Ellenorzes::Szamol(const TemaGondjai& tema) {
    const std::size_t n = tema.jel.size();
    // One entry for each started block and a last one for the total; a topic without questions has
    // the total alone.
    tema.blokk.assign((n + kBlokk - 1) / kBlokk + 1, 0);
    std::uint32_t rows = 0;
    auto it = tema.ritka.begin();
    for (std::size_t p = 0; p < n; ++p) {
        if (p % kBlokk == 0) tema.blokk[p / kBlokk] = rows;
        rows += std::uint32_t(Bits(tema.jel[p]));
        for (; it != tema.ritka.end() && it->kerdes == std::int32_t(p); ++it) ++rows;
    }
    tema.blokk.back() = rows;
    tema.friss = true;
}

void Ellenorzes::Frissit() const {
    if (friss_) return;
    // elotte_[t] is the number of rows before topic t and the last entry is the total, so after
    // this it has an entry even with no topics.
    elotte_.assign(temak_.size() + 1, 0);
    for (std::size_t t = 0; t < temak_.size(); ++t) {
        const auto& tema = temak_[t];
        // Only topics whose counts are out of date are counted anew; the sums over the topics are
        // redone in full.
        if (!tema.friss) Szamol(tema);
        elotte_[t + 1] = elotte_[t] + tema.sajat.size() + tema.blokk.back();
    }
    friss_ = true;
}

std::size_t Ellenorzes::size() const {
    Frissit();
    return elotte_.back();
}

std::vector<Tetel> Ellenorzes::Tetelei(std::size_t t) const {
    // at throws for a topic that does not exist, unlike Sor, which answers a row past the end with
    // an empty optional.
    const auto& tema = temak_.at(t);
    std::vector<Tetel> out = tema.sajat;
    for (std::size_t p = 0; p < tema.jel.size(); ++p) Tetelek(tema, p, out);
    return out;
}

std::pair<std::size_t, std::optional<Tetel>> Ellenorzes::Sor(std::size_t row) const {
    Frissit();
    if (row >= elotte_.back()) return {0, std::nullopt};
    // One back from the upper bound is the last topic that starts at or before row, so topics
    // without rows are skipped: with elotte_ {0, 0, 3}, row 0 is in topic 1.
    const auto it = std::upper_bound(elotte_.begin(), elotte_.end(), row);
    const auto t = std::size_t(it - elotte_.begin()) - 1;
    const auto& tema = temak_[t];
    std::size_t r = row - elotte_[t];
    if (r < tema.sajat.size()) return {t, tema.sajat[r]};
    r -= tema.sajat.size();
    // The last block that starts at or before r holds it.
    const auto b = std::size_t(std::upper_bound(tema.blokk.begin(), tema.blokk.end() - 1, r) -
                               tema.blokk.begin()) -
                   1;
    // From here r counts from the block's start, so the walk below ends within one block instead
    // of crossing the whole topic.
    r -= tema.blokk[b];
    std::vector<Tetel> items;
    for (std::size_t p = b * kBlokk; p < tema.jel.size(); ++p) {
        const std::size_t n = Sorai(tema, p);
        if (r < n) {
            Tetelek(tema, p, items);
            return {t, items[r]};
        }
        r -= n;
    }
    return {0, std::nullopt};
}

// The inverse of Sor: adds the rows before the topic, its own items, the rows up to the block,
// then those of the block's questions before pos. Gives -1 when the item is not found, as after an
// edit that mended it.
std::ptrdiff_t Ellenorzes::Sora(std::size_t t, const Tetel& e) const {
    Frissit();
    if (t >= temak_.size()) return -1;
    const auto& tema = temak_[t];
    const auto row = std::ptrdiff_t(elotte_[t]);
    if (e.kerdes < 0) {
        const auto it = std::find(tema.sajat.begin(), tema.sajat.end(), e);
        return it == tema.sajat.end() ? -1 : row + (it - tema.sajat.begin());
    }
    const auto pos = std::size_t(e.kerdes);
    if (pos >= tema.jel.size()) return -1;
    std::size_t before = tema.sajat.size() + tema.blokk[pos / kBlokk];
    for (std::size_t p = pos / kBlokk * kBlokk; p < pos; ++p) before += Sorai(tema, p);
    std::vector<Tetel> items;
    Tetelek(tema, pos, items);
    const auto it = std::find(items.begin(), items.end(), e);
    return it == items.end() ? -1 : row + std::ptrdiff_t(before) + (it - items.begin());
}

std::size_t Ellenorzes::Hibak() const {
    // Every kind is a warning (Tetel::hiba): nothing the checks find stops a save.
    return 0;
}

}  // namespace vemsa::editor
