#include "editor/ellenorzes.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

#include "bank/limits.h"
#include "editor/szoveg.h"

namespace vemsa::editor {

namespace {

std::size_t Hash(std::string_view s) { return std::hash<std::string_view>{}(s); }

// `first`: the earliest question of the topic with the same text, or -1.
void CheckQuestion(const KerdesNezet& q, std::int32_t pos, std::int32_t first, std::vector<Tetel>& out) {
    if (Ures(q.szoveg)) {
        out.push_back({Gond::UresKerdes, pos});
    } else if (first >= 0 && first != pos) {
        out.push_back({Gond::Ismetlodo, pos, -1, first});
    }
    if (q.szoveg.size() > korlat::kKerdesHossz)
        out.push_back({Gond::TulHosszu, pos, -1, -1, q.szoveg.size()});
    if (q.valaszok.size() > korlat::kValaszDb)
        out.push_back({Gond::TulSokValasz, pos, -1, -1, q.valaszok.size()});
    if (q.valaszok.empty()) {
        out.push_back({Gond::NincsValasz, pos});
        return;
    }
    bool helyes = false;
    for (std::size_t a = 0; a < q.valaszok.size(); ++a) {
        const auto& v = q.valaszok[a];
        helyes = helyes || v.helyes();
        if (Ures(v.szoveg)) out.push_back({Gond::UresValasz, pos, std::int32_t(a)});
        if (v.szoveg.size() > korlat::kValaszHossz)
            out.push_back({Gond::TulHosszu, pos, std::int32_t(a), -1, v.szoveg.size()});
    }
    if (!helyes) out.push_back({Gond::NincsHelyes, pos});
}

std::size_t Errors(auto from, auto to) {
    return std::size_t(std::count_if(from, to, [](const Tetel& e) { return e.hiba(); }));
}

// A text with its hash, so that the topic's scan hashes every text once.
struct Kulcs {
    std::size_t hash;
    std::string_view text;
    bool operator==(const Kulcs& o) const { return hash == o.hash && text == o.text; }
};
struct KulcsHash {
    std::size_t operator()(const Kulcs& k) const { return k.hash; }
};

// The items of the question at `pos`: a topic's items are kept in question order.
template <typename Items>
auto ItemsOf(Items& items, std::int32_t pos) {
    const auto lo = std::lower_bound(items.begin(), items.end(), pos,
                                     [](const Tetel& e, std::int32_t k) { return e.kerdes < k; });
    return std::pair(lo, std::find_if(lo, items.end(), [pos](const Tetel& e) { return e.kerdes != pos; }));
}

}  // namespace

void Ellenorzes::Mind(const Forras& bank, const std::vector<std::vector<std::size_t>>& index) {
    temak_.assign(bank.temak.size(), {});
    friss_ = false;  // the rows before each topic are counted anew
    std::size_t n = 0;
    for (std::size_t t = 0; t < bank.temak.size(); ++t) {
        TemaNelkul(bank, index[t], t);
        n += index[t].size();
    }
    Nevek(bank);
    vizsgalt_ = n;
}

void Ellenorzes::Tema(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t) {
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
            const auto [it, uj] = elso.try_emplace(nev, std::int32_t(t));
            if (!uj) masik = it->second;
        }
        Sajat(t, Gond::AzonosNev, masik >= 0, masik);
    }
}

void Ellenorzes::Uressege(std::size_t t, bool ures) { Sajat(t, Gond::UresTemakor, ures); }

void Ellenorzes::Sajat(std::size_t t, Gond g, bool van, std::int32_t masik) {
    if (t >= temak_.size()) return;
    auto& items = temak_[t].tetelek;
    auto it = std::find_if(items.begin(), items.end(),
                           [g](const Tetel& e) { return e.kerdes == -1 && e.gond == g; });
    if (it != items.end() && (!van || it->masik != masik)) {
        items.erase(it);
        it = items.end();
        Elavult();
    }
    if (!van || (it != items.end())) return;
    // The topic's own items come first, in the order of the kinds.
    auto at = std::find_if(items.begin(), items.end(),
                           [g](const Tetel& e) { return e.kerdes != -1 || int(e.gond) > int(g); });
    items.insert(at, Tetel{g, -1, -1, masik});
    Elavult();
}

void Ellenorzes::TemaNelkul(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t) {
    if (t >= temak_.size()) return;
    auto& tema = temak_[t];
    auto& out = tema.tetelek;
    out.clear();
    const auto& nev = bank.temak[t].nev;
    if (Ures(nev)) out.push_back({Gond::UresTema});
    if (kerdesei.empty()) out.push_back({Gond::UresTemakor});
    if (nev.size() > korlat::kTemaHossz) out.push_back({Gond::TulHosszu, -1, -1, -1, nev.size()});
    tema.hash.resize(kerdesei.size());
    std::unordered_map<Kulcs, std::int32_t, KulcsHash> seen;
    seen.reserve(kerdesei.size());
    for (std::size_t p = 0; p < kerdesei.size(); ++p) {
        const auto& q = bank.kerdesek[kerdesei[p]];
        const auto pos = std::int32_t(p);
        tema.hash[p] = Hash(q.szoveg);
        std::int32_t first = -1;
        if (!Ures(q.szoveg)) first = seen.try_emplace({tema.hash[p], q.szoveg}, pos).first->second;
        CheckQuestion(q, pos, first, out);
    }
    tema.hibak = Errors(out.begin(), out.end());
    vizsgalt_ = kerdesei.size();
    Elavult();
}

void Ellenorzes::Kerdes(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t,
                        std::size_t pos, const std::string* regi) {
    if (t >= temak_.size() || pos >= kerdesei.size() || temak_[t].hash.size() != kerdesei.size())
        return Tema(bank, kerdesei, t);
    auto& tema = temak_[t];
    auto text = [&](std::size_t r) { return bank.kerdesek[kerdesei[r]].szoveg; };
    const std::string_view uj = text(pos);
    const bool ujUres = Ures(uj);
    const bool valtozott = regi && *regi != uj;
    const bool regiSzamit = valtozott && !Ures(*regi);
    const std::size_t ujHash = Hash(uj), regiHash = regiSzamit ? Hash(*regi) : 0;
    tema.hash[pos] = ujHash;

    // The other questions of the new text and of the old one, in order. With the text as it
    // was, only the first of it before this question matters.
    std::vector<std::int32_t> ujak, regiek;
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
    Elavult();
}

void Ellenorzes::KerdesBe(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t,
                          std::size_t pos) {
    if (t >= temak_.size() || pos >= kerdesei.size() || temak_[t].hash.size() + 1 != kerdesei.size())
        return Tema(bank, kerdesei, t);
    auto& tema = temak_[t];
    const auto p = std::int32_t(pos);
    for (auto& e : tema.tetelek) {
        if (e.kerdes >= p) ++e.kerdes;
        if (e.masik >= p && e.gond == Gond::Ismetlodo) ++e.masik;  // a question's place, not a topic's
    }
    tema.hash.insert(tema.hash.begin() + std::ptrdiff_t(pos), 0);
    // As a question whose text was empty: it and the questions of its text are checked.
    static const std::string ures;
    Kerdes(bank, kerdesei, t, pos, &ures);
}

void Ellenorzes::KerdesKi(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t,
                          std::size_t pos) {
    if (t >= temak_.size() || pos > kerdesei.size() || temak_[t].hash.size() != kerdesei.size() + 1)
        return Tema(bank, kerdesei, t);
    auto& tema = temak_[t];
    const auto p = std::int32_t(pos);
    auto& items = tema.tetelek;
    const auto [lo, hi] = ItemsOf(items, p);
    tema.hibak -= Errors(lo, hi);
    items.erase(lo, hi);
    tema.hash.erase(tema.hash.begin() + std::ptrdiff_t(pos));
    // The questions that repeated it, if it was the first of its text: the next of them is
    // the first now.
    Ujra ujra;
    for (auto& e : items) {
        if (e.kerdes > p) --e.kerdes;
        if (e.masik == p && e.gond == Gond::Ismetlodo) ujra.emplace_back(std::size_t(e.kerdes), 0);
        else if (e.masik > p && e.gond == Gond::Ismetlodo) --e.masik;
    }
    if (!ujra.empty()) {
        std::sort(ujra.begin(), ujra.end());
        for (auto& [r, first] : ujra) first = std::int32_t(ujra.front().first);
    }
    Ujraellenoriz(bank, kerdesei, tema, ujra);
    vizsgalt_ = ujra.size();
    Elavult();
}

void Ellenorzes::Ujraellenoriz(const Forras& bank, const std::vector<std::size_t>& kerdesei,
                               TemaGondjai& tema, const Ujra& ujra) {
    auto& items = tema.tetelek;
    std::vector<Tetel> fresh;
    if (ujra.size() <= 16) {
        // A few questions: their items replaced in place.
        for (const auto& [r, first] : ujra) {
            const auto pos = std::int32_t(r);
            fresh.clear();
            CheckQuestion(bank.kerdesek[kerdesei[r]], pos, first, fresh);
            const auto [lo, hi] = ItemsOf(items, pos);
            tema.hibak = tema.hibak + Errors(fresh.begin(), fresh.end()) - Errors(lo, hi);
            if (hi - lo == std::ptrdiff_t(fresh.size())) {
                std::copy(fresh.begin(), fresh.end(), lo);
            } else {
                const auto at = items.erase(lo, hi);
                items.insert(at, fresh.begin(), fresh.end());
            }
        }
        return;
    }
    // Many (a text that many questions repeat): one pass over the topic's items.
    fresh.reserve(items.size() + ujra.size());
    auto from = items.begin();
    for (const auto& [r, first] : ujra) {
        const auto pos = std::int32_t(r);
        while (from != items.end() && from->kerdes < pos) fresh.push_back(*from++);
        while (from != items.end() && from->kerdes == pos) ++from;
        CheckQuestion(bank.kerdesek[kerdesei[r]], pos, first, fresh);
    }
    fresh.insert(fresh.end(), from, items.end());
    items = std::move(fresh);
    tema.hibak = Errors(items.begin(), items.end());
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

void Ellenorzes::Frissit() const {
    if (friss_) return;
    elotte_.assign(temak_.size() + 1, 0);
    hibak_ = 0;
    for (std::size_t t = 0; t < temak_.size(); ++t) {
        elotte_[t + 1] = elotte_[t] + temak_[t].tetelek.size();
        hibak_ += temak_[t].hibak;
    }
    friss_ = true;
}

std::size_t Ellenorzes::size() const {
    Frissit();
    return elotte_.back();
}

std::pair<std::size_t, const Tetel*> Ellenorzes::Sor(std::size_t row) const {
    Frissit();
    if (row >= elotte_.back()) return {0, nullptr};
    const auto it = std::upper_bound(elotte_.begin(), elotte_.end(), row);
    const auto t = std::size_t(it - elotte_.begin()) - 1;
    return {t, &temak_[t].tetelek[row - elotte_[t]]};
}

std::ptrdiff_t Ellenorzes::Sora(std::size_t t, const Tetel& e) const {
    Frissit();
    if (t >= temak_.size()) return -1;
    const auto& items = temak_[t].tetelek;
    const auto [lo, hi] = ItemsOf(items, e.kerdes);
    const auto it = std::find(lo, hi, e);
    return it == hi ? -1 : std::ptrdiff_t(elotte_[t]) + (it - items.begin());
}

std::size_t Ellenorzes::Hibak() const {
    Frissit();
    return hibak_;
}

}  // namespace vemsa::editor
