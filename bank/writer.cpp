#include "bank/writer.h"

namespace vemsa {

void KodolEgesz(std::string& out, std::int32_t value) {
    const auto u = std::uint32_t(value);
    for (int i = 0; i < 4; ++i) out.push_back(char((u >> (8 * i)) & 0xFFu));
}

void KodolSzoveg(std::string& out, std::string_view text) {
    KodolEgesz(out, std::int32_t(text.size()));
    std::size_t p = 1;
    for (char c : text) out.push_back(char(c ^ char(p++ & 0xFF)));
}

std::string Kodol(const Forras& forras) {
    // Sized up front: a bank can run to hundreds of megabytes.
    std::size_t size = 8 + 8 * forras.temak.size() + 12 * forras.kerdesek.size();
    for (const auto& t : forras.temak) size += t.nev.size();
    for (const auto& q : forras.kerdesek) {
        size += q.szoveg.size() + 8 * q.valaszok.size();
        for (const auto& v : q.valaszok) size += v.szoveg.size();
    }
    std::string out;
    out.reserve(size);
    KodolEgesz(out, std::int32_t(forras.temak.size()));
    for (const auto& t : forras.temak) {
        KodolSzoveg(out, t.nev);
        KodolEgesz(out, t.db);
    }
    KodolEgesz(out, std::int32_t(forras.kerdesek.size()));
    for (const auto& q : forras.kerdesek) {
        KodolEgesz(out, q.tema);
        KodolSzoveg(out, q.szoveg);
        KodolEgesz(out, std::int32_t(q.valaszok.size()));
        for (const auto& v : q.valaszok) {
            KodolEgesz(out, v.jelzo);
            KodolSzoveg(out, v.szoveg);
        }
    }
    return out;
}

}  // namespace vemsa
