#pragma once
// Small banks built from a description, loaded through the real loader.

#include <string>
#include <vector>

#include "bank/loader.h"
#include "bank/writer.h"

namespace vemsa::test {

// A question of topic `tema` with answers given as "+text" (correct) or "-text".
inline ForrasKerdes Q(std::int32_t tema, std::string text, std::vector<std::string> answers = {}) {
    ForrasKerdes q{tema, std::move(text), {}};
    for (auto& a : answers) q.valaszok.push_back({a.at(0) == '+' ? 1 : 0, a.substr(1)});
    return q;
}

inline Forras Source(std::vector<std::string> topics, std::vector<ForrasKerdes> questions) {
    Forras f;
    for (auto& t : topics) f.temak.push_back({std::move(t), 0});
    f.kerdesek = std::move(questions);
    f.SzamolDb();
    return f;
}

// Changes question q of f as a value.
template <class Fn>
void Edit(Forras& f, std::size_t q, Fn&& fn) {
    ForrasKerdes k = f.kerdesek[q];
    fn(k);
    f.kerdesek.Csere(q, k);
}

inline std::vector<char> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

inline Bank Load(const Forras& f) {
    Bank bank;
    const LoadResult r = BeolvasKep(bank, Bytes(Kodol(f)));
    if (!r.ok()) throw std::runtime_error(r.message);
    return bank;
}

}  // namespace vemsa::test
