/*
 * Counts the drawn questions answered rightly in each topic, then turns the counts into
 * percentages and grades. Ertekel drives it: Kiertekel refills the tallies kept in the bank, and
 * Sav builds one bar per selected topic and one for their sum. Each bar's share goes through
 * Szazalek, and the rounded result picks the grade in Erdemjegy.
 */
#include "bank/scoring.h"

#include <cfloat>
#include <cmath>

namespace vemsa {

// The tallies are zeroed but not resized, so both must already have an entry for each topic a
// drawn question names.
void Kiertekel(Bank& bank) {
    std::fill(bank.TemaOssz.begin(), bank.TemaOssz.end(), 0);
    std::fill(bank.TemaJo.begin(), bank.TemaJo.end(), 0);
    for (std::int32_t i = 0; i < bank.SorsoltDb; ++i) {
        const TKerdesek q = bank.SorsoltKerdes(std::size_t(i));
        const auto t = std::size_t(q.Tema);
        ++bank.TemaOssz[t];
        bool right = true;
        // Stops at the first mark that differs. A question without answers counts as right.
        for (std::size_t k = 0; k < q.ValaszLista.size() && right; ++k)
            right = q.Jelolt[k] == q.Helyes[k];
        if (right) ++bank.TemaJo[t];
    }
}

// 1 of 8 ends as exactly 12.5 and gives 12; 3 of 8 is 37.5 and gives 38.
std::int32_t SzazalekEgesz(std::int32_t right, std::int32_t total) {
    if (total <= 0 || right <= 0) return 0;
    __extension__ typedef unsigned __int128 u128;
    const u128 one = 1;
    const auto t = u128(std::uint32_t(total));
    const auto r = u128(std::uint32_t(right));

    // Quotient as m * 2^-e with 2^63 <= m < 2^64, rounded half to even.
    int e = 63;
    while ((r << e) / t < (one << 63)) ++e;
    u128 m = (r << e) / t;
    const u128 rem = (r << e) % t;
    if (2 * rem > t || (2 * rem == t && (m & 1))) ++m;
    // Rounding up may carry into a 65th bit; halving m and lowering e keeps the value.
    if (m == (one << 64)) {
        m >>= 1;
        --e;
    }

    // Product 100 * m, again rounded to 64 significant bits: m2 * 2^(s - e).
    const u128 p = m * 100;
    // For right up to total, m * 100 has 70 or 71 bits, so s becomes 6 or 7.
    int s = 0;
    while ((p >> s) >= (one << 64)) ++s;
    u128 m2 = p >> s;
    if (s > 0) {
        const u128 frac = p & ((one << s) - 1), half = one << (s - 1);
        if (frac > half || (frac == half && (m2 & 1))) ++m2;
        if (m2 == (one << 64)) {
            m2 >>= 1;
            ++s;
        }
    }

    // Round m2 * 2^-(e - s) to an integer, halves to even.
    const int k = e - s;
    if (k <= 0) return std::int32_t(m2 << -k);
    u128 ip = m2 >> k;
    const u128 frac = m2 & ((one << k) - 1), half = one << (k - 1);
    if (frac > half || (frac == half && (ip & 1))) ++ip;
    return std::int32_t(ip);
}

std::int32_t Szazalek(std::int32_t right, std::int32_t total) {
#if LDBL_MANT_DIG == 64
    if (total == 0) return 0;
    // The default rounding mode is to nearest, halves to even, for both steps and nearbyintl.
    const long double q = static_cast<long double>(right) / static_cast<long double>(total);
    // The product is rounded before nearbyintl sees it, as SzazalekEgesz does with m2.
    const long double product = q * 100.0L;
    return static_cast<std::int32_t>(std::nearbyintl(product));
#else
    return SzazalekEgesz(right, total);
#endif
}

Szin Erdemjegy(std::int32_t p, std::string& label) {
    // Upper bounds are inclusive: 40 is still the lowest grade, 41 the next.
    if (p <= 40) {
        label = "elégtelen (1)";
        return {255, 0, 0};
    }
    if (p <= 55) {
        label = "elégséges (2)";
        return {255, 127, 0};
    }
    if (p <= 70) {
        label = "közepes (3)";
        return {255, 255, 0};
    }
    if (p <= 85) {
        label = "jó (4)";
        return {185, 185, 0};
    }
    label = "jeles (5)";
    return {0, 128, 0};
}

namespace {

// The grade follows the rounded share: 17 of 42 is 40.47…%, becomes 40 and stays in the lowest
// band.
Oszlop Sav(std::int32_t tema, std::int32_t jo, std::int32_t ossz) {
    Oszlop o{tema, jo, ossz, Szazalek(jo, ossz), {}, {}};
    o.szin = Erdemjegy(o.szazalek, o.jegy);
    return o;
}

}  // namespace

Eredmeny Ertekel(Bank& bank, const Kivalasztas& selected) {
    Kiertekel(bank);
    Eredmeny e;
    std::int32_t right = 0, total = 0;
    for (std::size_t i = 0; i < bank.Temak.size(); ++i) {
        if (!selected(std::int32_t(i))) continue;
        right += bank.TemaJo[i];
        total += bank.TemaOssz[i];
        e.temak.push_back(Sav(std::int32_t(i), bank.TemaJo[i], bank.TemaOssz[i]));
    }
    // Taken from the sums, not averaged: 1 of 1 and 0 of 3 give 25%, not 50%. With nothing
    // selected it is 0 of 0, so 0%.
    e.osszesen = Sav(-1, right, total);
    return e;
}

std::string Eredmeny::Cim() const {
    return "%         Az eredmény: " + std::to_string(osszesen.szazalek) + "%, " + osszesen.jegy;
}

}  // namespace vemsa
