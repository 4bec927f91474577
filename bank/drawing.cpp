#include "bank/drawing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <string>

namespace vemsa {

ListaIndexHiba::ListaIndexHiba(std::int32_t index)
    : std::out_of_range("A lista indexe határon kívül esik (" + std::to_string(index) + ").") {}

std::uint32_t NapiIdoMs() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t secs = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&secs, &local);
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    return std::uint32_t(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

Veletlen& Generator() {
    static Lcg32 generator;
    return generator;
}

void Sorsol(Bank& bank, std::int32_t n, const Kivalasztas& selected, Veletlen& rng,
            const Ora& ora) {
    if (n < 1) throw SorsolHiba("Legalább egy kérdést kell sorsolni.");
    rng.Seed(ora());
    // The keys stay with the bank after the drawing, so they serve as the scratch array too.
    const std::span<const std::int32_t> temak = bank.Kerdesek.Temak();
    const std::span<double> keys = bank.Kerdesek.Kulcsok();
    std::int64_t available = 0;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        double k = rng.Next();
        if (selected(temak[i]))
            ++available;
        else
            k += 1.0;
        keys[i] = k;
    }
    if (n > available)
        throw SorsolHiba("A kiválasztott témakörökben csak " + std::to_string(available) +
                         " kérdés van, " + std::to_string(n) + " nem sorsolható.");

    // The keys are distinct, so the n-th smallest found by selection is the threshold a full
    // sort would give. Selected keys are uniform in [0, 1): the n smallest almost surely lie
    // below a bound a few standard deviations past n / S, so only those few are kept and
    // ordered; when too few fall below it, every selected key is taken.
    const double sd = std::sqrt(double(n));
    double bound = (double(n) + 6.0 * sd + 16.0) / double(available);
    std::vector<std::size_t> cand;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (bound >= 1.0) bound = 1.0;
        cand.clear();
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (keys[i] < bound) cand.push_back(i);
        if (cand.size() >= std::size_t(n)) break;
        bound = 1.0;
    }
    std::vector<double> small(cand.size());
    for (std::size_t i = 0; i < cand.size(); ++i) small[i] = keys[cand[i]];
    std::nth_element(small.begin(), small.begin() + (n - 1), small.end());
    const double threshold = small[std::size_t(n - 1)];

    // Candidates are in bank order, and every key at or below the threshold is among them.
    std::vector<std::int32_t> test;
    test.reserve(std::size_t(n));
    for (std::size_t i : cand) {
        // The cap only matters for a generator that repeats a value at the threshold.
        if (keys[i] <= threshold && selected(temak[i]) && test.size() < std::size_t(n)) {
            const TKerdesek q = bank.Kerdesek[i];
            std::fill(q.Jelolt.begin(), q.Jelolt.end(), std::uint8_t{0});
            test.push_back(std::int32_t(i));
        }
    }
    bank.Sorsolt = std::move(test);
    bank.SorsoltDb = n;
}

}  // namespace vemsa
