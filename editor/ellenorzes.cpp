#include "editor/ellenorzes.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "editor/szoveg.h"

namespace vemsa::editor {

namespace {

std::vector<Tetel> CheckTopic(const Forras& bank, const std::vector<std::size_t>& kerdesei,
                              std::size_t t) {
    std::vector<Tetel> out;
    const auto& nev = bank.temak[t].nev;
    if (Ures(nev)) out.push_back({Gond::UresTema});
    if (char32_t cp = Kodolhatatlan(nev)) out.push_back({Gond::Kodolhatatlan, -1, -1, -1, cp});
    std::unordered_map<std::string_view, std::int32_t> seen;
    seen.reserve(kerdesei.size());
    for (std::size_t p = 0; p < kerdesei.size(); ++p) {
        const auto& q = bank.kerdesek[kerdesei[p]];
        const auto pos = std::int32_t(p);
        if (Ures(q.szoveg)) {
            out.push_back({Gond::UresKerdes, pos});
        } else if (auto [it, fresh] = seen.try_emplace(q.szoveg, pos); !fresh) {
            out.push_back({Gond::Ismetlodo, pos, -1, it->second});
        }
        if (char32_t cp = Kodolhatatlan(q.szoveg)) out.push_back({Gond::Kodolhatatlan, pos, -1, -1, cp});
        if (q.valaszok.empty()) {
            out.push_back({Gond::NincsValasz, pos});
            continue;
        }
        bool helyes = false;
        for (std::size_t a = 0; a < q.valaszok.size(); ++a) {
            const auto& v = q.valaszok[a];
            helyes = helyes || v.helyes();
            if (Ures(v.szoveg)) out.push_back({Gond::UresValasz, pos, std::int32_t(a)});
            if (char32_t cp = Kodolhatatlan(v.szoveg))
                out.push_back({Gond::Kodolhatatlan, pos, std::int32_t(a), -1, cp});
        }
        if (!helyes) out.push_back({Gond::NincsHelyes, pos});
    }
    return out;
}

}  // namespace

void Ellenorzes::Mind(const Forras& bank, const std::vector<std::vector<std::size_t>>& index) {
    temak_.assign(bank.temak.size(), {});
    for (std::size_t t = 0; t < bank.temak.size(); ++t) temak_[t] = CheckTopic(bank, index[t], t);
    Elavult();
}

void Ellenorzes::Tema(const Forras& bank, const std::vector<std::size_t>& kerdesei, std::size_t t) {
    if (t >= temak_.size()) return;
    temak_[t] = CheckTopic(bank, kerdesei, t);
    Elavult();
}

void Ellenorzes::TemaBeszur(std::size_t t) {
    temak_.insert(temak_.begin() + std::ptrdiff_t(std::min(t, temak_.size())), std::vector<Tetel>{});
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
        elotte_[t + 1] = elotte_[t] + temak_[t].size();
        for (const auto& e : temak_[t]) hibak_ += e.hiba();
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
    return {t, &temak_[t][row - elotte_[t]]};
}

std::size_t Ellenorzes::Hibak() const {
    Frissit();
    return hibak_;
}

}  // namespace vemsa::editor
