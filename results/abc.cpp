#include "results/abc.h"

#include <cstdint>
#include <vector>

namespace vemsa::results {

namespace {

// One letter of the text: its place in the alphabet, its accent and its case.
struct Betu {
    std::uint32_t elso;  // primary weight
    std::uint8_t ekezet = 1, nagy = 1;
};

// The alphabet, digraphs in their places; 0x010000 upwards so that no weight has a zero byte.
constexpr char32_t kAbc[] = U"abcCdDEefgGhijklLmnNoOpqrsStTuUvwxyzZ";
// The multi-letter ones, as their stand-ins above: cs C, dz D, dzs E, gy G, ly L, ny N, sz S,
// ty T, zs Z; ö O, ü U are single letters that come after o and u.
struct Ket {
    char32_t a, b, jel;
};
constexpr Ket kKetjegyu[] = {{'c', 's', 'C'}, {'d', 'z', 'D'}, {'g', 'y', 'G'}, {'l', 'y', 'L'},
                             {'n', 'y', 'N'}, {'s', 'z', 'S'}, {'t', 'y', 'T'}, {'z', 's', 'Z'}};

std::uint32_t Hely(char32_t c) {
    for (std::uint32_t i = 0; kAbc[i]; ++i)
        if (kAbc[i] == c) return 0x010300 + i;
    return 0;
}

// A letter taken apart: its base (lower case, ö and ü as the stand-ins O and U), its accent
// (1 none, 2 acute, 3 another) and its case. Letters of other languages sort with their base.
struct Bontas {
    char32_t alap;
    std::uint8_t ekezet, nagy;
};
Bontas Bont(char32_t c) {
    std::uint8_t nagy = 1;
    if (c >= 'A' && c <= 'Z') return {c + 32, 1, 2};
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        c += 0x20;  // Latin-1's capitals are 32 before their small letters
        nagy = 2;
    }
    if (c >= 0x100 && c <= 0x17E && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
        c != 0x178) {
        // Latin Extended-A pairs a capital with the small letter after it, mostly.
        const bool paros = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (paros ? (c % 2 == 1) : (c % 2 == 0)) {
            ++c;
            nagy = 2;
        }
    }
    // clang-format off
    switch (c) {
        case 0xE1: return {'a', 2, nagy};  // á
        case 0xE9: return {'e', 2, nagy};  // é
        case 0xED: return {'i', 2, nagy};  // í
        case 0xF3: return {'o', 2, nagy};  // ó
        case 0xF6: return {'O', 1, nagy};  // ö
        case 0x151: return {'O', 2, nagy};  // ő
        case 0xF5: return {'O', 2, nagy};  // õ, which old code pages put for ő
        case 0xFA: return {'u', 2, nagy};  // ú
        case 0xFC: return {'U', 1, nagy};  // ü
        case 0x171: return {'U', 2, nagy};  // ű
        case 0xFB: return {'U', 2, nagy};  // û, which old code pages put for ű
        case 0xE0: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0x101: case 0x103:
        case 0x105: return {'a', 3, nagy};
        case 0xE7: case 0x107: case 0x10D: return {'c', 3, nagy};
        case 0x10F: case 0x111: return {'d', 3, nagy};
        case 0xE8: case 0xEA: case 0xEB: case 0x113: case 0x119: case 0x11B: return {'e', 3, nagy};
        case 0xEC: case 0xEE: case 0xEF: return {'i', 3, nagy};
        case 0x13A: case 0x13E: case 0x142: return {'l', 3, nagy};
        case 0xF1: case 0x144: case 0x148: return {'n', 3, nagy};
        case 0xF2: case 0xF4: case 0xF8: return {'o', 3, nagy};
        case 0x155: case 0x159: return {'r', 3, nagy};
        case 0x15B: case 0x15F: case 0x161: return {'s', 3, nagy};
        case 0x163: case 0x165: return {'t', 3, nagy};
        case 0xF9: case 0x16F: return {'u', 3, nagy};
        case 0xFD: case 0xFF: return {'y', 3, nagy};
        case 0x17A: case 0x17C: case 0x17E: return {'z', 3, nagy};
        default: return {c, 1, nagy};
    }
    // clang-format on
}

// UTF-8 to code points; a byte that starts no character stands for itself.
std::vector<char32_t> Dekodol(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const int n = b < 0x80         ? 1
                      : (b >> 5) == 6  ? 2
                      : (b >> 4) == 14 ? 3
                      : (b >> 3) == 30 ? 4
                                       : 0;
        char32_t c = n == 1 ? b : n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
        bool jo = n > 0 && i + std::size_t(n) <= s.size();
        for (int k = 1; jo && k < n; ++k) {
            const auto x = static_cast<unsigned char>(s[i + std::size_t(k)]);
            jo = (x & 0xC0) == 0x80;
            c = (c << 6) | (x & 0x3F);
        }
        if (!jo) {
            out.push_back(b);
            ++i;
            continue;
        }
        out.push_back(c);
        i += std::size_t(n);
    }
    return out;
}

void Suly(std::string& out, std::uint32_t w) {
    out += char(w >> 16);
    out += char((w >> 8) & 0xFF);
    out += char(w & 0xFF);
}

}  // namespace

std::string AbcKulcs(std::string_view utf8) {
    const std::vector<char32_t> cps = Dekodol(utf8);
    std::vector<Bontas> b;
    b.reserve(cps.size());
    for (char32_t c : cps) b.push_back(Bont(c));
    auto alap = [&](std::size_t i) { return i < b.size() ? b[i].alap : char32_t(0); };
    std::vector<Betu> betuk;
    for (std::size_t i = 0; i < b.size();) {
        const Bontas& x = b[i];
        // The digraphs, and their doubled forms written with one letter doubled: "ddzs" is
        // dzs twice, "ssz" sz twice. ("kisszék", a compound of s and sz, is beyond a rule.)
        std::size_t hossz = 1, db = 1;
        char32_t jel = 0;
        if (alap(i) == 'd' && alap(i + 1) == 'd' && alap(i + 2) == 'z' && alap(i + 3) == 's') {
            jel = 'E', hossz = 4, db = 2;
        } else if (alap(i) == 'd' && alap(i + 1) == 'z' && alap(i + 2) == 's') {
            jel = 'E', hossz = 3;
        } else {
            for (const Ket& k : kKetjegyu) {
                if (alap(i) == k.a && alap(i + 1) == k.a && alap(i + 2) == k.b) {
                    jel = k.jel, hossz = 3, db = 2;
                    break;
                }
                if (alap(i) == k.a && alap(i + 1) == k.b) {
                    jel = k.jel, hossz = 2;
                    break;
                }
            }
        }
        if (jel) {
            for (std::size_t n = 0; n < db; ++n) betuk.push_back({Hely(jel), 1, x.nagy});
            i += hossz;
            continue;
        }
        std::uint32_t w = Hely(x.alap);
        if (!w) {
            const char32_t c = x.alap;
            if (c == ' ' || c == '\t' || c == 0xA0)
                w = 0x010101;
            else if (c >= '0' && c <= '9')
                w = 0x010200 + std::uint32_t(c - '0');
            else if (c < 0x80)
                w = 0x010110 + std::uint32_t(c);  // punctuation before digits and letters
            else
                w = 0x100000 + std::uint32_t(c);  // other scripts after the alphabet
        }
        betuk.push_back({w, x.ekezet, x.nagy});
        ++i;
    }
    // Levels one after the other, each ended by a zero byte that no weight holds: the letters,
    // then the accents, then the case, and the text itself so that only equal texts tie.
    std::string k;
    k.reserve(betuk.size() * 5 + utf8.size() + 3);
    for (const Betu& x : betuk) Suly(k, x.elso);
    k += '\0';
    for (const Betu& x : betuk) k += char(x.ekezet);
    k += '\0';
    for (const Betu& x : betuk) k += char(x.nagy);
    k += '\0';
    k += utf8;
    return k;
}

bool AbcElobb(std::string_view a, std::string_view b) {
    return AbcKulcs(a) < AbcKulcs(b);
}

}  // namespace vemsa::results
