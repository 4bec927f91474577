// Load and draw beside their floors, on generated banks of realistic text lengths.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "bank/drawing.h"
#include "bank/loader.h"
#include "bank/writer.h"

namespace {

constexpr int kTopics = 10;

std::string Text(std::mt19937& gen, std::size_t mean) {
    std::uniform_int_distribution<std::size_t> len(mean * 3 / 4, mean * 5 / 4);
    std::uniform_int_distribution<int> ch('a', 'z');
    std::string s(len(gen), ' ');
    for (auto& c : s) c = char(ch(gen));
    return s;
}

// Path of a generated bank of n questions: about 100-byte questions, four 40-byte answers.
const std::string& BankFile(std::int64_t n) {
    static std::map<std::int64_t, std::string> files;
    auto& path = files[n];
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() / ("vemsa_bench_" + std::to_string(n) + ".dat"))
               .string();
    std::mt19937 gen{std::uint32_t(n)};
    vemsa::Forras f;
    for (int t = 0; t < kTopics; ++t) f.temak.push_back({"Témakör " + std::to_string(t), 0});
    f.kerdesek.reserve(std::size_t(n));
    for (std::int64_t i = 0; i < n; ++i) {
        vemsa::ForrasKerdes q{std::int32_t(i % kTopics), Text(gen, 100), {}};
        for (int a = 0; a < 4; ++a) q.valaszok.push_back({a == 0 ? 1 : 0, Text(gen, 40)});
        f.kerdesek.push_back(std::move(q));
    }
    f.SzamolDb();
    std::ofstream(path, std::ios::binary) << vemsa::Kodol(f);
    return path;
}

// Bytes the allocator has handed out and not got back; every one of them is written by the
// loader, so this is what the bank keeps resident.
double HeldBytes() {
    const struct mallinfo2 mi = mallinfo2();
    return double(mi.uordblks + mi.hblkhd);
}

// Reading the file into memory and undoing the mask on every byte: what any loader must do.
void BM_LoadFloor(benchmark::State& state) {
    const std::string& path = BankFile(state.range(0));
    const auto size = std::filesystem::file_size(path);
    for (auto _ : state) {
        std::vector<char> image(size);
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"),
                                                          &std::fclose);
        if (std::fread(image.data(), 1, size, f.get()) != size) state.SkipWithError("read");
        for (std::size_t p = 0; p < size; ++p) image[p] = char(image[p] ^ char((p + 1) & 0xFF));
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}

// Loads the file at every iteration and reports what the bank holds per byte of it.
std::uintmax_t MeasureLoad(benchmark::State& state, const std::string& path) {
    const auto size = std::filesystem::file_size(path);
    double ratio = 0;
    for (auto _ : state) {
        // Asking the allocator walks its free lists, which the generated banks leave long:
        // seconds at 10^6 questions, so it stays out of the time.
        state.PauseTiming();
        const double before = HeldBytes();
        state.ResumeTiming();
        vemsa::Bank bank;
        if (!vemsa::BeolvasDat(bank, path).ok()) state.SkipWithError("load");
        state.PauseTiming();
        ratio = (HeldBytes() - before) / double(size);
        state.ResumeTiming();
        benchmark::DoNotOptimize(bank.Kerdesek.Temak().data());
    }
    state.counters["rss_per_file_byte"] = ratio;
    return size;
}

void BM_Load(benchmark::State& state) {
    const auto size = MeasureLoad(state, BankFile(state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(std::int64_t(state.iterations() * size));
}

// Banks of the smallest records the file allows: n empty topics, n empty questions in one
// topic, or one question of n empty answers. What the loader holds per byte of such a file is its
// worst case.
const std::string& EmptyBank(std::int64_t kind, std::int64_t n) {
    static std::map<std::pair<std::int64_t, std::int64_t>, std::string> files;
    auto& path = files[{kind, n}];
    if (!path.empty()) return path;
    path = (std::filesystem::temp_directory_path() /
            ("vemsa_bench_empty_" + std::to_string(kind) + "_" + std::to_string(n) + ".dat"))
               .string();
    vemsa::Forras f;
    if (kind == 0) {
        f.temak.resize(std::size_t(n));
    } else {
        f.temak.push_back({"t", 0});
        vemsa::ForrasKerdes q;
        if (kind == 2) q.valaszok.resize(std::size_t(n));
        for (int i = 0; i < (kind == 1 ? n : 1); ++i) f.kerdesek.push_back(q);
    }
    f.SzamolDb();
    std::ofstream(path, std::ios::binary) << vemsa::Kodol(f);
    return path;
}

void BM_LoadEmpty(benchmark::State& state) {
    MeasureLoad(state, EmptyBank(state.range(0), state.range(1)));
}

// One pass that writes a fresh key for every question: the least a drawing can do.
void BM_DrawFloor(benchmark::State& state) {
    vemsa::Bank bank;
    vemsa::BeolvasDat(bank, BankFile(state.range(0)));
    vemsa::Lcg32 rng;
    for (auto _ : state) {
        rng.Seed(1);
        for (double& k : bank.Kerdesek.Kulcsok()) k = rng.Next();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Draw(benchmark::State& state) {
    vemsa::Bank bank;
    vemsa::BeolvasDat(bank, BankFile(state.range(0)));
    std::vector<bool> selected(kTopics);
    for (int t = 0; t < kTopics; t += 2) selected[std::size_t(t)] = true;
    const auto selection = vemsa::KivalasztasLista(selected);
    vemsa::Lcg32 rng;
    std::uint32_t seed = 0;
    for (auto _ : state) {
        vemsa::Sorsol(bank, 30, selection, rng, [&] { return ++seed; });
        benchmark::DoNotOptimize(bank.Sorsolt.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_LoadFloor)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
// Argument 0: empty topics; 1: empty questions; 2: empty answers.
BENCHMARK(BM_LoadEmpty)
    ->Args({0, 1000000})
    ->Args({1, 1000000})
    ->Args({2, 1000000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFloor)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Draw)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
