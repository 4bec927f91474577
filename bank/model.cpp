#include "bank/model.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

namespace vemsa {

namespace {

bool ValidTopic(std::int32_t t, std::size_t count) {
    return t >= 0 && std::size_t(t) < count;
}

// Moves element `from` of v to position `to`, keeping the order of the others.
template <class T>
void Move(std::vector<T>& v, std::size_t from, std::size_t to) {
    if (from < to)
        std::rotate(v.begin() + std::ptrdiff_t(from), v.begin() + std::ptrdiff_t(from) + 1,
                    v.begin() + std::ptrdiff_t(to) + 1);
    else if (to < from)
        std::rotate(v.begin() + std::ptrdiff_t(to), v.begin() + std::ptrdiff_t(from),
                    v.begin() + std::ptrdiff_t(from) + 1);
}

}  // namespace

void Forras::SzamolDb() {
    for (auto& t : temak) t.db = 0;
    for (const auto& q : kerdesek)
        if (ValidTopic(q.tema, temak.size())) ++temak[std::size_t(q.tema)].db;
}

std::size_t Forras::UjTema(std::string nev) {
    temak.push_back({std::move(nev), 0});
    return temak.size() - 1;
}

void Forras::TorolTema(std::size_t t) {
    if (t >= temak.size()) return;
    const auto gone = std::int32_t(t);
    std::erase_if(kerdesek, [gone](const ForrasKerdes& q) { return q.tema == gone; });
    for (auto& q : kerdesek)
        if (q.tema > gone) --q.tema;
    temak.erase(temak.begin() + std::ptrdiff_t(t));
}

void Forras::MozgatTema(std::size_t from, std::size_t to) {
    if (from >= temak.size() || to >= temak.size() || from == to) return;
    // New number of every old topic number.
    std::vector<std::int32_t> order(temak.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = std::int32_t(i);
    Move(order, from, to);
    std::vector<std::int32_t> renumber(temak.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        renumber[std::size_t(order[i])] = std::int32_t(i);
    for (auto& q : kerdesek)
        if (ValidTopic(q.tema, temak.size())) q.tema = renumber[std::size_t(q.tema)];
    Move(temak, from, to);
}

std::size_t Forras::UjKerdes(std::size_t at, ForrasKerdes q) {
    at = std::min(at, kerdesek.size());
    if (ValidTopic(q.tema, temak.size())) ++temak[std::size_t(q.tema)].db;
    kerdesek.insert(kerdesek.begin() + std::ptrdiff_t(at), std::move(q));
    return at;
}

void Forras::TorolKerdes(std::size_t q) {
    if (q >= kerdesek.size()) return;
    if (ValidTopic(kerdesek[q].tema, temak.size())) --temak[std::size_t(kerdesek[q].tema)].db;
    kerdesek.erase(kerdesek.begin() + std::ptrdiff_t(q));
}

void Forras::AthelyezKerdes(std::size_t q, std::int32_t tema) {
    if (q >= kerdesek.size() || !ValidTopic(tema, temak.size())) return;
    auto& k = kerdesek[q];
    if (ValidTopic(k.tema, temak.size())) --temak[std::size_t(k.tema)].db;
    k.tema = tema;
    ++temak[std::size_t(tema)].db;
}

void Forras::MozgatKerdes(std::size_t from, std::size_t to) {
    if (from < kerdesek.size() && to < kerdesek.size()) Move(kerdesek, from, to);
}

namespace {

using TopicsByName = std::unordered_map<std::string, std::int32_t>;

// The first topic of a name wins, as it does for a reader who looks a name up.
TopicsByName ByName(const Forras& f, std::size_t extra) {
    TopicsByName byName;
    byName.reserve(f.temak.size() + extra);
    for (std::size_t i = 0; i < f.temak.size(); ++i)
        byName.try_emplace(f.temak[i].nev, std::int32_t(i));
    return byName;
}

// Whether no two topics share a name; views, not copies of the names.
bool NamesUnique(const Forras& f) {
    std::vector<std::string_view> names;
    names.reserve(f.temak.size());
    for (const auto& t : f.temak) names.push_back(t.nev);
    std::sort(names.begin(), names.end());
    return std::adjacent_find(names.begin(), names.end()) == names.end();
}

// Where each of other's topics lands in `into`, appending the names it lacks.
std::vector<std::int32_t> MapTopics(Forras& into, const Forras& other, TopicsByName& byName) {
    std::vector<std::int32_t> map(other.temak.size());
    for (std::size_t i = 0; i < other.temak.size(); ++i) {
        const auto& nev = other.temak[i].nev;
        if (auto it = byName.find(nev); it != byName.end()) {
            map[i] = it->second;
        } else {
            map[i] = std::int32_t(into.temak.size());
            into.temak.push_back({nev, 0});
            byName.emplace(nev, map[i]);
        }
    }
    return map;
}

}  // namespace

void Forras::Egyesit(const Forras& other) {
    auto byName = ByName(*this, other.temak.size());
    const auto map = MapTopics(*this, other, byName);
    kerdesek.reserve(kerdesek.size() + other.kerdesek.size());
    for (const auto& q : other.kerdesek) {
        kerdesek.push_back(q);
        if (ValidTopic(q.tema, map.size())) kerdesek.back().tema = map[std::size_t(q.tema)];
    }
    SzamolDb();
}

void Forras::EgyesitMind(std::vector<Forras>&& others) {
    // Into an empty bank the first bank comes over whole, unless two of its topics share a
    // name (merging them is the merge's work): moving its questions one by one into a
    // second array would hold every question twice.
    if (temak.empty() && kerdesek.empty() && !others.empty() && NamesUnique(others.front())) {
        *this = std::move(others.front());
        others.erase(others.begin());
        SzamolDb();
        if (others.empty()) return;
    }
    std::size_t topics = 0, questions = kerdesek.size();
    for (const auto& o : others) {
        topics += o.temak.size();
        questions += o.kerdesek.size();
    }
    auto byName = ByName(*this, topics);
    // Once: reserving for each bank in turn would copy the vector for each.
    kerdesek.reserve(questions);
    for (auto& other : others) {
        const auto map = MapTopics(*this, other, byName);
        for (auto& q : other.kerdesek) {
            if (ValidTopic(q.tema, map.size())) q.tema = map[std::size_t(q.tema)];
            kerdesek.push_back(std::move(q));
        }
        other = Forras{};  // freed as it is taken
    }
    others.clear();
    SzamolDb();
}

std::vector<std::vector<std::size_t>> Forras::TemankentiKerdesek() const {
    std::vector<std::vector<std::size_t>> out(temak.size());
    for (std::size_t i = 0; i < kerdesek.size(); ++i)
        if (ValidTopic(kerdesek[i].tema, temak.size()))
            out[std::size_t(kerdesek[i].tema)].push_back(i);
    return out;
}

}  // namespace vemsa
